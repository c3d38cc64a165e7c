#pragma once
// The popup service: makes popups from its templates under its canvas and finds the live ones by filtering
// the panel service's live list (it keeps no list of its own). Every Show makes a new copy.
// Main thread only; every member is callback-safe.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "foundation/BaseService.h"
#include "foundation/Halvix.h"
#include "interface/PanelService.h"
#include "interface/Popups.h"

namespace HalvixGames {

class PopupService : public BaseService<PopupService> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PanelSystem.PopupService";
    static constexpr std::string_view kNoTemplateMessage =
        "Popup prefab can not be found on popupPrefabs List. Please add prefab to list on PopupService!";

    /// Stores the canvas of the service's own object.
    void Initialize() override;

    /// A copy of the template (null: the first template that is a T) under the canvas (null: Canvas()),
    /// drawn above its siblings; it registers itself when it wakes. No template: the error line, null.
    template <class T>
    T* Create(Engine::Canvas* canvas = nullptr, IPopup* popupTemplate = nullptr) {
        if (popupTemplate == nullptr) {
            for (const auto& entry : _popupTemplates)
                if (BasePopup* p = entry.get(); p != nullptr && dynamic_cast<T*>(p) != nullptr) {
                    popupTemplate = p;
                    break;
                }
        }
        if (popupTemplate == nullptr) {
            Engine::Debug::LogError(std::string(kNoTemplateMessage));
            return nullptr;
        }
        return dynamic_cast<T*>(CreateCopy(canvas, popupTemplate));
    }
    /// The last live popup that is a T, or null.
    template <class T>
    T* Get() const {
        const std::vector<IPopup*> popups = Popups();
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            if (T* t = dynamic_cast<T*>(*it)) return t;
        return nullptr;
    }
    /// A new copy of a T, shown at once (nothing when there is no template).
    template <class T>
    void Show(std::optional<float> delay = std::nullopt, std::optional<float> duration = std::nullopt) {
        if (T* p = Create<T>()) static_cast<IPanel*>(p)->Appear(delay, duration);
    }
    /// Disappear on Get<T>(); nothing when there is none.
    template <class T>
    void Hide(std::optional<float> delay = std::nullopt, std::optional<float> duration = std::nullopt) {
        if (T* p = Get<T>()) static_cast<IPanel*>(p)->Disappear(delay, duration);
    }
    template <class T>
    bool IsVisible() const {
        const T* p = Get<T>();
        return p != nullptr && static_cast<const IPanel*>(p)->IsVisible();
    }
    bool IsAnyVisible() const;
    /// Disappear on every live popup, in live-list order.
    void HideAll(std::optional<float> delay = std::nullopt, std::optional<float> duration = std::nullopt);

    /// The live popups: a new list of the panel service's live panels that are popups, in its order. Empty
    /// without a panel service.
    std::vector<IPopup*> Popups() const;

    /// The stored canvas, else the canvas of the service's own object (then stored). May be null.
    Engine::Canvas* Canvas();
    void SetCanvas(Engine::Canvas* canvas) { _canvas = canvas; }
    std::vector<Engine::Ref<BasePopup>>& PopupTemplates() { return _popupTemplates; }

    static void Describe(Engine::TypeBuilder<PopupService>& t);

private:
    IPopup* CreateCopy(Engine::Canvas* canvas, IPopup* popupTemplate);

    std::vector<Engine::Ref<BasePopup>> _popupTemplates;
    Engine::Ref<Engine::Canvas> _canvas;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::PopupService);
