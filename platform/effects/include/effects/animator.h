#pragma once
// Animator stand-in: typed parameters, layer weights, the current state per layer and a call log. No
// state machine runs headless, so nothing consumes a trigger: it stays set until ResetTrigger or Rebind.
//
// Parameters are found by name or by the id StringToHash(name) gives. An animator with authored
// parameters knows only those: setting an unknown one, or one of another type, logs a warning and changes
// nothing. An animator without authored parameters creates each on its first set, typed by that call.
// Every call is recorded, refused ones included (accepted = false), with the frame it was made in.
// Main-thread; every member is callback-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/registry.h"

namespace Effects {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
void DescribeEnum(Engine::EnumBuilder<AnimatorParameterType>& e);

/// An authored parameter and its default value (the field matching the type is used).
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
    static void Describe(Engine::TypeBuilder<AnimatorParameter>& t);
};

enum class AnimatorCallKind { SetTrigger, ResetTrigger, SetBool, SetFloat, SetInteger, SetLayerWeight, Play, Rebind };

/// One recorded call.
struct AnimatorCall {
    AnimatorCallKind kind = AnimatorCallKind::SetTrigger;
    /// Parameter or state name ("" when a call by id names no known parameter).
    std::string name;
    /// StringToHash of the parameter or state name.
    int id = 0;
    /// Layer of SetLayerWeight / Play (-1 when not given).
    int layer = -1;
    /// Value given: bools as 0 / 1, ints and floats as they are; triggers 1 (set) or 0 (reset).
    double value = 0.0;
    /// Frame count when the call was made.
    int frame = 0;
    /// False when the call was refused (unknown parameter, wrong type, bad layer or value).
    bool accepted = true;
};

class Animator : public Engine::Component {
public:
    /// Fixed 32-bit FNV-1a hash of the name as an int; the same on every run and platform. Remembers the
    /// name so calls by id can be logged by name. Main-thread.
    static int StringToHash(std::string_view name);

    Animator();

    // --- parameters ---
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    /// Non-finite values are refused.
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    /// Bool and trigger parameters; false for unknown ones (warning when parameters are authored).
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    /// True when the trigger is set.
    bool IsTriggerSet(std::string_view name) const { return GetBool(name); }
    /// True when a parameter of that name exists (authored or created by a set).
    bool HasParameter(std::string_view name) const;
    /// Every parameter with its current value in the default field.
    std::vector<AnimatorParameter> parameters() const;
    int parameterCount() const { return static_cast<int>(params_.size()); }
    /// The authored parameter list (empty: parameters are created on first set).
    const std::vector<AnimatorParameter>& authoredParameters() const { return authored_; }
    /// Replaces the authored list; every value returns to its default.
    void SetAuthoredParameters(std::vector<AnimatorParameter> list);
    /// Every parameter back to its default (created ones are forgotten); states back to "".
    void Rebind();

    // --- layers and states ---
    /// Layer names; at least one ("Base Layer").
    const std::vector<std::string>& layers() const { return layers_; }
    /// Replaces the layers (an empty list keeps one "Base Layer"); weights reset (layer 0: 1, others 0).
    void SetLayers(std::vector<std::string> names);
    int layerCount() const { return static_cast<int>(layers_.size()); }
    /// Index of a layer by name, or -1.
    int GetLayerIndex(std::string_view name) const;
    /// Weight of a layer; 0 (warning) outside the range.
    float GetLayerWeight(int layer) const;
    /// Sets a layer's weight; refused (warning) outside the range or for a non-finite weight.
    void SetLayerWeight(int layer, float weight);
    /// Enters a state by name on a layer (-1: the first layer). An empty name replays the current state.
    void Play(std::string_view stateName = "", int layer = -1, float normalizedTime = 0.0f);
    /// The state last entered with Play on a layer ("" before any; "" outside the range).
    std::string currentState(int layer = 0) const;

    // --- playback ---
    /// Playback speed multiplier (default 1); non-finite values are refused (warning).
    float speed() const { return speed_; }
    void SetSpeed(float speed);

    // --- call log ---
    const std::vector<AnimatorCall>& calls() const { return calls_; }
    /// Recorded calls of one kind naming one parameter or state.
    int CountCalls(AnimatorCallKind kind, std::string_view name) const;
    void ClearCalls() { calls_.clear(); }

    static void Describe(Engine::TypeBuilder<Animator>& t);

private:
    struct Param {
        int id;
        std::string name;
        AnimatorParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    Param* FindParam(int id);
    const Param* FindParam(int id) const;
    /// The parameter to write for a set call, or null (warning logged) when refused.
    Param* Writable(int id, std::string_view name, AnimatorParameterType type, const char* method);
    const Param* Readable(int id, std::string_view name, bool boolOrTrigger, AnimatorParameterType type,
                          const char* method) const;
    void Record(AnimatorCallKind kind, int id, std::string_view name, double value, bool accepted, int layer = -1);
    void ResetParams();
    void Warn(const std::string& text) const;

    std::vector<AnimatorParameter> authored_;
    std::vector<Param> params_;
    std::vector<std::string> layers_;
    std::vector<float> layerWeights_;
    std::vector<std::string> states_;
    float speed_ = 1.0f;
    std::vector<AnimatorCall> calls_;
};

}  // namespace Effects

HX_REGISTER(Effects::AnimatorParameter);
HX_REGISTER(Effects::Animator);
