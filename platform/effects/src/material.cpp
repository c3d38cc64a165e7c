#include "effects/material.h"

#include <algorithm>

#include "engine/log.h"

namespace Effects {

namespace {
template <class List>
auto FindNamed(List& list, std::string_view name) -> decltype(&list.front()) {
    for (auto& p : list)
        if (p.name == name) return &p;
    return nullptr;
}
}  // namespace

void MaterialColor::Describe(Engine::TypeBuilder<MaterialColor>& t) {
    t.Name("Effects.MaterialColor").Field("name", &MaterialColor::name).Field("value", &MaterialColor::value);
}

void MaterialFloat::Describe(Engine::TypeBuilder<MaterialFloat>& t) {
    t.Name("Effects.MaterialFloat").Field("name", &MaterialFloat::name).Field("value", &MaterialFloat::value);
}

Material::Material() { colors_.push_back({std::string(kMainColor), Engine::Color::white}); }

Material::Material(const Material& other)
    : Engine::ScriptableObject(), shader_(other.shader_), colors_(other.colors_), floats_(other.floats_) {
    SetName(other.name());
}

Material::~Material() = default;

Material* Material::Create(std::string name) {
    Material* m = CreateInstance<Material>();
    m->SetName(std::move(name));
    return m;
}

Material* Material::CreateCopy(const Material* source) {
    if (source == nullptr || !source->alive()) {
        Engine::Debug::LogError("Effects.Material: cannot copy a null or destroyed material.");
        return nullptr;
    }
    Material* copy = Engine::Instantiate(source);  // store-owned, named "<name>(Clone)"
    if (copy != nullptr) copy->SetName(source->name());
    return copy;
}

bool Material::HasColor(std::string_view property) const { return FindNamed(colors_, property) != nullptr; }

Engine::Color Material::GetColor(std::string_view property) const {
    const MaterialColor* p = FindNamed(colors_, property);
    return p ? p->value : Engine::Color::clear;
}

void Material::SetColor(std::string_view property, const Engine::Color& c) {
    if (property.empty()) {
        Engine::Debug::LogWarning("Effects.Material \"" + name() + "\": a colour without a property name is ignored.");
        return;
    }
    if (MaterialColor* p = FindNamed(colors_, property))
        p->value = c;
    else
        colors_.push_back({std::string(property), c});
}

bool Material::HasFloat(std::string_view property) const { return FindNamed(floats_, property) != nullptr; }

float Material::GetFloat(std::string_view property) const {
    const MaterialFloat* p = FindNamed(floats_, property);
    return p ? p->value : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    if (property.empty()) {
        Engine::Debug::LogWarning("Effects.Material \"" + name() + "\": a float without a property name is ignored.");
        return;
    }
    if (MaterialFloat* p = FindNamed(floats_, property))
        p->value = value;
    else
        floats_.push_back({std::string(property), value});
}

void Material::SetColors(const std::vector<MaterialColor>& list) {
    for (const MaterialColor& c : list) SetColor(c.name, c.value);
}

void Material::SetFloats(const std::vector<MaterialFloat>& list) {
    for (const MaterialFloat& f : list) SetFloat(f.name, f.value);
}

void Material::CopyPropertiesFrom(const Material& other) {
    if (&other == this) return;
    shader_ = other.shader_;
    colors_ = other.colors_;
    floats_ = other.floats_;
}

void Material::Describe(Engine::TypeBuilder<Material>& t) {
    t.Name("Effects.Material")
        .Property("shader", &Material::shader, &Material::SetShader)
        .Property(
            "color", [](const Material& m) { return m.color(); },
            [](Material& m, Engine::Color c) { m.SetColor(c); })
        .Property("colors", &Material::colors, &Material::SetColors)
        .Property("floats", &Material::floats, &Material::SetFloats);
}

namespace {
Engine::Ref<Material>& Skybox() {
    static Engine::Ref<Material> skybox;
    return skybox;
}

Engine::Color& FogColor() {
    static Engine::Color fog(0.5f, 0.5f, 0.5f, 1.0f);
    return fog;
}
}  // namespace

Material* RenderSettings::skybox() { return Skybox().get(); }
void RenderSettings::SetSkybox(Material* material) { Skybox() = material; }
Engine::Color RenderSettings::fogColor() { return FogColor(); }
void RenderSettings::SetFogColor(const Engine::Color& color) { FogColor() = color; }

}  // namespace Effects
