#pragma once
// The gameplay's static toolbox: a delayed call run on the scene's ExtensionHelper, and look-ups over
// authored lists (hair parts, hair steps, hair controllers, gate records, pick-up skins, palette colours).
// Look-ups return the first match in list order, or nothing; callers skip a missing entry.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "effects/particles.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "foundation/SingletonDestroyable.h"
#include "foundation/TypeNames.h"
#include "runner/ColorData.h"
#include "runner/Collectables.h"
#include "runner/HairType.h"
#include "tasks/routine.h"

namespace HalvixGames {

/// The scene component the delayed calls run on; one per game scene. The first instance of a scene wins.
/// Destroying it (its scene ending) stops every routine on it, so pending delayed calls die with the scene.
class ExtensionHelper : public SingletonDestroyable<ExtensionHelper> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.ExtensionHelper";
    /// Stops every routine running on it.
    void OnDestroy() override;
    static void Describe(Engine::TypeBuilder<ExtensionHelper>& t);
};

namespace detail {
/// The object an element of an authored list designates: the element itself, or what a pointer or a weak
/// handle points at (null when empty or dead).
template <class E>
auto* ElementPointer(E& element) {
    if constexpr (requires { element.get(); })
        return element.get();
    else if constexpr (std::is_pointer_v<std::remove_cvref_t<E>>)
        return element;
    else
        return &element;
}
}  // namespace detail

class Extensions {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.Extensions";

    // --- delayed calls ---

    /// Runs action(args...) once delay seconds of game (scaled) time have passed, on the scene's
    /// ExtensionHelper; the arguments are copied now. No helper in the scene (or an inactive one): one error
    /// line and nothing is scheduled (no helper is created). A non-finite or negative delay counts as 0.
    /// The call dies with the helper (its scene). Callback-safe.
    template <class F, class... Args>
    static Tasks::RoutineHandle AddDelay(F&& action, float delay, Args&&... args) {
        using Fn = std::decay_t<F>;
        auto call = [fn = Fn(std::forward<F>(action)),
                     bound = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)]() mutable -> std::any {
            if constexpr (std::is_void_v<decltype(std::apply(fn, bound))>) {
                std::apply(fn, bound);
                return {};
            } else {
                return std::any(std::apply(fn, bound));
            }
        };
        return StartDelayed(std::function<std::any()>(std::move(call)), delay, nullptr);
    }

    /// The routine behind AddDelay: waits delay seconds, invokes action, then callBackAction (when set) with
    /// the action's result (empty for actions without one). Start it with Tasks::StartRoutine.
    static Tasks::Routine DelayedRoutine(std::function<std::any()> action, float delay,
                                         std::function<void(std::any)> callBackAction);

    /// Starts DelayedRoutine on the scene's ExtensionHelper (the form AddDelay uses, with a callback).
    static Tasks::RoutineHandle StartDelayed(std::function<std::any()> action, float delay,
                                             std::function<void(std::any)> callBackAction);

    /// Stops every routine running on the ExtensionHelper; returns how many (0 without a helper).
    static int StopRoutines();

    // --- look-ups (elements may be values, pointers or weak handles; empty entries are skipped) ---

    /// The line part whose PartIndex() is partIndex, or null.
    template <class List>
    static auto* GetLineHairPartData(List& list, int partIndex) {
        return FindFirst(list, [partIndex](const auto& part) { return part.PartIndex() == partIndex; });
    }
    /// The sphere step whose PartIndex() equals partIndex (compared as a number), or null.
    template <class List>
    static auto* GetSphereHairLengthData(List& list, float partIndex) {
        return FindFirst(list, [partIndex](const auto& step) {
            return static_cast<double>(step.PartIndex()) == static_cast<double>(partIndex);
        });
    }
    /// The hair controller whose own hair data has hairType, or null.
    template <class List>
    static auto* GetBaseHairController(List& list, HairType hairType) {
        return FindFirst(list, [hairType](auto& controller) { return controller.GetHairData().HairType() == hairType; });
    }
    /// The skin object of the first record with hairType, or null (also when that record has none).
    static Engine::GameObject* GetHairObject(const std::vector<HairCollectableSkinData>& list, HairType hairType);
    /// The gate record whose HairType() is hairType, or null.
    template <class List>
    static auto* GetGateData(List& list, HairType hairType) {
        return FindFirst(list, [hairType](const auto& gate) { return gate.HairType() == hairType; });
    }
    /// isRandom false: the palette pair of colorType, else a new pair with zero colours and Cyan.
    /// isRandom true: a new pair with the dark and light colours of a pair drawn uniformly from the whole
    /// palette (colour type Cyan); a missing palette or an empty list gives the zero pair. Draws from the
    /// engine's shared generator.
    static ColorPair GetColor(const PaintColorSO* paintColorSO, ColorType colorType, bool isRandom);

    /// The first element equal to target, else a default element.
    template <class T>
    static T GetListItem(const std::vector<T>& list, const T& target) {
        for (const T& e : list)
            if (e == target) return e;
        return T{};
    }
    /// Steps from current by stepCount (next or previous), staying on current when the step would leave
    /// the list. current not found: logs "Could not find current data (<type>) / ExtensionMethod" and
    /// returns the first element (a default element for an empty list).
    template <class T>
    static T GetListItem(const std::vector<T>& list, const T& current, bool isNext, int stepCount) {
        const std::int64_t count = static_cast<std::int64_t>(list.size());
        std::int64_t i = -1;
        for (std::int64_t k = 0; k < count; ++k) {
            if (list[static_cast<std::size_t>(k)] == current) {
                i = k;
                break;
            }
        }
        if (i < 0) {
            Engine::Debug::Log("Could not find current data (" + FullNameOf<T>() + ") / ExtensionMethod");
            return count > 0 ? list.front() : T{};
        }
        const std::int64_t target = isNext ? i + stepCount : i - stepCount;
        if (target >= 0 && target < count) return list[static_cast<std::size_t>(target)];
        return list[static_cast<std::size_t>(i)];
    }

    /// Every object whose own active state differs from value: shown and scaled to 1 in 0.4 s
    /// (InOutSine), or scaled to 0 in 0.4 s (InOutSine) and hidden on completion. index is not used.
    static void SetObjectActiveness(const std::vector<Engine::Ref<Engine::GameObject>>& list, bool value, int index);

    // --- particles (all safe on an empty or destroyed system) ---

    /// Stops the system when it is set and not destroyed.
    static void StopParticle(Effects::ParticleSystem* particleSystem);
    /// Stops, then plays the system, so a running effect restarts; nothing when unset or destroyed.
    static void PlayParticle(Effects::ParticleSystem* particleSystem);
    /// A copy of the template's object with no parent at the transform's world position plus offset, then
    /// PlayParticle on it; returns the copy. Nothing when the template is unset; without a transform the
    /// copy is placed at the offset.
    static Effects::ParticleSystem* SpawnAndPlayParticle(const Effects::ParticleSystem* particleTemplate,
                                                         const Engine::Transform* transform,
                                                         const Engine::Vector3& offset);

private:
    template <class List, class Pred>
    static auto* FindFirst(List& list, Pred pred) {
        using Ptr = decltype(detail::ElementPointer(*std::begin(list)));
        for (auto& element : list) {
            Ptr p = detail::ElementPointer(element);
            if (p != nullptr && pred(*p)) return p;
        }
        return static_cast<Ptr>(nullptr);
    }
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::ExtensionHelper);
