/*
 * Gives tests a set of small engine types whose static Describe functions, or DescribeEnum for the
 * enum, tie a string name to each listed member, and the HX_REGISTER lines at the end hand those
 * types to the registry. Spinner hooks append to one shared journal, which lets a test check both
 * the order of hooks and the values already present at Awake. ContentFixture clears that journal,
 * starts a runtime and captures the log, so tests built on it begin with an empty journal and can
 * read back the errors that were logged.
 */
#pragma once
// Registered probe types for the content, template and UI tests, and a fixture pointing the assets root at
// tests/data.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/template.h"

namespace ct {

// An inline function's local static is one object for the whole program, so every source file
// including this header appends to the same list. Entries outlive a test; a test not built on
// ContentFixture must clear them itself.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// The gap is deliberate test data: Afro is 0, Long is 1 and Curly is 7, so code that confuses an
// enumerator's position (2) with its value (7) shows up.
enum class HairKind { Afro, Long, Curly = 7 };
inline void DescribeEnum(Engine::EnumBuilder<HairKind>& e) {
    e.Name("Test.Hair.HairKind").Value("Afro", HairKind::Afro).Value("Long", HairKind::Long).Value("Curly", HairKind::Curly);
}

struct IMarker {
    virtual ~IMarker() = default;
    virtual int mark() const = 0;
};

/// A plain struct with a nested list and a reference.
struct Tuning {
    // Nonzero defaults let a test tell a field left alone from one that was zeroed.
    float speed = 1.0f;
    int steps = 3;
    std::vector<Engine::Vector3> points;
    Engine::Ref<Engine::GameObject> anchor;
    static void Describe(Engine::TypeBuilder<Tuning>& t) {
        t.Name("Test.Tuning").Field("speed", &Tuning::speed).Field("steps", &Tuning::steps).Field("points", &Tuning::points)
            .Field("anchor", &Tuning::anchor);
    }
};

class HairData : public Engine::ScriptableObject {
public:
    float length = 1.5f;
    std::string label = "default";
    HairKind kind = HairKind::Long;
    std::vector<int> steps;
    // Points at the same type, so assets can form chains or even refer back to themselves.
    Engine::Ref<HairData> next;
    Engine::Ref<Engine::Template> prefab;
    static void Describe(Engine::TypeBuilder<HairData>& t) {
        t.Name("Test.Hair.HairData")
            .Field("length", &HairData::length)
            .Field("label", &HairData::label)
            .Field("kind", &HairData::kind)
            .Field("steps", &HairData::steps)
            .Field("next", &HairData::next)
            .Field("prefab", &HairData::prefab);
    }
};

class BigHairData : public HairData {
public:
    float extra = 0.0f;
    static void Describe(Engine::TypeBuilder<BigHairData>& t) {
        // Base links to the HairData description, so only the added field is listed here.
        t.Name("Test.Hair.BigHairData").Base<HairData>().Field("extra", &BigHairData::extra);
    }
};

/// An unrelated asset type.
class OtherData : public Engine::ScriptableObject {
public:
    int value = 0;
    static void Describe(Engine::TypeBuilder<OtherData>& t) { t.Name("Test.OtherData").Field("value", &OtherData::value); }
};

/// Records its hooks in the journal and what it saw at Awake.
class Spinner : public Engine::Component, public IMarker {
public:
    float speed = 1.0f;
    Engine::Ref<Engine::GameObject> target;
    // Stays at -1 until Awake runs, which separates "Awake not called" from "Awake saw the default
    // speed of 1".
    float speedAtAwake = -1.0f;
    bool targetAtAwake = false;
    // The cast truncates toward zero: a speed of 2.9 gives 2.
    int mark() const override { return static_cast<int>(speed); }
    void Awake() override {
        speedAtAwake = speed;
        targetAtAwake = static_cast<bool>(target);
        Journal().push_back(name() + ".Awake");
    }
    void OnEnable() override { Journal().push_back(name() + ".OnEnable"); }
    void Start() override { Journal().push_back(name() + ".Start"); }
    static void Describe(Engine::TypeBuilder<Spinner>& t) {
        // The two AtAwake members are left out of the description on purpose: they hold what Awake
        // wrote, not described data.
        t.Name("Test.Spinner").Field("speed", &Spinner::speed).Field("target", &Spinner::target);
    }
};

/// One field of every kind.
class AllKinds : public Engine::Component {
public:
    bool b = false;
    int i = 0;
    std::int64_t i64 = 0;
    float f = 0.0f;
    double d = 0.0;
    std::string s;
    HairKind e = HairKind::Afro;
    Engine::Vector2 v2;
    Engine::Vector3 v3;
    Engine::Vector4 v4;
    Engine::Quaternion q;
    Engine::Color c;
    Engine::AnimationCurve curve;
    Tuning tuning;
    std::vector<float> floats;
    // vector<bool> packs its elements and hands out proxies, so generic list code cannot take a
    // bool reference to an element as it can with floats.
    std::vector<bool> flags;
    std::vector<Tuning> tunings;
    Engine::Ref<Engine::GameObject> obj;
    Engine::Ref<Engine::Transform> tr;
    Engine::Ref<Spinner> comp;
    // IMarker does not derive from Component; among the types here, Spinner is the one that can
    // fill this reference.
    Engine::Ref<IMarker> marker;
    Engine::Ref<Engine::Component> anyComp;
    Engine::Ref<Engine::Template> tmpl;
    Engine::Ref<Engine::GameObject> tmplRoot;
    Engine::Ref<HairData> asset;
    std::vector<Engine::Ref<Engine::GameObject>> objs;
    static void Describe(Engine::TypeBuilder<AllKinds>& t) {
        t.Name("Test.AllKinds")
            .Field("b", &AllKinds::b)
            .Field("i", &AllKinds::i)
            .Field("i64", &AllKinds::i64)
            .Field("f", &AllKinds::f)
            .Field("d", &AllKinds::d)
            .Field("s", &AllKinds::s)
            .Field("e", &AllKinds::e)
            .Field("v2", &AllKinds::v2)
            .Field("v3", &AllKinds::v3)
            .Field("v4", &AllKinds::v4)
            .Field("q", &AllKinds::q)
            .Field("c", &AllKinds::c)
            .Field("curve", &AllKinds::curve)
            .Field("tuning", &AllKinds::tuning)
            .Field("floats", &AllKinds::floats)
            .Field("flags", &AllKinds::flags)
            .Field("tunings", &AllKinds::tunings)
            .Field("obj", &AllKinds::obj)
            .Field("tr", &AllKinds::tr)
            .Field("comp", &AllKinds::comp)
            .Field("marker", &AllKinds::marker)
            .Field("anyComp", &AllKinds::anyComp)
            .Field("tmpl", &AllKinds::tmpl)
            .Field("tmplRoot", &AllKinds::tmplRoot)
            .Field("asset", &AllKinds::asset)
            .Field("objs", &AllKinds::objs);
    }
};

/// Abstract: registered, but cannot be created.
class AbstractPart : public Engine::Component {
public:
    virtual void Do() = 0;
    static void Describe(Engine::TypeBuilder<AbstractPart>& t) { t.Name("Test.AbstractPart"); }
};

/// Never registered: Instantiate leaves it out.
class Unregistered : public Engine::Component {};

// Built from the path the compiler was given for this header; if that path is relative, the result
// depends on the working directory.
inline std::filesystem::path DataDir() { return std::filesystem::path(__FILE__).parent_path() / "data"; }

/// A runtime with the assets root at tests/data and every log line captured.
struct ContentFixture : ::testing::Test {
    // The members rt and log are constructed before this body runs, so the runtime exists and
    // capture is on before the console is silenced.
    ContentFixture() {
        Engine::Resources::SetRoot(DataDir().string());
        Engine::Debug::SetConsoleEnabled(false);
        Journal().clear();
    }
    ~ContentFixture() override {
        Engine::Resources::SetRoot("");
        Engine::Debug::SetConsoleEnabled(true);
    }
    /// Error lines captured so far.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.type == Engine::LogType::Error) out.push_back(l.message);
        return out;
    }
    // Joins the messages with a newline after each, so errors "a" and "b" give "a\nb\n", and no
    // errors give an empty string.
    std::string AllErrors() const {
        std::string out;
        for (const auto& e : Errors()) out += e + "\n";
        return out;
    }

    // Declared before log, so it is destroyed after it: the capture ends before the runtime shuts
    // down.
    Engine::Runtime rt;
    Engine::LogCapture log;
};

}  // namespace ct

HX_REGISTER(ct::HairKind);
HX_REGISTER(ct::Tuning);
HX_REGISTER(ct::HairData);
HX_REGISTER(ct::BigHairData);
HX_REGISTER(ct::OtherData);
HX_REGISTER(ct::Spinner);
HX_REGISTER(ct::AllKinds);
HX_REGISTER(ct::AbstractPart);
