#pragma once
// The panel service: knows every live panel (in registration order) and the templates panels are created
// from. The popup, feedback, tutorial and menu services filter its live list by their own marker
// interface; the scene service finds the loading panel through Get<LoadingPanel>().
// Main thread only; every member is callback-safe.

#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "foundation/BaseService.h"
#include "foundation/Halvix.h"
#include "interface/BasePanel.h"
#include "interface/IPanel.h"

namespace HalvixGames {

class PanelService : public BaseService<PanelService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.PanelService";

    /// Stores the canvas of the service's own object, replacing any authored value, and makes the loading
    /// panel the scene service's loading cover.
    void Initialize() override;

    /// Appends the panel unless it is listed already (null is ignored).
    void Add(IPanel* panel);
    /// Removes the panel when listed.
    void Remove(IPanel* panel);

    /// The last live panel in the list that is a T, or null. No side effect.
    template <class T>
    T* Get() const {
        const std::vector<void*>& casts = Casts<T>();
        for (std::size_t i = _panels.size(); i-- > 0;)
            if (casts[i] != nullptr && _panels[i].get() != nullptr) return static_cast<T*>(casts[i]);
        return nullptr;
    }
    /// Every live panel that is a T, in registration order.
    template <class T>
    std::vector<T*> GetAll() const {
        const std::vector<void*>& casts = Casts<T>();
        std::vector<T*> out;
        for (std::size_t i = 0; i < _panels.size(); ++i)
            if (casts[i] != nullptr && _panels[i].get() != nullptr) out.push_back(static_cast<T*>(casts[i]));
        return out;
    }

    /// A copy of the template (null: the first template that is a T) under the canvas (null: Canvas()),
    /// keeping the template's local placement, drawn above its siblings. Not registered (the copy does that
    /// when it wakes) and not shown. Null when there is no template, or the copy is not a T.
    template <class T>
    T* Create(Engine::Canvas* canvas, IPanel* panelTemplate) {
        if (panelTemplate == nullptr) panelTemplate = FindTemplate([](IPanel* p) { return dynamic_cast<T*>(p) != nullptr; });
        if (panelTemplate == nullptr) return nullptr;
        if (dynamic_cast<T*>(panelTemplate) == nullptr) return nullptr;
        return dynamic_cast<T*>(CreateCopy(canvas, panelTemplate));
    }
    template <class T>
    T* Create(Engine::Canvas* canvas) {
        return Create<T>(canvas, nullptr);
    }
    template <class T>
    T* Create(IPanel* panelTemplate) {
        return Create<T>(nullptr, panelTemplate);
    }
    template <class T>
    T* Create() {
        return Create<T>(nullptr, nullptr);
    }

    /// Appear(delay, duration) on Get<T>(); nothing when there is none. Creates nothing.
    template <class T>
    void Show(std::optional<float> delay = std::nullopt, std::optional<float> duration = std::nullopt) {
        if (T* p = Get<T>()) static_cast<IPanel*>(p)->Appear(delay, duration);
    }
    /// Disappear(delay, duration) on Get<T>(); nothing when there is none.
    template <class T>
    void Hide(std::optional<float> delay = std::nullopt, std::optional<float> duration = std::nullopt) {
        if (T* p = Get<T>()) static_cast<IPanel*>(p)->Disappear(delay, duration);
    }
    /// A live T exists and it is visible.
    template <class T>
    bool IsVisible() const {
        const T* p = Get<T>();
        return p != nullptr && static_cast<const IPanel*>(p)->IsVisible();
    }
    /// Some live panel is visible.
    bool IsAnyVisible() const;

    /// The canvas new panels go under: the stored one, else the canvas of the service's own object (then
    /// stored). May be null.
    Engine::Canvas* Canvas();
    void SetCanvas(Engine::Canvas* canvas) { _canvas = canvas; }
    /// The live list (weak entries, registration order).
    const std::vector<Engine::Ref<IPanel>>& Panels() const { return _panels; }
    /// The authored templates (components on template trees).
    std::vector<Engine::Ref<BasePanel>>& PanelTemplates() { return _panelTemplates; }

    /// A copy of the template component's object as the last child of parent (drawn above its siblings),
    /// keeping the template's local placement; the copy's component of the template's type, or null.
    /// Shared by the services that make interface elements from templates.
    static Engine::Component* CopyOnTop(Engine::Component* source, Engine::Transform* parent);

    static void Describe(Engine::TypeBuilder<PanelService>& t);

private:
    template <class Pred>
    IPanel* FindTemplate(Pred pred) const {
        for (const auto& entry : _panelTemplates)
            if (BasePanel* p = entry.get())
                if (pred(p)) return p;
        return nullptr;
    }
    /// The copy's panel, or null.
    IPanel* CreateCopy(Engine::Canvas* canvas, IPanel* panelTemplate);

    /// Each entry's panel as a T (null when it is not one, or was gone when asked), in list order. Kept per
    /// type until the list changes: the services filter the list every frame, and a cross-cast per panel
    /// per call was a large part of a frame. A panel's type does not change while it lives, and a gone
    /// entry never comes back, so a kept cast stays right for as long as its entry is live.
    template <class T>
    const std::vector<void*>& Casts() const {
        const std::type_index type(typeid(T));
        for (const TypedCasts& c : _casts)
            if (c.type == type) return c.items;
        TypedCasts& made = _casts.emplace_back(TypedCasts{type, {}});
        made.items.reserve(_panels.size());
        for (const auto& entry : _panels) {
            IPanel* p = entry.get();
            made.items.push_back(p != nullptr ? static_cast<void*>(dynamic_cast<T*>(p)) : nullptr);
        }
        return made.items;
    }
    struct TypedCasts {
        std::type_index type;
        std::vector<void*> items;
    };

    std::vector<Engine::Ref<BasePanel>> _panelTemplates;
    std::vector<Engine::Ref<IPanel>> _panels;
    Engine::Ref<Engine::Canvas> _canvas;
    mutable std::vector<TypedCasts> _casts;  // see Casts(); cleared by Add and Remove
};

/// Copies the given template, or else the first of templates that is a T, under canvas with CopyOnTop (null
/// canvas: the panel service's canvas; without any, a scene root with a warning). With no template,
/// missingError is logged as an error and null returned; a copy that is not a T gives null.
template <class T, class TemplateBase>
T* CreateFromTemplates(const std::vector<Engine::Ref<TemplateBase>>& templates, IPanel* panelTemplate,
                       Engine::Canvas* canvas, std::string_view missingError) {
    if (panelTemplate == nullptr)
        for (const auto& entry : templates)
            if (TemplateBase* candidate = entry.get())
                if (dynamic_cast<T*>(static_cast<IPanel*>(candidate)) != nullptr) {
                    panelTemplate = candidate;
                    break;
                }
    if (canvas == nullptr && Halvix::HasService<PanelService>())
        if (PanelService* service = Halvix::GetService<PanelService>()) canvas = service->Canvas();
    if (panelTemplate == nullptr) {
        Engine::Debug::LogError(std::string(missingError));
        return nullptr;
    }
    auto* source = dynamic_cast<Engine::Component*>(panelTemplate);
    if (canvas == nullptr && source != nullptr)
        Engine::Debug::LogWarning(std::string(PanelService::kTypeName) + ": no canvas for the new element \"" +
                                  source->name() + "\"; placed at the scene root");
    Engine::Component* copy = PanelService::CopyOnTop(source, canvas ? canvas->transform() : nullptr);
    if (copy == nullptr) return nullptr;
    if (T* typed = dynamic_cast<T*>(copy)) return typed;
    return copy->GetComponent<T>();
}

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::PanelService);
