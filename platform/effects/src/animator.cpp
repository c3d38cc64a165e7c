/*
 * Keeps an animator's parameters, layer weights and last played state names in memory, and logs
 * calls so that they can be counted afterwards. A parameter is addressed by an int id hashed from
 * its name; the string overloads hash and then do the same work as the id overloads. Parameter
 * setters go through Writable, which finds, creates or refuses the parameter, and then Record,
 * which logs refused calls as well. Getters go through Readable, which creates nothing. The
 * authored list decides how strict this is: while it is empty a write to an unknown id adds a
 * parameter, otherwise the write is refused.
 */
#include "effects/animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/text.h"
#include "state.h"
#include "util.h"

namespace Effects {

namespace {
// Process-wide table from id to name, filled by StringToHash, so that a call made with a bare id
// can still be logged under a readable name. It has no lock.
std::unordered_map<int, std::string>& HashedNames() {
    static auto* names = new std::unordered_map<int, std::string>();  // never destroyed: static teardown
    return *names;
}

// Gives an empty string for an id that StringToHash has not stored.
std::string NameOfId(int id) {
    const auto& names = HashedNames();
    const auto it = names.find(id);
    return it == names.end() ? std::string() : it->second;
}

std::string_view TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Int: return "Int";
        case AnimatorParameterType::Bool: return "Bool";
        case AnimatorParameterType::Trigger: return "Trigger";
    }
    // Reached when the value matches no case, for instance an integer cast to the enum.
    return "Unknown";
}

// Names the parameter in a warning: id 7 with the name Run gives "Run" in quotes, and id 7 without
// a name gives: with id 7.
std::string Quoted(int id, std::string_view name) {
    if (!name.empty()) return "\"" + std::string(name) + "\"";
    return "with id " + Engine::ToText(id);
}
}  // namespace

void DescribeEnum(Engine::EnumBuilder<AnimatorParameterType>& e) {
    e.Name("Effects.AnimatorParameterType")
        .Value("Float", AnimatorParameterType::Float)
        .Value("Int", AnimatorParameterType::Int)
        .Value("Bool", AnimatorParameterType::Bool)
        .Value("Trigger", AnimatorParameterType::Trigger);
}

// The fields are exposed raw, without checks; SetAuthoredParameters and ResetParams deal with
// empty names, duplicates and non-finite defaults.
void AnimatorParameter::Describe(Engine::TypeBuilder<AnimatorParameter>& t) {
    t.Name("Effects.AnimatorParameter")
        .Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("defaultFloat", &AnimatorParameter::defaultFloat)
        .Field("defaultInt", &AnimatorParameter::defaultInt)
        .Field("defaultBool", &AnimatorParameter::defaultBool);
}

// 32-bit FNV-1a over the bytes of the name, so the same name gives the same id in every run. An
// empty name gives the start value, which as an int is -2128831035. Two names that hash alike
// would share one parameter.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (const char ch : name) {
        // The cast to an unsigned byte keeps characters above 127 from being sign-extended, which
        // would make the id depend on whether char is signed.
        h ^= static_cast<std::uint8_t>(ch);
        h *= 16777619u;
    }
    const int id = static_cast<int>(h);  // modular conversion (C++20)
    auto& names = HashedNames();
    // emplace keeps an existing entry, so the first name stored for an id stays. Once the table is
    // full, ids are still computed correctly but new ones have no readable name.
    if (names.size() < 65536) names.emplace(id, std::string(name));  // bounded: names only help log lines
    return id;
}

// One layer at full weight with no state. The three vectors must keep the same length, because a
// layer index checked against the layer count is used on the other two.
Animator::Animator() : layers_{"Base Layer"}, layerWeights_{1.0f}, states_{""} {}

void Animator::Warn(const std::string& text) const { detail::WarnOn(*this, text); }

// The pointer goes into params_, so adding a parameter or calling ResetParams invalidates it; use
// it at once and don't store it.
Animator::Param* Animator::FindParam(int id) {
    for (Param& p : params_)
        if (p.id == id) return &p;
    return nullptr;
}

const Animator::Param* Animator::FindParam(int id) const {
    for (const Param& p : params_)
        if (p.id == id) return &p;
    return nullptr;
}

// Returns the parameter to write to, or null when the write must be dropped; a refusal warns here,
// so callers just test the pointer. The type must match exactly: SetBool on a Trigger is refused,
// although GetBool can read one.
Animator::Param* Animator::Writable(int id, std::string_view name, AnimatorParameterType type, const char* method) {
    if (Param* p = FindParam(id)) {
        if (p->type == type) return p;
        Warn(std::string(method) + ": parameter \"" + p->name + "\" is a " + std::string(TypeName(p->type)) +
             ", not a " + std::string(TypeName(type)) + "; ignored.");
        return nullptr;
    }
    // With an authored list the set of parameters is fixed, so an unknown id is treated as a
    // mistake.
    if (!authored_.empty()) {
        Warn(std::string(method) + ": parameter " + Quoted(id, name) + " does not exist; ignored.");
        return nullptr;
    }
    // The first write fixes the type: after SetFloat on "Speed" creates it, SetInteger on "Speed"
    // warns and is ignored. When only an id was given the name comes from the hash table and may
    // be empty.
    Param p{id, std::string(name.empty() ? NameOfId(id) : std::string(name)), type};
    params_.push_back(std::move(p));
    return &params_.back();
}

// Null makes the getter return false or zero. A missing parameter warns only when there is an
// authored list; without one, reading before the first write is normal and stays silent.
const Animator::Param* Animator::Readable(int id, std::string_view name, bool boolOrTrigger,
                                          AnimatorParameterType type, const char* method) const {
    const Param* p = FindParam(id);
    if (!p) {
        if (!authored_.empty()) Warn(std::string(method) + ": parameter " + Quoted(id, name) + " does not exist.");
        return nullptr;
    }
    // With boolOrTrigger set, the type argument is not looked at.
    const bool ok = boolOrTrigger ? (p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger)
                                  : p->type == type;
    if (!ok) {
        Warn(std::string(method) + ": parameter \"" + p->name + "\" is a " + std::string(TypeName(p->type)) + ".");
        return nullptr;
    }
    return p;
}

// Settles the name in order: the one passed in, the parameter's own, then the hash table.
// CountCalls matches by name, so SetTrigger with the id of "Jump" is counted together with
// SetTrigger("Jump").
void Animator::Record(AnimatorCallKind kind, int id, std::string_view name, double value, bool accepted, int layer) {
    AnimatorCall c;
    c.kind = kind;
    c.id = id;
    if (!name.empty()) {
        c.name = std::string(name);
    } else if (const Param* p = FindParam(id)) {
        c.name = p->name;
    } else {
        c.name = NameOfId(id);
    }
    c.layer = layer;
    c.value = value;
    c.frame = detail::Frame();
    c.accepted = accepted;
    detail::AppendBounded(calls_, std::move(c));
}

// --- setters ---

void Animator::SetTrigger(std::string_view name) {
    // Hashed once and used for both the lookup and the log entry.
    const int id = StringToHash(name);
    Param* p = Writable(id, name, AnimatorParameterType::Trigger, "SetTrigger");
    if (p) p->b = true;
    Record(AnimatorCallKind::SetTrigger, id, name, 1.0, p != nullptr);
}
void Animator::SetTrigger(int id) {
    // The empty name tells Writable and Record to work out the name from the id.
    Param* p = Writable(id, {}, AnimatorParameterType::Trigger, "SetTrigger");
    if (p) p->b = true;
    Record(AnimatorCallKind::SetTrigger, id, {}, 1.0, p != nullptr);
}
// Like the other setters, this creates a missing parameter when nothing is authored, so resetting
// an unknown trigger leaves it present and unset.
void Animator::ResetTrigger(std::string_view name) {
    const int id = StringToHash(name);
    Param* p = Writable(id, name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (p) p->b = false;
    Record(AnimatorCallKind::ResetTrigger, id, name, 0.0, p != nullptr);
}
void Animator::ResetTrigger(int id) {
    Param* p = Writable(id, {}, AnimatorParameterType::Trigger, "ResetTrigger");
    if (p) p->b = false;
    Record(AnimatorCallKind::ResetTrigger, id, {}, 0.0, p != nullptr);
}
void Animator::SetBool(std::string_view name, bool value) {
    const int id = StringToHash(name);
    Param* p = Writable(id, name, AnimatorParameterType::Bool, "SetBool");
    if (p) p->b = value;
    Record(AnimatorCallKind::SetBool, id, name, value ? 1.0 : 0.0, p != nullptr);
}
void Animator::SetBool(int id, bool value) {
    Param* p = Writable(id, {}, AnimatorParameterType::Bool, "SetBool");
    if (p) p->b = value;
    Record(AnimatorCallKind::SetBool, id, {}, value ? 1.0 : 0.0, p != nullptr);
}
void Animator::SetFloat(std::string_view name, float value) {
    const int id = StringToHash(name);
    Param* p = nullptr;
    // The check comes before Writable, so a NaN or infinity cannot create a parameter. The call is
    // still logged, with the raw value and as not accepted.
    if (!std::isfinite(value))
        Warn("SetFloat: value " + Engine::ToText(value) + " for \"" + std::string(name) + "\" is not finite; ignored.");
    else
        p = Writable(id, name, AnimatorParameterType::Float, "SetFloat");
    if (p) p->f = value;
    Record(AnimatorCallKind::SetFloat, id, name, value, p != nullptr);
}
void Animator::SetFloat(int id, float value) {
    Param* p = nullptr;
    // The name is looked up just for the message; an id without a known name is shown as a number.
    if (!std::isfinite(value))
        Warn("SetFloat: value " + Engine::ToText(value) + " for parameter " + Quoted(id, NameOfId(id)) +
             " is not finite; ignored.");
    else
        p = Writable(id, {}, AnimatorParameterType::Float, "SetFloat");
    if (p) p->f = value;
    Record(AnimatorCallKind::SetFloat, id, {}, value, p != nullptr);
}
void Animator::SetInteger(std::string_view name, int value) {
    const int id = StringToHash(name);
    Param* p = Writable(id, name, AnimatorParameterType::Int, "SetInteger");
    if (p) p->i = value;
    Record(AnimatorCallKind::SetInteger, id, name, value, p != nullptr);
}
void Animator::SetInteger(int id, int value) {
    Param* p = Writable(id, {}, AnimatorParameterType::Int, "SetInteger");
    if (p) p->i = value;
    Record(AnimatorCallKind::SetInteger, id, {}, value, p != nullptr);
}

// --- getters ---

bool Animator::GetBool(std::string_view name) const {
    // Reads a Bool or a Trigger; reading does not reset a trigger.
    const Param* p = Readable(StringToHash(name), name, true, AnimatorParameterType::Bool, "GetBool");
    return p ? p->b : false;
}
bool Animator::GetBool(int id) const {
    const Param* p = Readable(id, {}, true, AnimatorParameterType::Bool, "GetBool");
    return p ? p->b : false;
}
float Animator::GetFloat(std::string_view name) const {
    // The type must be Float: an Int parameter is not converted but warns and reads 0.
    const Param* p = Readable(StringToHash(name), name, false, AnimatorParameterType::Float, "GetFloat");
    return p ? p->f : 0.0f;
}
float Animator::GetFloat(int id) const {
    const Param* p = Readable(id, {}, false, AnimatorParameterType::Float, "GetFloat");
    return p ? p->f : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    const Param* p = Readable(StringToHash(name), name, false, AnimatorParameterType::Int, "GetInteger");
    return p ? p->i : 0;
}
int Animator::GetInteger(int id) const {
    const Param* p = Readable(id, {}, false, AnimatorParameterType::Int, "GetInteger");
    return p ? p->i : 0;
}

// Ignores the type, and is also true for a parameter that was created by a write.
bool Animator::HasParameter(std::string_view name) const { return FindParam(StringToHash(name)) != nullptr; }

// A snapshot of the live values, carried in the default fields: a trigger that is set now shows as
// defaultBool true.
std::vector<AnimatorParameter> Animator::parameters() const {
    std::vector<AnimatorParameter> out;
    out.reserve(params_.size());
    for (const Param& p : params_) out.push_back({p.name, p.type, p.f, p.i, p.b});
    return out;
}

// Replaces the list and drops the live values, including parameters created by earlier writes. An
// empty list brings back creation on first write.
void Animator::SetAuthoredParameters(std::vector<AnimatorParameter> list) {
    // Of parameters sharing a name the first is kept.
    std::vector<AnimatorParameter> unique;
    for (AnimatorParameter& p : list) {
        if (p.name.empty()) {
            Warn("an authored parameter without a name is ignored.");
            continue;
        }
        // Compares with the entries kept so far, and must run before the move below, which empties
        // p.
        const bool dup = std::any_of(unique.begin(), unique.end(),
                                     [&p](const AnimatorParameter& q) { return q.name == p.name; });
        if (dup) {
            Warn("parameter \"" + p.name + "\" is listed twice; the first is kept.");
            continue;
        }
        unique.push_back(std::move(p));
    }
    authored_ = std::move(unique);
    ResetParams();
}

// Rebuilds the live parameters from the authored list; with an empty list none remain.
void Animator::ResetParams() {
    params_.clear();
    for (const AnimatorParameter& a : authored_) {
        Param p{StringToHash(a.name), a.name, a.type};
        p.f = std::isfinite(a.defaultFloat) ? a.defaultFloat : 0.0f;
        p.i = a.defaultInt;
        // A trigger starts unset whatever its authored default says.
        p.b = a.type == AnimatorParameterType::Trigger ? false : a.defaultBool;
        params_.push_back(std::move(p));
    }
}

// Restores parameter defaults and clears the state names. Layers, their weights, the speed and the
// call log are kept, and the log gains this call.
void Animator::Rebind() {
    ResetParams();
    std::fill(states_.begin(), states_.end(), std::string());
    Record(AnimatorCallKind::Rebind, 0, "", 0.0, true);
}

// --- layers and states ---

void Animator::SetLayers(std::vector<std::string> names) {
    // At least one layer must exist, since the weight of layer 0 is written below.
    if (names.empty()) names.emplace_back("Base Layer");
    layers_ = std::move(names);
    // Old weights and states are dropped, even for a layer whose name stays. Layers "Base" and
    // "Arms" start with weights 1 and 0.
    layerWeights_.assign(layers_.size(), 0.0f);
    layerWeights_[0] = 1.0f;
    states_.assign(layers_.size(), std::string());
}

// The first match wins when names repeat; -1 means not found.
int Animator::GetLayerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<int>(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) {
        Warn("GetLayerWeight: layer " + Engine::ToText(layer) + " does not exist; reads 0.");
        return 0.0f;
    }
    return layerWeights_[static_cast<std::size_t>(layer)];
}

// The weight is not clamped, so 2 or -1 is stored as given.
void Animator::SetLayerWeight(int layer, float weight) {
    bool ok = true;
    if (layer < 0 || layer >= layerCount()) {
        Warn("SetLayerWeight: layer " + Engine::ToText(layer) + " does not exist; ignored.");
        ok = false;
    } else if (!std::isfinite(weight)) {
        Warn("SetLayerWeight: weight " + Engine::ToText(weight) + " is not finite; ignored.");
        ok = false;
    }
    if (ok) layerWeights_[static_cast<std::size_t>(layer)] = weight;
    // An accepted call is logged under the layer's name. The index is read only when ok, because
    // it may be out of range otherwise.
    Record(AnimatorCallKind::SetLayerWeight, 0, ok ? layers_[static_cast<std::size_t>(layer)] : std::string(), weight,
           ok, layer);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    // A negative layer means layer 0, though the log keeps the number that was passed.
    const int index = layer < 0 ? 0 : layer;
    const bool ok = index < layerCount();
    if (!ok) Warn("Play: layer " + Engine::ToText(layer) + " does not exist; ignored.");
    std::string state(stateName);
    if (ok) {
        std::string& current = states_[static_cast<std::size_t>(index)];
        if (state.empty()) state = current;  // replays the current state
        current = state;
    }
    // The start time is logged and has no other effect here; a non-finite one is logged as 0. The
    // state is logged after the empty name was replaced, so a replay shows the real state name.
    Record(AnimatorCallKind::Play, StringToHash(state), state, std::isfinite(normalizedTime) ? normalizedTime : 0.0,
           ok, layer);
}

// An invalid layer gives an empty string without a warning, and a negative one is not mapped to
// layer 0 as in Play.
std::string Animator::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return states_[static_cast<std::size_t>(layer)];
}

// Negative speeds are accepted. Unlike the other setters, this adds nothing to the call log.
void Animator::SetSpeed(float speed) {
    if (!std::isfinite(speed)) {
        Warn("speed " + Engine::ToText(speed) + " is not finite; ignored.");
        return;
    }
    speed_ = speed;
}

// Refused calls are counted too; the name must match exactly.
int Animator::CountCalls(AnimatorCallKind kind, std::string_view name) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [&](const AnimatorCall& c) { return c.kind == kind && c.name == name; }));
}

// The properties are tied to the setters, so described data gets the same checks as code does.
void Animator::Describe(Engine::TypeBuilder<Animator>& t) {
    t.Name("Effects.Animator")
        .Property("parameters", &Animator::authoredParameters, &Animator::SetAuthoredParameters)
        .Property("layers", &Animator::layers, &Animator::SetLayers)
        .Property("speed", &Animator::speed, &Animator::SetSpeed);
}

}  // namespace Effects
