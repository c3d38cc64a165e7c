/*
 * Gathers validation messages under the name they belong to and offers small helpers for type
 * names and platform pairs. Names stay in the order they were first reported, and merging goes
 * through AddError so that rule holds for combined results too. A separate function stacks two
 * textures into one.
 */
#include "framework/HalvixValidation.h"

#include <algorithm>

#include "effects/texture.h"
#include "engine/application.h"
#include "framework/HalvixPlatformSpecific.h"

namespace HalvixGames::Framework::ValidationCore {

// Keeps each name once: adding a/x, b/y and a/z gives a with x and z, then b with y.
void ValidationResult::AddError(const std::string& name, const std::string& message) {
    for (auto& [key, messages] : errors_)
        if (key == name) {
            messages.push_back(message);
            return;
        }
    errors_.push_back({name, {message}});
}

std::vector<std::string> ValidationResult::ErrorsOf(std::string_view name) const {
    for (const auto& [key, messages] : errors_)
        if (key == name) return messages;
    return {};
}

void ValidationResult::Merge(const ValidationResult& other) {
    for (const auto& [key, messages] : other.errors_)
        for (const std::string& message : messages) AddError(key, message);
}

// "A.B.C" gives "C"; a name without a dot is returned whole.
std::string ShortTypeName(std::string_view dottedName) {
    const auto dot = dottedName.rfind('.');
    return std::string(dot == std::string_view::npos ? dottedName : dottedName.substr(dot + 1));
}

// The returned pointer points into pair and must not outlive it. Every platform other than Android
// reads the "iOS" member; null means no object or no such member.
const nlohmann::json* PlatformValue(const nlohmann::json& pair) {
    if (!pair.is_object()) return nullptr;
    const char* member = Engine::Application::platform() == Engine::RuntimePlatform::Android ? "android" : "iOS";
    const auto it = pair.find(member);
    return it == pair.end() ? nullptr : &*it;
}

bool IsPlatformStringType(const Engine::ValueType* type) {
    if (type == nullptr || type->kind() != Engine::FieldKind::Struct) return false;
    const Engine::TypeInfo* stringPair = Engine::Registry::TypeOf<HalvixPlatformSpecificString>();
    // Walks up the base types, so a struct derived from the string pair counts as well.
    for (const Engine::TypeInfo* t = type->type(); t != nullptr; t = t->base())
        if (t == stringPair) return true;
    return false;
}

}  // namespace HalvixGames::Framework::ValidationCore

namespace HalvixGames::Framework::Validation {

// The caller provides a target at least as wide as the wider source and as high as both together.
// With a first texture of 100x50 and a second of 60x30, the second lands at x 20 in rows 0 to 29,
// the first at x 0 in rows 30 to 79.
void CombineTextures(Effects::Texture2D& combinedTexture, const Effects::Texture2D& firstTexture2D,
                     const Effects::Texture2D& secondTexture2D) {
    const int widest = std::max(firstTexture2D.width(), secondTexture2D.width());
    const auto place = [&](const Effects::Texture2D& source, int rowOffset) {
        const int xOffset = (widest - source.width()) / 2;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                combinedTexture.SetPixel(x + xOffset, y + rowOffset, source.GetPixel(x, y));
    };
    place(secondTexture2D, 0);
    // Above the second texture's top row, so neither covers the other.
    place(firstTexture2D, secondTexture2D.height());
}

}  // namespace HalvixGames::Framework::Validation
