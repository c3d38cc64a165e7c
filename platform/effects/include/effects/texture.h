#pragma once
// A CPU-side texture: a width by height grid of colours, row 0 at the bottom. Nothing is uploaded
// anywhere; tools read and write pixels. Main thread only.

#include <cstddef>
#include <vector>

#include "engine/math.h"

namespace Effects {

class Texture2D {
public:
    /// Negative sizes read as 0; every pixel starts clear (0, 0, 0, 0).
    Texture2D(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    /// The pixel at (x, y); clear outside the texture.
    Engine::Color GetPixel(int x, int y) const;
    /// Sets the pixel at (x, y); writes outside the texture are dropped.
    void SetPixel(int x, int y, Engine::Color color);

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    int width_;
    int height_;
    std::vector<Engine::Color> pixels_;
};

}  // namespace Effects
