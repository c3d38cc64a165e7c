#include "framework/HalvixConfigAttribute.h"

#include <map>

namespace HalvixGames::Framework::Config::Attributes {

namespace {
// Marks by (owning type, field name). A function-local table: types register during static
// initialisation of other files, so it must exist before its first use.
using MarkTable = std::map<std::pair<const Engine::TypeInfo*, std::string>, HalvixConfigAttribute, std::less<>>;
MarkTable& Marks() {
    static MarkTable marks;
    return marks;
}
}  // namespace

void HalvixConfigAttribute::Attach(const Engine::TypeInfo& type, std::string_view fieldName, HalvixConfigAttribute attribute) {
    auto key = std::make_pair(&type, std::string(fieldName));
    auto& marks = Marks();
    if (auto it = marks.find(key); it != marks.end())
        it->second = std::move(attribute);
    else
        marks.emplace(std::move(key), std::move(attribute));
}

const HalvixConfigAttribute* HalvixConfigAttribute::Of(const Engine::FieldInfo& field) {
    const auto& marks = Marks();
    auto it = marks.find(std::make_pair(&field.owner(), field.name()));
    return it == marks.end() ? nullptr : &it->second;
}

}  // namespace HalvixGames::Framework::Config::Attributes
