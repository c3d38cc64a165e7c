#pragma once
// Line hair: a chain of up to 15 mesh parts (numbers 0 to 14) hanging from the head, for the Porch, Braid,
// Ponytail and Afrobraid hair types. Parts 0 to the step are shown; the blend value is the length weight of
// the part at the step (0 grown, 100 drawn in). Length changes queue blend operations that move one part's
// length weight at 500 units per second (a whole part in 0.2 s); on a carrier the hair grows by itself at 20
// units per second (a whole part in 5 s), part after part. The queue and carrier growth exclude each other:
// growth pauses while the queue holds an operation and resumes in the frame after it empties.
//
// Blend shapes of every part's mesh: 0 length, 1 dirt, 2 mess, 3 braid tip (0 none .. 100 full).
// Main thread only; every member may be called from inside callbacks.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "runner/hair/BaseHairController.h"
#include "runner/hair/BlendQueue.h"
#include "tween/tween.h"

namespace HalvixGames {

class HairBlender;

/// One part of a line hair (authored in the controller's list).
class LineHairPartData : public BaseHairPartData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Data.LineHairPartData";
    /// Blend-shape indexes of the part's mesh.
    static constexpr int kLengthShape = 0;
    static constexpr int kDirtShape = 1;
    static constexpr int kMessShape = 2;
    static constexpr int kTipShape = 3;

    /// Each key setter clamps into 0..100, stores, and writes the weight into the renderer's shape.
    float HairBlendKey() const { return _hairBlendKey; }
    void SetHairBlendKey(float value);
    float DirtBlendKey() const { return _dirtBlendKey; }
    void SetDirtBlendKey(float value);
    float MessBlendKey() const { return _messBlendKey; }
    void SetMessBlendKey(float value);
    float TipBlendKey() const { return _tipBlendKey; }
    void SetTipBlendKey(float value);
    /// The part's number in the chain (authored).
    int PartIndex() const { return _partIndex; }
    void SetPartIndex(int value) { _partIndex = value; }
    /// The part's object, shown or hidden (null when unset or destroyed).
    Engine::GameObject* HairPart() const { return _hairPart.get(); }
    void SetHairPart(Engine::GameObject* value) { _hairPart = value; }

    static void Describe(Engine::TypeBuilder<LineHairPartData>& t);

private:
    float _tipBlendKey = 0.0f;
    float _hairBlendKey = 0.0f;
    int _partIndex = 0;
    Engine::Ref<Engine::GameObject> _hairPart;
};

/// One queued length blend: a part's length weight moving toward a target.
class HairOperationData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairOperationData";

    /// part may be null (a missing authored part): such an operation finishes at its first update.
    HairOperationData(LineHairPartData* lineHairPartData, float targetValue)
        : _targetValue(targetValue), _lineHairPartData(lineHairPartData) {}

    float TargetValue() const { return _targetValue; }
    LineHairPartData* GetLineHairPartData() const { return _lineHairPartData; }
    /// What the operation moves: its part (null without one).
    const void* Subject() const { return _lineHairPartData; }
    ::HalvixGames::HairBlender* HairBlender() const { return _hairBlender; }
    /// Stamps the queue that holds the operation.
    void SetHairOperationData(::HalvixGames::HairBlender* hairBlender) { _hairBlender = hairBlender; }
    /// Moves the part's length weight toward the target by at most amount; once there, asks its queue to
    /// remove it (which may destroy this operation: touch nothing after calling it).
    void UpdateHairLength(float amount);

private:
    float _targetValue;
    LineHairPartData* _lineHairPartData;
    ::HalvixGames::HairBlender* _hairBlender = nullptr;
};

/// The blend queue of one line hair, owned by its controller (the shared queue rules: BlendQueue).
class HairBlender : public BlendQueue<HairBlender, HairOperationData> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.HairBlender";

    explicit HairBlender(BaseHairController* baseHairController) : BlendQueue(baseHairController) {}

    /// Null ignored. Queues op (taking ownership; an older operation on the same part is dropped), pauses
    /// growth, shows the part's object (not part 0) and runs the dirt and mess check.
    void AddHairOperation(std::unique_ptr<HairOperationData> op) { Add(std::move(op)); }
    /// Null or unknown ignored. Unqueues op (destroying it), hides the part's object when the target is 100
    /// (not part 0), runs the dirt and mess check and resumes growth once the queue is empty.
    void RemoveHairOperationData(HairOperationData* op) { Remove(op); }
    /// Shows the operation's part object (not part 0).
    void ActivateHair(const HairOperationData& op);
    /// Hides the operation's part object when its target is 100 (not part 0).
    void DeactivateHair(const HairOperationData& op);
    /// Target 100: dirt and mess off the part; target 0: dirt and mess on when the hair is dirty / messy.
    void CheckHairDirtMessActiveness(const HairOperationData& op);

    const std::vector<std::shared_ptr<HairOperationData>>& HairOperationDataList() const { return Operations(); }

private:
    void OnAdded(const HairOperationData& op) override;
    void OnRemoved(const HairOperationData& op) override;
};

/// The common controller of the four line kinds.
class BaseLineHairController : public BaseHairController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Player.BaseLineHairController";
    /// Blend queue rate, weight units per second.
    static constexpr float kBlendRate = 500.0f;
    /// Carrier growth rate, weight units per second.
    static constexpr float kGrowRate = 20.0f;
    /// Dirt, mess and tip tweens (linear), seconds.
    static constexpr float kKeyTweenDuration = 0.3f;
    /// Colour tween, seconds.
    static constexpr float kColorTweenDuration = 0.4f;

    BaseLineHairController();
    ~BaseLineHairController() override;

    /// Growth no longer paused; a new empty queue (a second call drops the old one).
    void Initialize() override;
    /// Carrier growth, then the queue by frame time x 500.
    void UpdateFunction() override;
    /// Part n's dirt key from its mesh's current weight, then tweened to 100 (0.3 s); missing part: nothing.
    void ActivateDirt(int partIndex) override;
    void ActivateMess(int partIndex) override;
    /// Part n's dirt key tweened to 0.
    void DeactivateDirt(int partIndex) override;
    void DeactivateMess(int partIndex) override;
    /// One step shorter through the queue (partly grown parts: see the source).
    void ShortenHair() override;
    /// One step longer through the queue.
    void LenghtenHair() override;
    /// One material copied from the first part's, set on every part.
    void CreateMaterialInstance() override;
    /// Shower particle of the parts at list positions 0 to step - 1.
    void PlaySoapParticle() override;
    void PlayShowerParticle() override;
    /// One frame of carrier growth.
    void ContinuousHairGrow() override;
    /// Stores a copy and shows it at once: parts 0..step grown (the step's part at the blend), the rest hidden.
    void SetCurrentHairData(const ::HalvixGames::HairData& hairData) override;
    /// Colour type copied; every part's first shared material tweens to the colour (0.4 s).
    void ChangeColor(const ColorData& colorData) override;
    /// Record flag, then the per-part operation on parts 0..step.
    void ManageDirt() override;
    void ManageMess() override;
    void ManageSoap() override;
    void ManageComb() override;

    /// The authored parts.
    std::vector<LineHairPartData>& HairPartDataList() { return _hairPartDataList; }
    const std::vector<LineHairPartData>& HairPartDataList() const { return _hairPartDataList; }
    /// The blend queue (null before Initialize).
    HairBlender* GetHairBlender() const { return _hairBlender.get(); }

    static void Describe(Engine::TypeBuilder<BaseLineHairController>& t);

protected:
    /// The part numbered partIndex, or null.
    LineHairPartData* Part(int partIndex);
    /// Queues part partIndex toward target (a missing part logs an error; its operation finishes at once).
    void QueuePart(int partIndex, float target);
    /// Which key of a part a key tween drives.
    enum class Key { Dirt = 0, Mess = 1, Tip = 2 };
    /// Tweens one key of part partIndex to end over the key duration, linear, replacing that key's running
    /// tween; none when the key is there already or the part is missing.
    void TweenKey(int partIndex, Key key, float end);

private:
    std::unique_ptr<HairBlender> _hairBlender;
    std::vector<LineHairPartData> _hairPartDataList;
    struct KeyTween {
        const LineHairPartData* part;
        Key key;
        Tweening::Tween tween;
    };
    std::vector<KeyTween> _keyTweens;
};

class PorchHairController : public BaseLineHairController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.PorchHairController";
    void Initialize() override { BaseLineHairController::Initialize(); }
    static void Describe(Engine::TypeBuilder<PorchHairController>& t);
};

class PonyTailHairController : public BaseLineHairController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.PonyTailHairController";
    void Initialize() override { BaseLineHairController::Initialize(); }
    static void Describe(Engine::TypeBuilder<PonyTailHairController>& t);
};

class AfroBraidHairController : public BaseLineHairController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Player.AfroBraidHairController";
    void Initialize() override { BaseLineHairController::Initialize(); }
    static void Describe(Engine::TypeBuilder<AfroBraidHairController>& t);
};

/// Line hair with a braid tip on its last part.
class BraidHairController : public BaseLineHairController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Player.BraidHairController";
    void Initialize() override { BaseLineHairController::Initialize(); }
    /// The tip of the step's part tweens away (growth on a carrier shows no tip).
    void OnAutoHairGrowActivated() override;
    /// The base cut; then, while the queue is busy and the blend is 0, the tip moves from part step + 1 to
    /// part step.
    void ShortenHair() override;
    /// The base growth; then under the same conditions the tip moves from part step - 1 to part step.
    void LenghtenHair() override;
    /// The step's part full with its tip shown, at once.
    void OnLevelFinished() override;
    static void Describe(Engine::TypeBuilder<BraidHairController>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::LineHairPartData);
HX_REGISTER(HalvixGames::BaseLineHairController);
HX_REGISTER(HalvixGames::PorchHairController);
HX_REGISTER(HalvixGames::PonyTailHairController);
HX_REGISTER(HalvixGames::AfroBraidHairController);
HX_REGISTER(HalvixGames::BraidHairController);
