/*
 * Stores colors row by row in one array; reads outside it give a default color and writes outside
 * it are dropped.
 */
#include "effects/texture.h"

#include <algorithm>

namespace Effects {

// The pixel count uses the clamped members, so a negative size gives an empty texture.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

Engine::Color Texture2D::GetPixel(int x, int y) const {
    // With width 4, pixel (1, 2) is at index 2 * 4 + 1 = 9.
    return Inside(x, y) ? pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)]
                        : Engine::Color{};
}

void Texture2D::SetPixel(int x, int y, Engine::Color color) {
    if (Inside(x, y))
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = color;
}

}  // namespace Effects
