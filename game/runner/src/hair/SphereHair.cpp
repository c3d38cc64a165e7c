/*
 * Drives hair that is a single mesh scaled evenly, where each step of the record stands for one
 * scale in a table built by Initialize. ShortenHair and LenghtenHair update the record at once and
 * queue scale operations that the blender advances from UpdateFunction, while ContinuousHairGrow
 * scales the hair directly. The blend value is the scale gained above the previous step, from 0 to
 * kStepSize, so it rises during growth. Dirt and mess are two blend keys on the one renderer,
 * moved by tweens. AfroHairController ties the steps to its own object.
 */
#include "runner/hair/SphereHair.h"

#include <algorithm>
#include <string>

#include "effects/material.h"
#include "effects/tweens.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "runner/Extensions.h"
#include "runner/ItemService.h"

namespace HalvixGames {

namespace {
Engine::Vector3 Uniform(float s) { return Engine::Vector3(s, s, s); }
}  // namespace

// --- records ---

void SphereHairLengthData::Describe(Engine::TypeBuilder<SphereHairLengthData>& t) {
    t.Name(std::string(kTypeName))
        .Field("_hairPart", &SphereHairLengthData::_hairPart)
        .Field("_partIndex", &SphereHairLengthData::_partIndex)
        .Field("_scaleAmount", &SphereHairLengthData::_scaleAmount);
}

// The value is stored as given, without clamping, so callers keep it in 0..100.
void SphereHairPartData::SetDirtBlendKey(float value) {
    _dirtBlendKey = value;
    WriteBlendShape(kDirtShape, value);
}
void SphereHairPartData::SetMessBlendKey(float value) {
    _messBlendKey = value;
    WriteBlendShape(kMessShape, value);
}

void SphereHairPartData::Describe(Engine::TypeBuilder<SphereHairPartData>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseHairPartData>()
        .Field("_sphereHairLengthDataList", &SphereHairPartData::_sphereHairLengthDataList);
}

// --- SphereHairOperationData ---

Engine::Vector3 SphereHairOperationData::HairScale() const {
    // Yields a zero vector when the operation has no step or the step has no object.
    if (_sphereHairLengthData != nullptr)
        if (Engine::GameObject* go = _sphereHairLengthData->HairPart()) return go->transform()->localScale();
    return Engine::Vector3(0, 0, 0);
}

// Moves the object's scale toward the step's table value plus the offset. With a table value of
// 1.5 and an offset of 0.02 it ends at 1.52 on each axis. A missing step or object counts as
// finished, so the operation does not stay queued.
void SphereHairOperationData::UpdateHairLength(float amount) {
    Engine::GameObject* go = _sphereHairLengthData != nullptr ? _sphereHairLengthData->HairPart() : nullptr;
    if (go != nullptr) {
        const Engine::Vector3 target = Uniform(_sphereHairLengthData->ScaleAmount() + _offsetValue);
        Engine::Transform* t = go->transform();
        t->SetLocalScale(Engine::Vector3::MoveTowards(t->localScale(), target, amount));
        if (!(t->localScale() == target)) return;
    }
    // Reached (or nothing to scale): leave the queue. This may end this object's life.
    if (_sphereHairBlender != nullptr) _sphereHairBlender->RemoveHairOperationData(this);
}

// --- SphereHairBlender ---

void SphereHairBlender::CheckHairDirtMessActiveness(const SphereHairOperationData& op) {
    const SphereHairLengthData* step = op.GetSphereHairLengthData();
    if (step == nullptr) return;
    CheckDirtMess(step->PartIndex(), op.OffsetValue());
}

// --- BaseSphereHairController ---

BaseSphereHairController::BaseSphereHairController() = default;
BaseSphereHairController::~BaseSphereHairController() = default;

// Must run before hair data is applied for the first time: SetCurrentHairData changes the scale
// that the table takes as its base.
void BaseSphereHairController::Initialize() {
    BaseHairController::Initialize();
    _sphereHairBlender = std::make_unique<::HalvixGames::SphereHairBlender>(this);
    // The table is taken from the authored scale once; a later run (the runner's hair set-up) would
    // otherwise read a scale that hair data has already changed.
    if (_stepTableReady) return;
    // Only x is read, as the hair is scaled evenly. Step 0 gets the authored scale itself and step
    // 3 gets that plus three times kStepSize.
    const float base = HairScale().x;
    std::vector<SphereHairLengthData>& steps = _sphereHairRendererData.SphereHairLengthDataList();
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i].SetScaleAmount(base + static_cast<float>(i) * kStepSize);
    _stepTableReady = true;
}

void BaseSphereHairController::UpdateFunction() {
    ContinuousHairGrow();
    if (_sphereHairBlender) _sphereHairBlender->Update(Engine::Time::deltaTime() * kBlendRate);
}

Engine::Vector3 BaseSphereHairController::HairScale() const { return transform()->localScale(); }
void BaseSphereHairController::SetHairScale(const Engine::Vector3& value) { transform()->SetLocalScale(value); }

SphereHairLengthData* BaseSphereHairController::Step(int partIndex) {
    return Extensions::GetSphereHairLengthData(_sphereHairRendererData.SphereHairLengthDataList(),
                                               static_cast<float>(partIndex));
}

// The step is held within the table's range before the lookup. A step that is still missing is
// logged and queued as null, which UpdateHairLength removes.
void BaseSphereHairController::QueueStep(int partIndex, float offset) {
    if (!_sphereHairBlender) _sphereHairBlender = std::make_unique<::HalvixGames::SphereHairBlender>(this);
    const int n = std::clamp(partIndex, 0, HairData::kMaxPartIndex);
    SphereHairLengthData* step = Step(n);
    if (step == nullptr) Engine::Debug::LogError("Hair step " + std::to_string(n) + " is missing on " + name());
    _sphereHairBlender->AddHairOperation(std::make_unique<SphereHairOperationData>(step, offset));
}

// Step 5 with blend b stands at the scale of step 4 plus b. On a carrier the record becomes step 4
// with the same b, and the target is the scale of step 3 plus b, exactly one step smaller. With
// blend 0 the target is simply the scale of step 4.
void BaseSphereHairController::ShortenHair() {
    if (_hairData.PartIndex() == 0 && _hairData.BlendValue() == 0.0f) return;
    StepDown();
    // Clearing the blend at step 0 also protects the lookup below: step - 1 is used only with a
    // nonzero blend, so it cannot fall under 0.
    if (_hairData.PartIndex() == 0 || !_isCarrierActive) _hairData.SetBlendValue(0.0f);
    const int step = _hairData.PartIndex();
    // On a carrier the afro keeps its progress: the step below the new step plus the blend.
    QueueStep(_hairData.BlendValue() != 0.0f ? step - 1 : step, _hairData.BlendValue());
}

void BaseSphereHairController::LenghtenHair() {
    // The largest step is already fully grown, so only the leftover progress is cleared and
    // nothing is queued.
    if (_hairData.PartIndex() == HairData::kMaxPartIndex && _hairData.BlendValue() == kStepSize) {
        _hairData.SetBlendValue(0.0f);
        return;
    }
    // With blend 0 the hair rests on its step and must move to the next one. With a nonzero blend
    // it is still below the current step's scale, so that step is already the next target.
    if (_hairData.BlendValue() == 0.0f) StepUp();
    if (_hairData.PartIndex() == HairData::kMaxPartIndex) _hairData.SetBlendValue(0.0f);
    QueueStep(_hairData.PartIndex(), _hairData.BlendValue());
    if (_hairData.BlendValue() != 0.0f && _isCarrierActive) {
        // The step rises only after queuing, because the offset is measured from the step before
        // it. Step 5 with blend b heads for the scale of step 5 plus b, which the record then
        // expresses as step 6 with blend b.
        StepUp();
        return;
    }
    _hairData.SetBlendValue(0.0f);
}

void BaseSphereHairController::CreateMaterialInstance() {
    Effects::SkinnedMeshRenderer* r = _sphereHairRendererData.Renderer();
    Effects::Material* source = r != nullptr ? r->sharedMaterial() : nullptr;
    if (source == nullptr) {
        Engine::Debug::LogError("No hair material to copy on " + name());
        return;
    }
    // ChangeColor tints the shared material, so the copy keeps the tint to this hair. If copying
    // fails, the renderer keeps its present material.
    if (Effects::Material* copy = Effects::Material::CreateCopy(source)) r->SetSharedMaterial(copy);
}

void BaseSphereHairController::PlayShowerParticle() {
    Extensions::PlayParticle(_sphereHairRendererData.ShowerParticle());
}

// Scales toward the current step's table value. Once there, it only steps up and returns, so
// growth toward the next step begins on the following call.
void BaseSphereHairController::ContinuousHairGrow() {
    if (!_isAutoGrowActive || !_isCarrierActive) return;
    const int step = _hairData.PartIndex();
    if (step == HairData::kMaxPartIndex && _hairData.BlendValue() == kStepSize) return;
    SphereHairLengthData* entry = Step(step);
    if (entry == nullptr) return;
    const Engine::Vector3 target = Uniform(entry->ScaleAmount());
    if (HairScale() == target) {
        // The largest step at rest: nothing further to grow toward.
        if (step >= HairData::kMaxPartIndex) return;
        StepUp();
        if (ItemService* service = GetItemService()) service->ChangeSlapGameStateTextColor(_hairData.PartIndex());
        return;
    }
    SetHairScale(Engine::Vector3::MoveTowards(HairScale(), target, Engine::Time::deltaTime() / kGrowDivisor));
    // Starting from the previous step's scale the difference is -kStepSize, so the blend is 0; on
    // arrival the difference is 0 and the blend is kStepSize. A scale 0.02 short of the target
    // gives kStepSize - 0.02.
    const float blend = (HairScale().x - entry->ScaleAmount()) + kStepSize;
    _hairData.SetBlendValue(blend);
    ReportAutoGrowLength(step, blend, blend * 200.0f);
}

// Sets keys and scale at once, without tweens or queue. The record is stored first because the
// lines below read it, and if its step has no table entry the present scale stays.
void BaseSphereHairController::SetCurrentHairData(const ::HalvixGames::HairData& hairData) {
    BaseHairController::SetCurrentHairData(hairData);
    _sphereHairRendererData.SetDirtBlendKey(_hairData.IsDirty() ? 100.0f : 0.0f);
    _sphereHairRendererData.SetMessBlendKey(_hairData.IsMessy() ? 100.0f : 0.0f);
    if (SphereHairLengthData* entry = Step(_hairData.PartIndex())) SetHairScale(Uniform(entry->ScaleAmount()));
}

void BaseSphereHairController::ChangeColor(const ColorData& colorData) {
    BaseHairController::ChangeColor(colorData);
    if (Effects::SkinnedMeshRenderer* r = _sphereHairRendererData.Renderer())
        if (Effects::Material* material = r->sharedMaterial())
            Effects::Tweens::Color(material, colorData.Color(), kColorTweenDuration);
}

// Each key has one tween slot, and starting a new tween ends the one before it. The kill must
// precede the check for an already reached end, or a tween heading the other way would carry on.
void BaseSphereHairController::TweenKey(Key key, float end) {
    Tweening::Tween& running = _keyTweens[static_cast<int>(key)];
    running.Kill();
    auto read = [this, key]() -> float {
        return key == Key::Dirt ? _sphereHairRendererData.DirtBlendKey() : _sphereHairRendererData.MessBlendKey();
    };
    auto write = [this, key](float value) {
        if (key == Key::Dirt)
            _sphereHairRendererData.SetDirtBlendKey(value);
        else
            _sphereHairRendererData.SetMessBlendKey(value);
    };
    if (read() == end) return;
    running = Tweening::To(read, write, end, kKeyTweenDuration).SetEase(Tweening::Ease::Linear).SetTarget(this);
}

// The record is marked at once while the visible key takes the tween's duration to reach 100, so
// the two differ for a while. The mess, soap and comb methods follow the same pattern.
void BaseSphereHairController::ManageDirt() {
    TweenKey(Key::Dirt, 100.0f);
    BaseHairController::ManageDirt();
}
void BaseSphereHairController::ManageMess() {
    TweenKey(Key::Mess, 100.0f);
    BaseHairController::ManageMess();
}
void BaseSphereHairController::ManageSoap() {
    TweenKey(Key::Dirt, 0.0f);
    BaseHairController::ManageSoap();
}
void BaseSphereHairController::ManageComb() {
    TweenKey(Key::Mess, 0.0f);
    BaseHairController::ManageComb();
}

void BaseSphereHairController::Describe(Engine::TypeBuilder<BaseSphereHairController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseHairController>()
        .Field("_sphereHairRendererData", &BaseSphereHairController::_sphereHairRendererData);
}

// --- AfroHairController ---

void AfroHairController::Initialize() {
    BaseSphereHairController::Initialize();
    // Points each step at this controller's own object, so queued operations scale the same
    // transform that HairScale reads and ContinuousHairGrow moves.
    for (SphereHairLengthData& step : GetSphereHairPartData().SphereHairLengthDataList()) step.SetHairPart(gameObject());
}

void AfroHairController::Describe(Engine::TypeBuilder<AfroHairController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseSphereHairController>();
}

}  // namespace HalvixGames
