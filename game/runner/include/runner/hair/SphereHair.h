#pragma once
// Sphere hair: one mesh whose length steps are uniform scales 0.05 apart (the Afro hair type). Steps change
// through a queue of scale operations (5 scale units per second); on a carrier the afro scales up by itself
// (1/80 scale unit per second, about 6.9 s a step). The step table is computed once, from the controller's
// scale at its first Initialize, which therefore has to run while the afro still has its authored scale.
// Rates are straight-line distances between scale vectors; scales count as equal within 0.00001.
//
// Blend shapes of the mesh: 0 dirt, 1 mess (0 clean / combed, 100 dirty / tangled).
// Main thread only; every member may be called from inside callbacks.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "runner/hair/BaseHairController.h"
#include "runner/hair/BlendQueue.h"
#include "tween/tween.h"

namespace HalvixGames {

class SphereHairBlender;

/// One length step of a sphere hair.
class SphereHairLengthData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Data.SphereHairLengthData";

    /// The object whose scale shows the step (the afro sets its own object; null when unset).
    Engine::GameObject* HairPart() const { return _hairPart.get(); }
    void SetHairPart(Engine::GameObject* value) { _hairPart = value; }
    /// The step number (authored).
    int PartIndex() const { return _partIndex; }
    void SetPartIndex(int value) { _partIndex = value; }
    /// The uniform scale of the step (computed by Initialize).
    float ScaleAmount() const { return _scaleAmount; }
    void SetScaleAmount(float value) { _scaleAmount = value; }

    static void Describe(Engine::TypeBuilder<SphereHairLengthData>& t);

private:
    Engine::Ref<Engine::GameObject> _hairPart;
    int _partIndex = 0;
    float _scaleAmount = 0.0f;
};

/// The mesh record of a sphere hair with its step list.
class SphereHairPartData : public BaseHairPartData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Data.SphereHairPartData";
    static constexpr int kDirtShape = 0;
    static constexpr int kMessShape = 1;

    /// Each key setter stores the value and writes it (unclamped) into the renderer's shape.
    float DirtBlendKey() const { return _dirtBlendKey; }
    void SetDirtBlendKey(float value);
    float MessBlendKey() const { return _messBlendKey; }
    void SetMessBlendKey(float value);
    /// The authored steps (up to 15, numbered 0 to 14).
    std::vector<SphereHairLengthData>& SphereHairLengthDataList() { return _sphereHairLengthDataList; }
    const std::vector<SphereHairLengthData>& SphereHairLengthDataList() const { return _sphereHairLengthDataList; }

    static void Describe(Engine::TypeBuilder<SphereHairPartData>& t);

private:
    std::vector<SphereHairLengthData> _sphereHairLengthDataList;
};

/// One queued scale operation: the step's object scaling to the step's scale plus an offset.
class SphereHairOperationData {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SphereHairOperationData";

    /// step may be null (a missing authored step): such an operation finishes at its first update.
    SphereHairOperationData(SphereHairLengthData* sphereHairLengthData, float offsetValue)
        : _offsetValue(offsetValue), _sphereHairLengthData(sphereHairLengthData) {}

    float OffsetValue() const { return _offsetValue; }
    SphereHairLengthData* GetSphereHairLengthData() const { return _sphereHairLengthData; }
    ::HalvixGames::SphereHairBlender* SphereHairBlender() const { return _sphereHairBlender; }
    void SetHairOperationData(::HalvixGames::SphereHairBlender* blender) { _sphereHairBlender = blender; }
    /// Local scale of the step's object ((0, 0, 0) without one).
    Engine::Vector3 HairScale() const;
    /// What the operation moves: the step's object (null without one).
    const void* Subject() const { return _sphereHairLengthData != nullptr ? _sphereHairLengthData->HairPart() : nullptr; }
    /// Moves the step object's scale toward the target by at most amount; once there, asks its queue to
    /// remove it (which may destroy this operation: touch nothing after calling it).
    void UpdateHairLength(float amount);

private:
    float _offsetValue;
    SphereHairLengthData* _sphereHairLengthData;
    ::HalvixGames::SphereHairBlender* _sphereHairBlender = nullptr;
};

/// The scale queue of one sphere hair, owned by its controller (the shared queue rules: BlendQueue).
class SphereHairBlender : public BlendQueue<SphereHairBlender, SphereHairOperationData> {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.SphereHairBlender";

    explicit SphereHairBlender(BaseHairController* baseHairController) : BlendQueue(baseHairController) {}

    /// Null ignored. Queues op (taking ownership; an older operation scaling the same object is dropped),
    /// pauses growth, runs the dirt and mess check.
    void AddHairOperation(std::unique_ptr<SphereHairOperationData> op) { Add(std::move(op)); }
    /// Null or unknown ignored. Unqueues op (destroying it), runs the check, resumes growth once empty.
    void RemoveHairOperationData(SphereHairOperationData* op) { Remove(op); }
    /// Offset 100: the per-part dirt and mess removal; 0: the per-part dirt and mess when dirty / messy.
    void CheckHairDirtMessActiveness(const SphereHairOperationData& op);

    const std::vector<std::shared_ptr<SphereHairOperationData>>& SphereHairOperationDataList() const {
        return Operations();
    }

private:
    void OnAdded(const SphereHairOperationData& op) override { CheckHairDirtMessActiveness(op); }
    void OnRemoved(const SphereHairOperationData& op) override { CheckHairDirtMessActiveness(op); }
};

class BaseSphereHairController : public BaseHairController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.Player.BaseSphereHairController";
    /// Scale between two steps.
    static constexpr float kStepSize = 0.05f;
    /// Queue rate, scale units per second.
    static constexpr float kBlendRate = 5.0f;
    /// Carrier growth: scale units per second = 1 / kGrowDivisor.
    static constexpr float kGrowDivisor = 80.0f;
    /// Dirt and mess tweens (linear), seconds.
    static constexpr float kKeyTweenDuration = 0.4f;
    /// Colour tween, seconds.
    static constexpr float kColorTweenDuration = 0.5f;

    BaseSphereHairController();
    ~BaseSphereHairController() override;

    /// Growth no longer paused; a new empty queue; the step table from the current scale (first run only).
    void Initialize() override;
    /// Carrier growth, then the queue by frame time x 5.
    void UpdateFunction() override;
    void ShortenHair() override;
    void LenghtenHair() override;
    /// Gives the renderer its own copy of its first shared material.
    void CreateMaterialInstance() override;
    /// Plays the mesh record's shower particle.
    void PlayShowerParticle() override;
    void ContinuousHairGrow() override;
    /// Stores a copy; dirt and mess keys at once; the scale of the record's step (when that step exists).
    void SetCurrentHairData(const ::HalvixGames::HairData& hairData) override;
    /// Colour type copied; the renderer's first shared material tweens to the colour (0.5 s).
    void ChangeColor(const ColorData& colorData) override;
    /// Record flag at once; the key tweens over 0.4 s.
    void ManageDirt() override;
    void ManageMess() override;
    void ManageSoap() override;
    void ManageComb() override;

    /// True once the step table has been computed.
    bool HasStepTable() const { return _stepTableReady; }
    /// The step record numbered partIndex, or null.
    SphereHairLengthData* Step(int partIndex);
    /// The queue (null before Initialize).
    ::HalvixGames::SphereHairBlender* GetSphereHairBlender() const { return _sphereHairBlender.get(); }
    SphereHairPartData& GetSphereHairPartData() { return _sphereHairRendererData; }

    static void Describe(Engine::TypeBuilder<BaseSphereHairController>& t);

protected:
    /// The controller's own local scale.
    Engine::Vector3 HairScale() const;
    void SetHairScale(const Engine::Vector3& value);
    /// Queues a scale operation on step partIndex (clamped into 0..14) with offset.
    void QueueStep(int partIndex, float offset);

private:
    enum class Key { Dirt = 0, Mess = 1 };
    void TweenKey(Key key, float end);

    std::unique_ptr<::HalvixGames::SphereHairBlender> _sphereHairBlender;
    SphereHairPartData _sphereHairRendererData;
    bool _stepTableReady = false;
    Tweening::Tween _keyTweens[2];
};

/// The afro: every step scales the controller's own object.
class AfroHairController : public BaseSphereHairController {
public:
    static constexpr std::string_view kTypeName = "HalvixGames.GameAssets.Scripts.AfroHairController";
    /// The base set-up, then every step's object is the afro's own.
    void Initialize() override;
    static void Describe(Engine::TypeBuilder<AfroHairController>& t);
};

}  // namespace HalvixGames

HX_REGISTER(HalvixGames::SphereHairLengthData);
HX_REGISTER(HalvixGames::SphereHairPartData);
HX_REGISTER(HalvixGames::BaseSphereHairController);
HX_REGISTER(HalvixGames::AfroHairController);
