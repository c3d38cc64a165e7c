/*
 * Drives hair built from a row of mesh parts, where the record's step is the last grown part and
 * its blend value tells how far that part is still drawn in. Length keys run backwards: 0 is full
 * length, 100 is fully drawn in. ShortenHair and LenghtenHair change the record at once and queue
 * operations that HairBlender advances from UpdateFunction, while ContinuousHairGrow moves the
 * last part's key directly. Dirt, mess and tip keys move by tweens instead. BraidHairController
 * adds a tip that follows the last part.
 */
#include "runner/hair/LineHair.h"

#include <algorithm>
#include <string>

#include "effects/material.h"
#include "effects/tweens.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "runner/Extensions.h"
#include "runner/ItemService.h"

namespace HalvixGames {

namespace {
constexpr float Clamp100(float value) { return value < 0.0f ? 0.0f : (value > 100.0f ? 100.0f : value); }
constexpr int kMaxStep = HairData::kMaxPartIndex;
// Loop bound over part numbers: a copied record may hold a step outside 0..14.
int LastPartUpTo(int step) { return std::min(step, kMaxStep); }
}  // namespace

// --- LineHairPartData ---

void LineHairPartData::SetHairBlendKey(float value) {
    // The clamped value is what gets stored, so reading the key back can differ from what was
    // passed in: 130 is kept as 100 and -5 as 0.
    _hairBlendKey = Clamp100(value);
    WriteBlendShape(kLengthShape, _hairBlendKey);
}
void LineHairPartData::SetDirtBlendKey(float value) {
    _dirtBlendKey = Clamp100(value);
    WriteBlendShape(kDirtShape, _dirtBlendKey);
}
void LineHairPartData::SetMessBlendKey(float value) {
    _messBlendKey = Clamp100(value);
    WriteBlendShape(kMessShape, _messBlendKey);
}
void LineHairPartData::SetTipBlendKey(float value) {
    _tipBlendKey = Clamp100(value);
    WriteBlendShape(kTipShape, _tipBlendKey);
}

void LineHairPartData::Describe(Engine::TypeBuilder<LineHairPartData>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseHairPartData>()
        .Field("_tipBlendKey", &LineHairPartData::_tipBlendKey)
        .Field("_hairBlendKey", &LineHairPartData::_hairBlendKey)
        .Field("_partIndex", &LineHairPartData::_partIndex)
        .Field("_hairPart", &LineHairPartData::_hairPart);
}

// --- HairOperationData ---

void HairOperationData::UpdateHairLength(float amount) {
    // A null part counts as already finished, so an operation queued for a missing part removes
    // itself on its first update instead of staying in the queue.
    if (_lineHairPartData != nullptr) {
        _lineHairPartData->SetHairBlendKey(
            Engine::Mathf::MoveTowards(_lineHairPartData->HairBlendKey(), _targetValue, amount));
        // The exact comparison relies on MoveTowards landing on the target rather than stepping
        // past it. The target must lie in 0..100, because the stored key is clamped and could
        // never equal a value outside that range.
        if (_lineHairPartData->HairBlendKey() != _targetValue) return;
    }
    // Reached (or nothing to move): leave the queue. This may end this object's life.
    if (_hairBlender != nullptr) _hairBlender->RemoveHairOperationData(this);
}

// --- HairBlender ---

void HairBlender::OnAdded(const HairOperationData& op) {
    // The part is shown before its length moves, so growth is visible from the first update.
    // Hiding waits for OnRemoved, which lets a shrinking part be seen until it is fully drawn in.
    ActivateHair(op);
    CheckHairDirtMessActiveness(op);
}

void HairBlender::OnRemoved(const HairOperationData& op) {
    DeactivateHair(op);
    CheckHairDirtMessActiveness(op);
}

void HairBlender::ActivateHair(const HairOperationData& op) {
    const LineHairPartData* part = op.GetLineHairPartData();
    // Part 0 is the root of the hair and is never switched on or off by the blender.
    if (part == nullptr || part->PartIndex() == 0) return;
    if (Engine::GameObject* go = part->HairPart()) go->SetActive(true);
}

void HairBlender::DeactivateHair(const HairOperationData& op) {
    const LineHairPartData* part = op.GetLineHairPartData();
    // Only a part sent to 100 is hidden. One that stops at a partial target such as 30 is still
    // showing hair and must stay active.
    if (part == nullptr || part->PartIndex() == 0 || op.TargetValue() != 100.0f) return;
    if (Engine::GameObject* go = part->HairPart()) go->SetActive(false);
}

void HairBlender::CheckHairDirtMessActiveness(const HairOperationData& op) {
    const LineHairPartData* part = op.GetLineHairPartData();
    if (part == nullptr) return;
    CheckDirtMess(part->PartIndex(), op.TargetValue());
}

// --- BaseLineHairController ---

BaseLineHairController::BaseLineHairController() = default;
BaseLineHairController::~BaseLineHairController() = default;

// Assigning a new blender destroys the previous one, so calling this again drops the blender that
// earlier operations were queued on.
void BaseLineHairController::Initialize() {
    BaseHairController::Initialize();
    _hairBlender = std::make_unique<HairBlender>(this);
}

// Growth runs before the blender in the same frame, so an operation queued on the last part has
// the final word on its key.
void BaseLineHairController::UpdateFunction() {
    ContinuousHairGrow();
    if (_hairBlender) _hairBlender->Update(Engine::Time::deltaTime() * kBlendRate);
}

LineHairPartData* BaseLineHairController::Part(int partIndex) {
    return Extensions::GetLineHairPartData(_hairPartDataList, partIndex);
}

// The blender is created on demand, so hair can be shortened or lengthened before Initialize has
// run. A missing part is logged but still queued, since UpdateHairLength copes with null.
void BaseLineHairController::QueuePart(int partIndex, float target) {
    if (!_hairBlender) _hairBlender = std::make_unique<HairBlender>(this);
    LineHairPartData* part = Part(partIndex);
    if (part == nullptr)
        Engine::Debug::LogError("Hair part " + std::to_string(partIndex) + " is missing on " + name());
    _hairBlender->AddHairOperation(std::make_unique<HairOperationData>(part, target));
}

void BaseLineHairController::TweenKey(int partIndex, Key key, float end) {
    LineHairPartData* part = Part(partIndex);
    if (part == nullptr) return;
    // The tween reaches its part by list position through this controller, so it never outlives either.
    const std::size_t position = static_cast<std::size_t>(part - _hairPartDataList.data());
    // At most one tween may drive a given key of a part. The old one is killed before the check
    // for an already reached end: if dirt is still at 0 when a tween to 100 is cancelled by soap,
    // returning early without the kill would let the old tween raise the dirt anyway.
    auto it = std::find_if(_keyTweens.begin(), _keyTweens.end(),
                           [part, key](const KeyTween& k) { return k.part == part && k.key == key; });
    if (it != _keyTweens.end()) {
        it->tween.Kill();
        _keyTweens.erase(it);
    }
    auto read = [this, position, key]() -> float {
        // If the list has become shorter since the tween began, reading gives 0 and writing does
        // nothing, rather than touching a part beyond the end.
        if (position >= _hairPartDataList.size()) return 0.0f;
        const LineHairPartData& p = _hairPartDataList[position];
        return key == Key::Dirt ? p.DirtBlendKey() : key == Key::Mess ? p.MessBlendKey() : p.TipBlendKey();
    };
    auto write = [this, position, key](float value) {
        if (position >= _hairPartDataList.size()) return;
        LineHairPartData& p = _hairPartDataList[position];
        if (key == Key::Dirt)
            p.SetDirtBlendKey(value);
        else if (key == Key::Mess)
            p.SetMessBlendKey(value);
        else
            p.SetTipBlendKey(value);
    };
    if (read() == end) return;
    Tweening::Tween tween =
        Tweening::To(read, write, end, kKeyTweenDuration).SetEase(Tweening::Ease::Linear).SetTarget(this);
    // Drop finished entries so the list stays short.
    std::erase_if(_keyTweens, [](const KeyTween& k) { return !k.tween.IsActive(); });
    _keyTweens.push_back({part, key, tween});
}

namespace {
// The key's starting point is what the mesh shows now (a mesh without the shape keeps the stored key).
void KeyFromMesh(LineHairPartData& part, int shape, void (LineHairPartData::*set)(float)) {
    if (Effects::SkinnedMeshRenderer* r = part.Renderer())
        if (shape < r->blendShapeCount()) (part.*set)(r->GetBlendShapeWeight(shape));
}
}  // namespace

// The stored key is first synchronised with the mesh, so the tween starts from the weight on
// screen and does not jump. The other three dirt and mess methods work the same way.
void BaseLineHairController::ActivateDirt(int partIndex) {
    LineHairPartData* part = Part(partIndex);
    if (part == nullptr) return;
    KeyFromMesh(*part, LineHairPartData::kDirtShape, &LineHairPartData::SetDirtBlendKey);
    TweenKey(partIndex, Key::Dirt, 100.0f);
}

void BaseLineHairController::ActivateMess(int partIndex) {
    LineHairPartData* part = Part(partIndex);
    if (part == nullptr) return;
    KeyFromMesh(*part, LineHairPartData::kMessShape, &LineHairPartData::SetMessBlendKey);
    TweenKey(partIndex, Key::Mess, 100.0f);
}

void BaseLineHairController::DeactivateDirt(int partIndex) {
    LineHairPartData* part = Part(partIndex);
    if (part == nullptr) return;
    KeyFromMesh(*part, LineHairPartData::kDirtShape, &LineHairPartData::SetDirtBlendKey);
    TweenKey(partIndex, Key::Dirt, 0.0f);
}

void BaseLineHairController::DeactivateMess(int partIndex) {
    LineHairPartData* part = Part(partIndex);
    if (part == nullptr) return;
    KeyFromMesh(*part, LineHairPartData::kMessShape, &LineHairPartData::SetMessBlendKey);
    TweenKey(partIndex, Key::Mess, 0.0f);
}

// Step 5 with blend 30 on a carrier: part 5 is drawn in to 100, the step becomes 4 and part 4
// moves to 30, so the hair loses one part but keeps its progress. Off a carrier, blend 30 leaves
// part 4 whole, while blend 70 also draws part 4 in and ends at step 3. The blend is then 0 in
// both cases.
void BaseLineHairController::ShortenHair() {
    if (_hairData.PartIndex() <= 0) return;
    const float b = _hairData.BlendValue();
    float t = 100.0f;
    if (b != 0.0f && b != 100.0f) {
        // The partly grown last part is drawn in.
        QueuePart(_hairData.PartIndex(), 100.0f);
        StepDown();
        t = b;
    }
    if (t != 0.0f && !_isCarrierActive) {
        // Off a carrier a part counts as whole when at least half grown, as nothing when less.
        t = t > 50.0f ? 100.0f : 0.0f;
        _hairData.SetBlendValue(0.0f);
    }
    // The root never shrinks. Forcing the target to 0 also keeps the last line from stepping down
    // again.
    if (_hairData.PartIndex() == 0) t = 0.0f;
    QueuePart(_hairData.PartIndex(), t);
    if (t == 100.0f) StepDown();
}

// Step 5 with blend 30 on a carrier: part 5 completes, the step becomes 6 and part 6 grows from
// 100 to 30. Off a carrier, blend 30 makes part 6 grow to full length, while blend 70 only
// completes part 5 and the step stays at 5.
void BaseLineHairController::LenghtenHair() {
    if (_hairData.PartIndex() >= kMaxStep) return;
    const float b = _hairData.BlendValue();
    float t = 0.0f;
    if (b != 0.0f && b != 100.0f) {
        // The partly grown last part completes.
        QueuePart(_hairData.PartIndex(), 0.0f);
        t = b;
        if (!_isCarrierActive) {
            t = b > 50.0f ? 100.0f : 0.0f;
            _hairData.SetBlendValue(0.0f);
        }
        // A last part that was less than half grown did not count as length, so completing it is
        // the whole gain and no new part is added.
        if (t == 100.0f) return;
    }
    StepUp();
    // The new part must start fully drawn in. SetCurrentHairData leaves hidden parts at key 0, so
    // without this the part would appear at full length at once instead of growing.
    if (LineHairPartData* added = Part(_hairData.PartIndex())) added->SetHairBlendKey(100.0f);
    QueuePart(_hairData.PartIndex(), t);
}

// The copy is made once from the first part and given to each part that has a renderer.
// ChangeColor tints shared materials, so without a copy of its own this hair would also recolour
// whatever else draws with the source.
void BaseLineHairController::CreateMaterialInstance() {
    Effects::Material* source = nullptr;
    if (!_hairPartDataList.empty())
        if (Effects::SkinnedMeshRenderer* r = _hairPartDataList.front().Renderer()) source = r->sharedMaterial();
    if (source == nullptr) {
        Engine::Debug::LogError("No hair material to copy on " + name());
        return;
    }
    Effects::Material* copy = Effects::Material::CreateCopy(source);
    if (copy == nullptr) return;
    for (LineHairPartData& part : _hairPartDataList)
        if (Effects::SkinnedMeshRenderer* r = part.Renderer()) r->SetSharedMaterial(copy);
}

void BaseLineHairController::PlaySoapParticle() {
    const int step = _hairData.PartIndex();
    // The step is raised to at least 0 before the cast, because a negative int turned into size_t
    // becomes huge and min would then select the whole list. Step 3 covers positions 0 to 2.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(step, 0)), _hairPartDataList.size());
    for (std::size_t i = 0; i < count; ++i) Extensions::PlayParticle(_hairPartDataList[i].ShowerParticle());
}

void BaseLineHairController::PlayShowerParticle() { PlaySoapParticle(); }

// Moves the last part's key from 100 down to 0. On reaching 0, a later call steps up: finishing
// part 4 gives step 5 with blend 100, and part 5 starts to grow on the call after that.
void BaseLineHairController::ContinuousHairGrow() {
    if (!_isAutoGrowActive || !_isCarrierActive) return;
    const int step = _hairData.PartIndex();
    if (step == kMaxStep && _hairData.BlendValue() == 0.0f) return;
    LineHairPartData* part = Part(step);
    if (part == nullptr) return;
    if (part->HairBlendKey() == 0.0f) {
        // The part has finished growing: it takes on the hair's dirt and mess, and the next part starts.
        if (_hairData.IsDirty()) ActivateDirt(step);
        if (_hairData.IsMessy()) ActivateMess(step);
        if (step >= kMaxStep) {
            // The longest hair is complete; starting "the next part" would redraw the last one.
            _hairData.SetBlendValue(0.0f);
            return;
        }
        StepUp();
        _hairData.SetBlendValue(100.0f);
        if (LineHairPartData* next = Part(_hairData.PartIndex())) {
            // The key goes to 100 before the object is shown, so the new part does not flash at
            // full length.
            next->SetHairBlendKey(100.0f);
            if (Engine::GameObject* go = next->HairPart()) go->SetActive(true);
        }
        if (ItemService* service = GetItemService()) service->ChangeSlapGameStateTextColor(_hairData.PartIndex());
        return;
    }
    part->SetHairBlendKey(Engine::Mathf::MoveTowards(part->HairBlendKey(), 0.0f, Engine::Time::deltaTime() * kGrowRate));
    const float blend = part->HairBlendKey();
    _hairData.SetBlendValue(blend);
    // The reported amount turns the backwards key into progress from 0 to 10: blend 100 gives 0,
    // blend 30 gives 7 and blend 0 gives 10.
    ReportAutoGrowLength(step, blend, 10.0f - blend / 10.0f);
}

// Applies a record at once, without queue or tweens. The base call comes first because everything
// below reads the stored copy. Parts below the step are full length and the part at the step takes
// the blend value; with a step above kMaxStep no part matches it, so they all stay at full length.
void BaseLineHairController::SetCurrentHairData(const ::HalvixGames::HairData& hairData) {
    BaseHairController::SetCurrentHairData(hairData);
    const ::HalvixGames::HairData& data = _hairData;
    const int step = data.PartIndex();
    const bool braid = data.HairType() == HairType::Braid;
    for (int n = 0; n <= LastPartUpTo(step); ++n) {
        LineHairPartData* part = Part(n);
        if (part == nullptr) continue;
        if (Engine::GameObject* go = part->HairPart()) go->SetActive(true);
        part->SetHairBlendKey(0.0f);
        part->SetMessBlendKey(data.IsMessy() ? 100.0f : 0.0f);
        part->SetDirtBlendKey(data.IsDirty() ? 100.0f : 0.0f);
        // A braid shows its tip only on a last part that is fully grown; while that part is still
        // growing, its tip key stays at 0.
        if (braid) part->SetTipBlendKey(n == step && data.BlendValue() == 0.0f ? 100.0f : 0.0f);
        if (n == step) part->SetHairBlendKey(data.BlendValue());
    }
    const int count = static_cast<int>(std::min<std::size_t>(_hairPartDataList.size(), 1000));
    for (int n = count - 1; n > step; --n) {
        LineHairPartData* part = Part(n);
        if (part == nullptr) continue;
        if (Engine::GameObject* go = part->HairPart()) go->SetActive(false);
        part->SetHairBlendKey(0.0f);
        part->SetMessBlendKey(0.0f);
        part->SetDirtBlendKey(0.0f);
    }
}

void BaseLineHairController::ChangeColor(const ColorData& colorData) {
    BaseHairController::ChangeColor(colorData);
    for (LineHairPartData& part : _hairPartDataList)
        if (Effects::SkinnedMeshRenderer* r = part.Renderer())
            if (Effects::Material* material = r->sharedMaterial())
                Effects::Tweens::Color(material, colorData.Color(), kColorTweenDuration);
}

// The record changes immediately, while the visible keys follow over the tween's duration. Only
// parts up to the current step are tweened; parts grown later pick the state up from the record in
// ContinuousHairGrow.
void BaseLineHairController::ManageDirt() {
    BaseHairController::ManageDirt();
    for (int n = 0; n <= LastPartUpTo(_hairData.PartIndex()); ++n) ActivateDirt(n);
}
void BaseLineHairController::ManageMess() {
    BaseHairController::ManageMess();
    for (int n = 0; n <= LastPartUpTo(_hairData.PartIndex()); ++n) ActivateMess(n);
}
void BaseLineHairController::ManageSoap() {
    BaseHairController::ManageSoap();
    for (int n = 0; n <= LastPartUpTo(_hairData.PartIndex()); ++n) DeactivateDirt(n);
}
void BaseLineHairController::ManageComb() {
    BaseHairController::ManageComb();
    for (int n = 0; n <= LastPartUpTo(_hairData.PartIndex()); ++n) DeactivateMess(n);
}

void BaseLineHairController::Describe(Engine::TypeBuilder<BaseLineHairController>& t) {
    t.Name(std::string(kTypeName))
        .Base<BaseHairController>()
        .Field("_hairPartDataList", &BaseLineHairController::_hairPartDataList);
}

// --- kinds ---

void PorchHairController::Describe(Engine::TypeBuilder<PorchHairController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseLineHairController>();
}
void PonyTailHairController::Describe(Engine::TypeBuilder<PonyTailHairController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseLineHairController>();
}
void AfroBraidHairController::Describe(Engine::TypeBuilder<AfroBraidHairController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseLineHairController>();
}

// The current last part is about to gain a successor, so its tip is faded out.
void BraidHairController::OnAutoHairGrowActivated() { TweenKey(_hairData.PartIndex(), Key::Tip, 0.0f); }

// The base call must come first, since the tip belongs to the step it leaves behind. Going from
// step 5 to 4 raises the tip of part 4 to 100 and lowers that of part 5 to 0.
void BraidHairController::ShortenHair() {
    BaseLineHairController::ShortenHair();
    if (!_isAutoGrowActive && _hairData.BlendValue() == 0.0f) {
        const int step = _hairData.PartIndex();
        TweenKey(step, Key::Tip, 100.0f);
        if (step < kMaxStep) TweenKey(step + 1, Key::Tip, 0.0f);
    }
}

// Mirrors ShortenHair: after going from step 5 to 6, part 6 gets the tip and part 5 loses it. The
// step > 0 test avoids asking for a part before the root.
void BraidHairController::LenghtenHair() {
    BaseLineHairController::LenghtenHair();
    if (!_isAutoGrowActive && _hairData.BlendValue() == 0.0f) {
        const int step = _hairData.PartIndex();
        TweenKey(step, Key::Tip, 100.0f);
        if (step > 0) TweenKey(step - 1, Key::Tip, 0.0f);
    }
}

// Completes the last part and its tip at once. The record's blend value is not changed here.
void BraidHairController::OnLevelFinished() {
    if (LineHairPartData* part = Part(_hairData.PartIndex())) {
        part->SetHairBlendKey(0.0f);
        part->SetTipBlendKey(100.0f);
    }
}

void BraidHairController::Describe(Engine::TypeBuilder<BraidHairController>& t) {
    t.Name(std::string(kTypeName)).Base<BaseLineHairController>();
}

}  // namespace HalvixGames
