#pragma once
// Gates across the track.
//
// Hair-type gates stand side by side in a group (GateGroupController); each shows a hair type (label, skin
// tint, payload object) and carries a hair-type pick-up on its own object, after the gate component, so the
// runner's contact reaches the gate and the pick-up only through it. The first gate passed re-types the
// hair; the whole group closes at once (every gate collider off) and fades 0.05 s later. A GateManager sets
// its groups up when the scene starts and, with the framework setting hairProgressSystemActive on, deals
// the unlocked hair skins to them instead of the designer's types.
//
// Colour gates (PaintGateController) beneath a PaintGateManager are tinted with the unlocked cosmetic
// colours when the manager wakes; passing one recolours the hair and fades the gate.
//
// GateBlock pushes a runner sideways away from the centre line; HairDirtGateController dirties the hair
// when its spray particles hit the runner. Each acts once. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "effects/material.h"
#include "effects/particles.h"
#include "effects/renderer.h"
#include "effects/text_mesh.h"
#include "engine/asset.h"
#include "engine/component.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/template.h"
#include "physics/collider.h"
#include "runner/ColorData.h"
#include "runner/Collectables.h"
#include "runner/HairType.h"
#include "runner/ITriggerable.h"
#include "tween/tween.h"

namespace HalvixGames {

class GateGroupController;
class GateManager;
class HairSkinOrderItem;
class HairSkinService;
class PaintGateManager;
class UpgradeableColorObject;

/// What a gate of one hair type shows (serialisable record).
struct GateData {
    static constexpr std::string_view kTypeName = "HalvixGames.GateData";

    std::string _gateText;
    ::HalvixGames::HairType _hairType = ::HalvixGames::HairType::Afro;
    /// Its colour tints the gate's skin renderer (optional).
    Engine::Ref<Effects::Material> _skinMaterial;
    /// The payload shown inside the gate.
    Engine::Ref<Engine::Template> _collectableTemplate;

    ::HalvixGames::HairType HairType() const { return _hairType; }

    static void Describe(Engine::TypeBuilder<GateData>& t);
};

/// Designer data asset: one record per hair type in use (the first record of a type wins).
class GateDataListSO : public Engine::ScriptableObject {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GateDataListSO";
    const std::vector<GateData>& GateDataList() const { return _gateDataList; }
    std::vector<GateData>& GateDataList() { return _gateDataList; }
    static void Describe(Engine::TypeBuilder<GateDataListSO>& t);

private:
    std::vector<GateData> _gateDataList;
};

/// One hair-type gate of a group.
class GateController : public BaseCollectable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GateController";

    using BaseItem::Initialize;
    /// Takes its collider and pick-up, stores the group and applies the manager's record of its editor type
    /// (no manager or no record: one error line, the gate keeps its look).
    void Initialize(GateGroupController* gateGroupController);
    /// Label text, skin tint (when the record has a material), the pick-up's hair type, and a new payload
    /// under the skin in place of the previous one.
    void SetGateControllerData(const GateData& data);
    /// Applies the manager's record of hairType (none: one error line, nothing changes).
    void ReplaceGateType(::HalvixGames::HairType hairType);
    /// Switches the collider off when it is alive and on.
    void DisableCollider();
    /// Closes the group, hands the contact to the pick-up, light haptic, then the common pick-up step.
    void TriggerEnter(BasePlayerController* basePlayerController) override;

    GateGroupController* GateGroup() const { return _gateGroupController.get(); }
    HairTypeCollectableController* HairTypeCollectable() const { return _hairTypeCollectableController.get(); }
    /// The editor's hair type (read once, at set-up).
    ::HalvixGames::HairType EditorHairType() const { return _hairType; }
    Effects::TextMesh3D* GateText() const { return _gateText.get(); }
    Engine::GameObject* CreatedCollectable() const { return createdCollectable.get(); }
    /// Authored parts (set before the group's set-up).
    void SetEditorHairType(::HalvixGames::HairType value) { _hairType = value; }
    void SetGateText(Effects::TextMesh3D* value) { _gateText = value; }
    void SetSkinRenderer(Effects::Renderer* value) { _skinRenderer = value; }

    static void Describe(Engine::TypeBuilder<GateController>& t);

private:
    Engine::Ref<GateGroupController> _gateGroupController;
    Engine::Ref<HairTypeCollectableController> _hairTypeCollectableController;
    ::HalvixGames::HairType _hairType = ::HalvixGames::HairType::Afro;
    Engine::Ref<Effects::TextMesh3D> _gateText;
    Engine::Ref<Effects::Renderer> _skinRenderer;
    Engine::Ref<Engine::GameObject> createdCollectable;
};

/// A row of gates of which the runner passes one.
class GateGroupController : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GateGroupController";
    static constexpr std::string_view Text = "Text";
    static constexpr std::string_view Particle = "Particle";
    static constexpr float kFadeDelay = 0.05f;
    static constexpr float kFadeAlpha = 0.2f;
    static constexpr float kFadeDuration = 0.4f;

    /// Stores the manager, sets up its active gates in hierarchy order, then lists every active renderer
    /// beneath it (the gates' new payloads included).
    void Initialize(GateManager* gateManager);
    /// Closes the group: its fade in 0.05 s, every gate's collider off now. Acts once.
    void OnGatePassed();
    /// Re-types gate i with items[i]'s hair type and names the group after the types (AfroBraid); gates
    /// beyond the items keep their type.
    void SetGateControllerType(const std::vector<HairSkinOrderItem*>& items);
    /// The fade: every live renderer not tagged "Particle" or "Text" gets copies of the transparent material
    /// coloured like its own, faded to alpha 0.2 in 0.4 s.
    void ChangeMaterialToTransparent();

    GateManager* GetGateManager() const { return _gateManager.get(); }
    const std::vector<Engine::Ref<GateController>>& GateControllerList() const { return _gateControllerList; }
    const std::vector<Engine::Ref<Effects::Renderer>>& ChildRendererList() const { return _childRendererList; }
    bool IsClosed() const { return _closed; }
    void SetTransparentMaterial(Effects::Material* value) { _transparentMaterial = value; }

    static void Describe(Engine::TypeBuilder<GateGroupController>& t);

private:
    Engine::Ref<Effects::Material> _transparentMaterial;
    std::vector<Engine::Ref<Effects::Renderer>> _childRendererList;
    std::vector<Engine::Ref<GateController>> _gateControllerList;
    Engine::Ref<GateManager> _gateManager;
    bool _closed = false;
};

/// Sets up the gate groups beneath it when the scene starts.
class GateManager : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GateManager";

    /// Runs Initialize.
    void Start() override { Initialize(); }
    /// Collects and sets up the active groups beneath it; with hairProgressSystemActive, re-types them.
    void Initialize();
    /// Deals the unlocked hair skins to the groups in a shuffled group order (see the header comment).
    /// No unlocked skin (or no skin service): one warning line and the designer's types stay.
    void GateReplaceType();

    /// The record of hairType in the data asset (null without the asset or a record).
    const GateData* FindGateData(::HalvixGames::HairType hairType) const;
    GateDataListSO* GetGateDataListSO() const { return _gateDataListSO.get(); }
    void SetGateDataListSO(GateDataListSO* value) { _gateDataListSO = value; }
    const std::vector<Engine::Ref<GateGroupController>>& GateGroupControllerList() const {
        return _gateGroupControllerList;
    }
    /// Looked up on first use and cached (null when the scene has none).
    ::HalvixGames::HairSkinService* HairSkinService();

    static void Describe(Engine::TypeBuilder<GateManager>& t);

private:
    Engine::Ref<GateDataListSO> _gateDataListSO;
    std::vector<Engine::Ref<GateGroupController>> _gateGroupControllerList;
    Engine::Ref<::HalvixGames::HairSkinService> _hairSkinService;
};

/// A side block of a gate: pushes the runner to +2 or -2 sideways in 0.2 s on the first contact.
class GateBlock : public Engine::Component, public ITriggerable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GateBlock";
    static constexpr float kPushOffset = 2.0f;
    static constexpr float kPushDuration = 0.2f;

    /// First contact only: stores the runner and pushes it.
    void TriggerEnter(BasePlayerController* basePlayerController) override;
    void TriggerStay(BasePlayerController*) override {}
    void TriggerExit(BasePlayerController*) override {}
    /// The push: from the follower's sideways offset to +2 (offset > 0) or -2, linear, 0.2 s; each update
    /// sets the runner's sideways target, the follower's offset and the camera rig's sideways follow. The
    /// tween is bound to the runner.
    void SimulateCollision();

    bool CollisionControl = false;
    Engine::Vector2 currentOffset;
    Engine::Vector2 modifiedOffset;

    static void Describe(Engine::TypeBuilder<GateBlock>& t);

private:
    Engine::Ref<BasePlayerController> basePlayerController;
};

/// A dirt spray: its particles dirty the runner's hair on their first hit. It sits on the spray's own
/// object. The engine stand-in simulates no single particles: a trigger collider on that object stands for
/// where the spray lands, and a collider inside it while the spray plays counts as hit.
class HairDirtGateController : public Engine::Component,
                               public Effects::IParticleCollisionListener,
                               public Physics::ITriggerListener {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairDirtGateController";

    /// Finds the first runner of the scene.
    void Awake() override;
    /// A hit on an object carrying a runner: dirt on the stored runner's hair and particles, light haptic,
    /// the spray's collision module off. Other hits do nothing.
    void OnParticleCollision(Engine::GameObject& other) override;
    /// The stand-in's particle hits: the spray reports a hit on the touching collider's object.
    void OnTriggerEnter(Physics::Collider& other) override { ReportHit(other); }
    void OnTriggerStay(Physics::Collider& other) override { ReportHit(other); }

    Effects::ParticleSystem* Particle() const { return _particle.get(); }
    void SetParticle(Effects::ParticleSystem* value) { _particle = value; }

    static void Describe(Engine::TypeBuilder<HairDirtGateController>& t);

private:
    void ReportHit(Physics::Collider& other);

    Engine::Ref<BasePlayerController> _basePlayerController;
    Engine::Ref<Effects::ParticleSystem> _particle;
};

/// A colour gate.
class PaintGateController : public BaseCollectable {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PaintGateController";
    static constexpr std::string_view Particle = "Particle";

    using BaseItem::Initialize;
    /// Stores the manager; lists the active renderers and particle systems beneath the gate.
    void Initialize(PaintGateManager* paintGateManager);
    /// Takes the item's colour: the skin's first material and every gate particle's start colour.
    void SetPaintGateController(const UpgradeableColorObject* item);
    /// Particles stopped, collider off, collision particle, light haptic, fade, then the hair and particle
    /// colour. A gate that never got a colour still fades but leaves the hair as it is (one warning line).
    void TriggerEnter(BasePlayerController* basePlayerController) override;

    const ColorData* GetColorData() const { return _hasColor ? &_colorData : nullptr; }
    const std::vector<Engine::Ref<Effects::Renderer>>& RendererList() const { return _rendererList; }
    const std::vector<Engine::Ref<Effects::ParticleSystem>>& ParticleSystemList() const { return _particleSystemList; }
    void SetTransparentMaterial(Effects::Material* value) { _transparentMaterial = value; }

    static void Describe(Engine::TypeBuilder<PaintGateController>& t);

private:
    ColorData _colorData;
    bool _hasColor = false;
    Engine::Ref<Effects::Material> _transparentMaterial;
    std::vector<Engine::Ref<Effects::Renderer>> _rendererList;
    std::vector<Engine::Ref<Effects::ParticleSystem>> _particleSystemList;
    Engine::Ref<PaintGateManager> _paintGateManager;
};

/// Deals the unlocked colours to the colour gates beneath it when it wakes.
class PaintGateManager : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.PaintGateManager";

    /// Collects its active gates, shuffles their order and deals the colours in turn (repeating). No
    /// unlocked colour: one warning line and the gates stay untinted.
    void Awake() override;
    /// The unlocked colour items of tier Good, then of tier Epic (empty without the cosmetics service).
    std::vector<UpgradeableColorObject*> GetUpgradeableColorObjectList() const;

    const std::vector<Engine::Ref<PaintGateController>>& PaintGateControllerList() const { return _paintGateControllerList; }

    static void Describe(Engine::TypeBuilder<PaintGateManager>& t);

private:
    std::vector<Engine::Ref<PaintGateController>> _paintGateControllerList;
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::GateData);
HX_REGISTER(HalvixGames::GateDataListSO);
HX_REGISTER(HalvixGames::GateController);
HX_REGISTER(HalvixGames::GateGroupController);
HX_REGISTER(HalvixGames::GateManager);
HX_REGISTER(HalvixGames::GateBlock);
HX_REGISTER(HalvixGames::HairDirtGateController);
HX_REGISTER(HalvixGames::PaintGateController);
HX_REGISTER(HalvixGames::PaintGateManager);
