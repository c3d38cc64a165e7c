// Registry field tables and the JSON loader: every field kind read, written and read back; references;
// scenes through the scene manager; data assets and resources.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/asset.h"
#include "engine/content.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "test_support/temp_folder.h"
#include "test_content_types.h"

using namespace Engine;
using ct::AllKinds;
using ct::HairData;
using ct::HairKind;
using ct::Spinner;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace dup_a {
// Shares only its short name with the struct in dup_b. The two register under different full names
// and hold different fields, x and y, so a lookup that mixed them up would hand back a visibly
// wrong table.
struct Dup {
    int x = 0;
    static void Describe(TypeBuilder<Dup>& t) { t.Name("DupA.Dup").Field("x", &Dup::x); }
};
}  // namespace dup_a
namespace dup_b {
struct Dup {
    int y = 0;
    static void Describe(TypeBuilder<Dup>& t) { t.Name("DupB.Dup").Field("y", &Dup::y); }
};
}  // namespace dup_b
// Both types are registered at namespace scope. The first Registry test finds them by name without
// any other call that mentions them.
HX_REGISTER(dup_a::Dup);
HX_REGISTER(dup_b::Dup);

namespace direct {
// The gap in the values is deliberate test data: On is the second member but has the value 5, so a
// lookup by position and a lookup by value give different answers.
enum class Mode { Off, On = 5 };
struct Plain {
    int count = 0;
    Mode mode = Mode::Off;
};
}  // namespace direct

namespace {

using Content_ = ct::ContentFixture;

// Walks the root objects of the active scene in order and returns the first one with this name, or
// null. Children are not searched. Loads add to the active scene here, so when two roots share a
// name the older one wins; a test that loads twice must rename the first object to reach the
// second.
GameObject* Root(const char* name) {
    for (GameObject* g : SceneManager::GetActiveScene()->roots())
        if (g->name() == name) return g;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Registry

TEST(Registry, FindsTypesByFullNameAndUniqueShortName) {
    // TypeInfo objects are compared by address throughout. The template form, the typeid form and
    // both name lookups must all lead to the one record of the type.
    const TypeInfo* spinner = Registry::TypeOf<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->name(), "Test.Spinner");
    EXPECT_EQ(Registry::Find("Test.Spinner"), spinner);
    EXPECT_EQ(Registry::Find("Spinner"), spinner);
    EXPECT_EQ(Registry::TypeOf(typeid(Spinner)), spinner);
    EXPECT_EQ(Registry::Find("Nope"), nullptr);
    // Two types share the short name "Dup": only full names find them.
    EXPECT_EQ(Registry::Find("Dup"), nullptr);
    // The null check has to stop the test: if DupA.Dup were missing, the inequality on the next
    // line would still pass, because null differs from the record of DupB.Dup.
    ASSERT_NE(Registry::Find("DupA.Dup"), nullptr);
    EXPECT_NE(Registry::Find("DupA.Dup"), Registry::Find("DupB.Dup"));
    // The engine's UI types are registered without anyone asking.
    ASSERT_NE(Registry::Find("Image"), nullptr);
    EXPECT_EQ(Registry::Find("Image")->name(), "Engine.UI.Image");

    EXPECT_EQ(Registry::TypeOf<Spinner>()->category(), TypeCategory::Component);
    EXPECT_EQ(Registry::TypeOf<HairData>()->category(), TypeCategory::Asset);
    EXPECT_EQ(Registry::TypeOf<ct::Tuning>()->category(), TypeCategory::Struct);
    EXPECT_EQ(Registry::TypeOf<HairKind>()->category(), TypeCategory::Enum);
    // An abstract type can be described and looked up but not built. The loader case "abstract
    // component" further down relies on this to report an error instead of creating it.
    EXPECT_FALSE(Registry::TypeOf<ct::AbstractPart>()->canCreate());
}

TEST(Registry, TypesWithoutDescribeRegisterDirectly) {
    // The members are given as name and value pairs. EnumName(5) below therefore has to search by
    // value: an index of 5 would lie outside this table of two.
    const TypeInfo* mode = Registry::Enum<direct::Mode>("Direct.Mode", {{"Off", direct::Mode::Off}, {"On", direct::Mode::On}});
    ASSERT_EQ(mode->enumMembers().size(), 2u);
    EXPECT_EQ(*mode->EnumName(5), "On");
    EXPECT_EQ(mode->EnumValue("Off"), 0);
    // Register returns a builder, and each Field call adds one row to the table of the type. The
    // enum was registered just before, so the mode field can turn the text "On" into its value.
    Registry::Register<direct::Plain>("Direct.Plain").Field("count", &direct::Plain::count).Field("mode", &direct::Plain::mode);
    const TypeInfo* plain = Registry::Find("Direct.Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Registry::TypeOf<direct::Plain>(), plain);
    direct::Plain p;
    // Plain is not an engine object, so the fields work on its bare address. The text "On" is
    // resolved through the member names to the value 5, while SetValue takes the number 3 as JSON.
    EXPECT_TRUE(plain->FindField("mode")->SetText(&p, "On"));
    EXPECT_TRUE(plain->FindField("count")->SetValue(&p, nlohmann::json(3)));
    EXPECT_EQ(p.mode, direct::Mode::On);
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(plain->FindField("mode")->GetText(&p), "On");
    // An unregistered C++ type gets its dotted C++ name.
    struct Local {};
    // The struct was never registered, yet TypeOf returns a record that can be dereferenced, not
    // null. Only part of the name is compared, so the enclosing scopes may be spelled in any way.
    EXPECT_THAT(Registry::TypeOf<Local>()->name(), HasSubstr("Local"));
}

TEST(Registry, FieldTableDescribesEveryKind) {
    const TypeInfo* t = Registry::TypeOf<AllKinds>();
    struct Row {
        const char* field;
        FieldKind kind;
        const char* typeName;
    };
    // Type names come from registration where there is one, such as Test.Hair.HairKind. The
    // interface IMarker shows its dotted C++ name instead, ct.IMarker. List names are built around
    // the name of their element, also when that element is itself a reference.
    const Row rows[] = {
        {"b", FieldKind::Bool, "bool"},
        {"i", FieldKind::Int, "int"},
        {"i64", FieldKind::Int64, "int64"},
        {"f", FieldKind::Float, "float"},
        {"d", FieldKind::Double, "double"},
        {"s", FieldKind::String, "string"},
        {"e", FieldKind::Enum, "Test.Hair.HairKind"},
        {"v2", FieldKind::Vector2, "Vector2"},
        {"v4", FieldKind::Vector4, "Vector4"},
        {"q", FieldKind::Quaternion, "Quaternion"},
        {"c", FieldKind::Color, "Color"},
        {"curve", FieldKind::Curve, "AnimationCurve"},
        {"tuning", FieldKind::Struct, "Test.Tuning"},
        {"tunings", FieldKind::List, "List<Test.Tuning>"},
        {"flags", FieldKind::List, "List<bool>"},
        {"obj", FieldKind::ObjectRef, "Ref<GameObject>"},
        {"tr", FieldKind::TransformRef, "Ref<Transform>"},
        {"comp", FieldKind::ComponentRef, "Ref<Test.Spinner>"},
        {"marker", FieldKind::ComponentRef, "Ref<ct.IMarker>"},
        {"tmpl", FieldKind::TemplateRef, "Ref<Template>"},
        {"asset", FieldKind::AssetRef, "Ref<Test.Hair.HairData>"},
        {"objs", FieldKind::List, "List<Ref<GameObject>>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        const FieldInfo* f = t->FindField(r.field);
        // Stops the test at a missing field, since the following lines dereference the pointer.
        // The trace above names the row that failed.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind(), r.kind);
        EXPECT_EQ(f->typeName(), r.typeName);
        EXPECT_EQ(&f->owner(), t);
    }
    // The table above checks 22 fields; v3, floats, anyComp and tmplRoot make up the other four.
    // Adding a field to AllKinds means changing this number as well.
    EXPECT_EQ(t->fields().size(), 26u);
    EXPECT_EQ(t->fields().front()->name(), "b") << "registration order is kept";
    // AllKinds has object, asset and template fields, so it reports references. OtherData is the
    // counterexample, which keeps a constant answer of true from passing.
    EXPECT_TRUE(t->holdsReferences());
    EXPECT_FALSE(Registry::TypeOf<ct::OtherData>()->holdsReferences());
}

TEST_F(Content_, FieldsAreUsableByNameAtRunTime) {
    auto* data = ScriptableObject::CreateInstance<HairData>();
    const TypeInfo* t = Registry::Find("Test.Hair.HairData");
    ASSERT_NE(t, nullptr);
    std::string error;

    // The blanks around the number are part of the test: text input is trimmed before it is
    // parsed. The value 2.5 has an exact binary form, so the float can be compared without a
    // tolerance.
    EXPECT_TRUE(t->FindField("length")->SetText(*data, " 2.5 ", &error)) << error;
    EXPECT_EQ(data->length, 2.5f);
    EXPECT_EQ(t->FindField("length")->GetText(*data), "2.5");
    EXPECT_TRUE(t->FindField("kind")->SetText(*data, "Curly", &error));
    EXPECT_EQ(data->kind, HairKind::Curly);
    // Enum text may be a member name or a number. "0" is stored as the value 0, and reading it
    // back gives the name, Afro, so the text that went in is not always the text that comes out.
    EXPECT_TRUE(t->FindField("kind")->SetText(*data, "0", &error));
    EXPECT_EQ(t->FindField("kind")->GetText(*data), "Afro");
    // A list is set from JSON text and replaces the old elements as a whole. It is written back
    // compactly, so "[4, 5]" returns as "[4,5]" without the blank.
    EXPECT_TRUE(t->FindField("steps")->SetText(*data, "[4, 5]", &error));
    EXPECT_THAT(data->steps, ElementsAre(4, 5));
    EXPECT_EQ(t->FindField("steps")->GetText(*data), "[4,5]");
    EXPECT_TRUE(t->FindField("label")->Set(*data, nlohmann::json("x"), &error));
    EXPECT_EQ(t->FindField("label")->Get(*data), nlohmann::json("x"));

    // Failures leave the value and say why; nothing is logged.
    log.Clear();
    // The same string receives the reason of each failed call. The length is still 2.5 from the
    // earlier call, which shows that the value is parsed before the field is touched.
    EXPECT_FALSE(t->FindField("length")->SetText(*data, "fast", &error));
    EXPECT_THAT(error, HasSubstr("expected a number"));
    EXPECT_EQ(data->length, 2.5f);
    EXPECT_FALSE(t->FindField("kind")->SetText(*data, "Bald", &error));
    EXPECT_THAT(error, HasSubstr("no member \"Bald\""));
    EXPECT_FALSE(t->FindField("steps")->SetText(*data, "[4,", &error));
    // An id such as "#someone" only has a meaning among the objects of one file. Outside a load
    // there is no such set to search, so the call is refused with a reason.
    EXPECT_FALSE(t->FindField("next")->Set(*data, nlohmann::json("#someone"), &error));
    EXPECT_THAT(error, HasSubstr("only be resolved while a scene or template file loads"));
    auto* other = ScriptableObject::CreateInstance<ct::OtherData>();
    // Set compares the real type of the object with the type that owns the field. Without that
    // check the write would land in the memory of an unrelated class.
    EXPECT_FALSE(t->FindField("length")->Set(*other, nlohmann::json(1), &error));
    EXPECT_THAT(error, HasSubstr("not a Test.Hair.HairData"));
    ScriptableObject* asBase = other;  // object pointers are checked, never read as raw instances
    // The pointer has the static type of the base class, so the check must use the type of the
    // object it points to. The last call of this group passes a pointer to a real HairData and
    // succeeds, so pointers as such are not refused.
    EXPECT_FALSE(t->FindField("length")->SetText(asBase, "1", &error));
    EXPECT_THAT(error, HasSubstr("not a Test.Hair.HairData"));
    EXPECT_TRUE(t->FindField("length")->SetText(data, "2.5", &error));
    EXPECT_TRUE(Errors().empty()) << AllErrors();

    // Asset and template references resolve by path at run time too.
    EXPECT_TRUE(t->FindField("next")->Set(*data, nlohmann::json{{"asset", "data/HairNext.json"}}, &error)) << error;
    // Setting the reference by path loaded the asset straight away, so its fields can be read on
    // the next line. Get then returns the same {"asset": path} form that was put in.
    ASSERT_TRUE(data->next);
    EXPECT_EQ(data->next->length, 9.0f);
    EXPECT_EQ(t->FindField("next")->Get(*data), (nlohmann::json{{"asset", "data/HairNext.json"}}));
}

TEST_F(Content_, InheritedFieldsWorkOnTheDerivedType) {
    const TypeInfo* big = Registry::TypeOf<ct::BigHairData>();
    // IsA runs in one direction only: the derived type is a HairData, but a HairData is not a
    // BigHairData.
    EXPECT_TRUE(big->IsA(*Registry::TypeOf<HairData>()));
    EXPECT_FALSE(Registry::TypeOf<HairData>()->IsA(*big));
    std::vector<std::string> names;
    for (const FieldInfo* f : big->fields()) names.push_back(f->name());
    // Inherited fields come first, in the order of the base, and the fields of the derived type
    // follow. The exact list also catches an inherited field that is entered twice.
    EXPECT_THAT(names, ElementsAre("length", "label", "kind", "steps", "next", "prefab", "extra"));
    auto* data = ScriptableObject::CreateInstance<ct::BigHairData>();
    // length is declared in the base but found through the table of the derived type and written
    // into a derived instance, so both its own and inherited rows must reach the right member.
    EXPECT_TRUE(big->FindField("length")->Set(*data, nlohmann::json(4)));
    EXPECT_TRUE(big->FindField("extra")->Set(*data, nlohmann::json(5)));
    EXPECT_EQ(data->length, 4.0f);
    EXPECT_EQ(data->extra, 5.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Loader: every kind, and a round trip through the writer

TEST_F(Content_, LoadsEveryFieldKind) {
    const LoadResult result = Content::LoadSceneFile("scenes/AllKinds.json");
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(result.errors, 0) << AllErrors();
    GameObject* holder = Root("Holder");
    ASSERT_NE(holder, nullptr);
    GameObject* child = holder->transform()->GetChild(0)->gameObject();
    auto* spin = child->GetComponent<Spinner>();
    auto* all = holder->GetComponent<AllKinds>();
    // Both pointers are needed by nearly every line below, so a missing component ends the test
    // here instead of crashing it.
    ASSERT_TRUE(all && spin);

    EXPECT_EQ(holder->tag(), "Player");
    EXPECT_EQ(holder->layer(), 3);
    EXPECT_EQ(holder->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(holder->transform()->localRotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(holder->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(child->activeSelf());
    EXPECT_FALSE(spin->hasWoken()) << "an inactive object does not wake";
    EXPECT_EQ(spin->speed, 4.0f);

    EXPECT_TRUE(all->b);
    EXPECT_EQ(all->i, -42);
    // The number is 2^53 + 1. A double cannot hold it and would round it to 9007199254740992, so
    // the loader has to keep the integer as an integer from the parser to the field.
    EXPECT_EQ(all->i64, 9007199254740993LL) << "int64 values are exact beyond 2^53";
    EXPECT_EQ(all->f, 0.1f);
    EXPECT_EQ(all->d, 0.1);
    // The two escaped bytes are one UTF-8 character, and the escape ends at the following l
    // because that is not a hex digit. Quotes inside the text must arrive without their JSON
    // backslashes.
    EXPECT_EQ(all->s, "h\xc3\xa9llo \"q\"");
    EXPECT_EQ(all->e, HairKind::Curly);
    EXPECT_EQ(all->v2, Vector2(1.5f, -2.0f));
    EXPECT_EQ(all->v3, Vector3(1, 0, 3)) << "missing object keys read 0";
    EXPECT_EQ(all->v4, Vector4(1, 2, 3, 4));
    EXPECT_EQ(all->q, Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(all->c, Color::FromBytes(255, 128, 0, 64));
    ASSERT_EQ(all->curve.length(), 3);
    EXPECT_TRUE(std::isinf(all->curve[1].outTangent));
    // Time 1.5 lies between the second and the third key. With an infinite tangent the curve does
    // not blend there but stays at 2 until the next key.
    EXPECT_EQ(all->curve.Evaluate(1.5f), 2.0f) << "an infinite tangent holds the key's value";
    EXPECT_EQ(all->tuning.speed, 2.5f);
    EXPECT_EQ(all->tuning.steps, 7);
    EXPECT_THAT(all->tuning.points, ElementsAre(Vector3(0, 0, 1), Vector3(0, 0, 2)));
    EXPECT_EQ(all->tuning.anchor.get(), child);
    ASSERT_EQ(all->floats.size(), 3u);
    // NaN is not equal to itself, so an equality check could never pass here. The same applies to
    // the check after the round trip in the next test.
    EXPECT_TRUE(std::isnan(all->floats[2]));
    EXPECT_THAT(all->flags, ElementsAre(true, false, true));
    ASSERT_EQ(all->tunings.size(), 2u);
    EXPECT_EQ(all->tunings[0].speed, 3.0f);
    EXPECT_EQ(all->tunings[0].steps, 3) << "unauthored struct fields keep their defaults";
    EXPECT_EQ(all->tunings[1].anchor.get(), child);

    EXPECT_EQ(all->obj.get(), child);
    EXPECT_EQ(all->tr.get(), child->transform());
    EXPECT_EQ(all->comp.get(), spin);
    // The cast is needed because a base class inside Spinner may start at another address than the
    // object itself. The reference must hold the adjusted interface pointer, and casting makes the
    // two sides comparable.
    EXPECT_EQ(all->marker.get(), static_cast<ct::IMarker*>(spin));
    EXPECT_EQ(all->anyComp.get(), spin);
    ASSERT_TRUE(all->tmpl);
    EXPECT_EQ(all->tmpl->assetPath(), "templates/Gate.json");
    EXPECT_EQ(all->tmplRoot.get(), all->tmpl->root());
    ASSERT_TRUE(all->asset);
    EXPECT_EQ(all->asset->name(), "Hair");
    EXPECT_EQ(all->asset->length, 2.5f);
    ASSERT_TRUE(all->asset->next);
    EXPECT_EQ(all->asset->next->name(), "HairNext") << "the name defaults to the file name";
    // Hair refers to HairNext, which refers back to Hair. The reference must yield the instance
    // that is already being loaded; loading the path afresh each time would never end.
    EXPECT_EQ(all->asset->next->next.get(), all->asset.get()) << "assets may reference each other in a cycle";
    ASSERT_EQ(all->objs.size(), 3u);
    EXPECT_EQ(all->objs[0].get(), holder);
    // An empty reference keeps its place in the list. Dropping it would move the child from index
    // 2 to index 1.
    EXPECT_FALSE(all->objs[1]);
    EXPECT_EQ(all->objs[2].get(), child);
}

TEST_F(Content_, WrittenContentReadsBackTheSame) {
    ASSERT_TRUE(Content::LoadSceneFile("scenes/AllKinds.json"));
    GameObject* first = Root("Holder");
    const nlohmann::json written = Content::ObjectsToJson({first});
    // The second load adds to the same scene, and Root returns the first match. Renaming the
    // original, after its JSON was taken, makes the next lookup of "Holder" find the new copy.
    first->SetName("Old");

    const LoadResult again = Content::LoadSceneJson(written.dump(2), "assets/scenes/Written.json");
    ASSERT_TRUE(again.loaded);
    EXPECT_EQ(again.errors, 0) << AllErrors() << written.dump(2);
    GameObject* second = Root("Holder");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    // Writing the copy must give the same JSON as writing the original. One list holds a NaN,
    // which as a JSON number would never compare equal and would be dumped as null, so it has to
    // be stored in another form for this to hold.
    EXPECT_EQ(Content::ObjectsToJson({second}), written);

    // References inside the written objects point at the new copy, file references at the same assets.
    auto* a = first->GetComponent<AllKinds>();
    auto* b = second->GetComponent<AllKinds>();
    // References inside the file are resolved against the objects of the new load. If they still
    // led to the first Holder, the JSON could look the same while the copy depended on the
    // original.
    EXPECT_EQ(b->obj.get(), second->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(b->objs[0].get(), second);
    EXPECT_EQ(b->asset.get(), a->asset.get());
    EXPECT_EQ(b->tmpl.get(), a->tmpl.get());
    EXPECT_EQ(b->i64, a->i64);
    EXPECT_EQ(b->f, a->f);
    EXPECT_TRUE(std::isnan(b->floats[2]));
    EXPECT_EQ(b->c, a->c);

    // Floats are written in shortest form.
    const auto& fields = written["objects"][0]["components"][0]["fields"];
    // A float 0.1 widened to double is about 0.10000000149011612. The writer has to pick the
    // shortest number that still reads back as the same float, otherwise saved files would fill up
    // with such digits.
    EXPECT_EQ(fields["f"].dump(), "0.1");
    EXPECT_EQ(fields["e"], "Curly");
    EXPECT_EQ(fields["asset"], (nlohmann::json{{"asset", "data/Hair.json"}}));
}

TEST_F(Content_, AssetAndTemplateWritersRoundTrip) {
    auto* hair = Assets::Load<HairData>("data/Hair.json");
    ASSERT_NE(hair, nullptr);
    const nlohmann::json asset = Content::AssetToJson(*hair);
    EXPECT_EQ(asset["type"], "Test.Hair.HairData");
    EXPECT_EQ(asset["fields"]["next"], (nlohmann::json{{"asset", "data/HairNext.json"}}));
    EXPECT_EQ(asset["fields"]["prefab"], (nlohmann::json{{"template", "templates/Gate.json"}}));

    Template* gate = Assets::LoadTemplate("templates/Gate.json");
    ASSERT_NE(gate, nullptr);
    const nlohmann::json tj = Content::TemplateToJson(*gate);
    // The copy is built from text alone, so the comparison covers both the writer and the reader.
    // Its spinner must then target the first child of the copy, not the child of the template it
    // was written from.
    Template* copy = Template::FromJson(tj.dump(), "inline gate");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Content::TemplateToJson(*copy), tj);
    auto* rootSpin = copy->GetComponent<Spinner>();
    ASSERT_NE(rootSpin, nullptr);
    EXPECT_EQ(rootSpin->target.get(), copy->root()->transform()->GetChild(0)->gameObject());
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}

// ---------------------------------------------------------------------------------------------------------
// Errors: one line naming the file and JSON path; the load goes on

struct BadCase {
    const char* name;
    const char* json;
    const char* line;  // expected text of one error line
    bool loaded;
};

// Wraps component JSON into a scene of two objects. The components go to A, which has the id "a",
// so errors start with /objects/0/components/0. B stands behind it as an object that has nothing
// wrong with it. Several components can be passed, separated by commas.
std::string Scene1(const std::string& components) {
    return R"({"objects":[{"name":"A","id":"a","components":[)" + components + R"(]},{"name":"B"}]})";
}

TEST_F(Content_, EachBadPieceGivesOneLineWithFileAndPath) {
    // Opens a component and stops right after "fields":, so every case that uses it must add the
    // fields object and one more closing brace. For example, f + {"i":2.5}} completes an AllKinds
    // component with one bad field.
    const std::string f = R"({"type":"Test.AllKinds","fields":)";
    // Each row holds a label, the scene text and a part of one expected error line. The two
    // missing template rows use the same scene on purpose: one line names the absent file and
    // another names the field that asked for it. The numbers sit just past what a type can hold:
    // 3000000000 is above the int limit of 2147483647, and 1e300 fits a double but not a float.
    const std::string cases[][3] = {
        {"wrong kind", Scene1(R"({"type":"Spinner","fields":{"speed":"fast"}})"),
         R"(assets/scenes/Inline.json: /objects/0/components/0/fields/speed: expected a number, got "fast")"},
        {"unknown component", Scene1(R"({"type":"Nope"})"),
         R"(assets/scenes/Inline.json: /objects/0/components/0/type: unknown component type "Nope")"},
        {"not a component", Scene1(R"({"type":"Test.Tuning"})"), "/objects/0/components/0/type: Test.Tuning is not a component type"},
        {"abstract component", Scene1(R"({"type":"Test.AbstractPart"})"), "cannot be created"},
        {"transform as component", Scene1(R"({"type":"Transform"})"), "authored in the object's \"transform\""},
        {"unknown field", Scene1(R"({"type":"Spinner","fields":{"sped":1}})"),
         R"(/objects/0/components/0/fields/sped: unknown field "sped" of Test.Spinner)"},
        {"dangling id", Scene1(R"({"type":"Spinner","fields":{"target":"#nobody"}})"),
         R"(/objects/0/components/0/fields/target: dangling reference: no object or component with id "nobody")"},
        {"dangling path", Scene1(R"({"type":"Spinner","fields":{"target":"A/Missing"}})"),
         R"(dangling reference: no object at path "A/Missing")"},
        {"missing template", Scene1(f + R"({"tmpl":"templates/Missing.json"}})"),
         "assets/templates/Missing.json: missing file"},
        {"missing template ref", Scene1(f + R"({"tmpl":"templates/Missing.json"}})"),
         R"(/objects/0/components/0/fields/tmpl: cannot load template "templates/Missing.json")"},
        {"object without the component", Scene1(f + R"({"comp":"#a"}})"), R"(fields/comp: "A" has no Test.Spinner)"},
        {"template path for an asset", Scene1(f + R"({"asset":{"template":"templates/Gate.json"}}})"),
         "expected a data asset path for a Test.Hair.HairData"},
        {"asset of another type", Scene1(f + R"({"asset":"data/Other.json"}})"),
         R"(fields/asset: data asset "data/Other.json" is a Test.OtherData, expected a Test.Hair.HairData)"},
        {"local ref for a template", Scene1(f + R"({"tmpl":"#a"}})"), "got a reference to an object in this file"},
        {"bad reference form", Scene1(f + R"({"obj":5}})"), "fields/obj: expected a reference"},
        {"path outside the assets", Scene1(f + R"({"tmpl":"../secret.json"}})"), "must stay inside the assets folder"},
        {"int out of range", Scene1(f + R"({"i":3000000000}})"), "fields/i: number 3000000000 is out of range for an int"},
        {"fraction for an int", Scene1(f + R"({"i":2.5}})"), "fields/i: expected an integer, got 2.5"},
        {"float out of range", Scene1(f + R"({"f":1e300}})"), "out of range for a float"},
        {"unknown enum member", Scene1(f + R"({"e":"Bald"}})"),
         R"(fields/e: Test.Hair.HairKind has no member "Bald" (members: Afro, Long, Curly))"},
        {"short vector", Scene1(f + R"({"v3":[1,2]}})"), "fields/v3: expected a Vector3 as a list of 3 numbers, got 2 values"},
        {"bad colour", Scene1(f + R"({"c":"#GG0000"}})"), "fields/c: expected a colour"},
        {"zero quaternion", Scene1(f + R"({"q":[0,0,0,0]}})"), "fields/q: a quaternion needs a finite, non-zero length"},
        {"bad list element", Scene1(f + R"({"floats":[1,"x",3]}})"), R"(fields/floats/1: expected a number, got "x")"},
        {"bad struct field", Scene1(f + R"({"tuning":{"speed":true}}})"), "fields/tuning/speed: expected a number, got true"},
        {"bad curve key", Scene1(f + R"({"curve":[[0,1],[1]]}})"), "fields/curve/1: expected a curve key"},
        {"unknown object key", R"({"objects":[{"name":"A","colour":1}]})", R"(/objects/0/colour: unknown key "colour")"},
        {"duplicate id", R"({"objects":[{"name":"A","id":"x"},{"name":"B","id":"x"}]})", R"(/objects/1/id: the id "x" is used twice)"},
        {"layer out of range", R"({"objects":[{"name":"A","layer":40}]})", "/objects/0/layer: a layer is 0..31, got 40"},
        {"object not an object", R"({"objects":[3]})", "/objects/0: expected an object"},
        {"bad transform key", R"({"objects":[{"name":"A","transform":{"pos":[1,2,3]}}]})", "/objects/0/transform/pos: unknown key"},
        {"instance with components", R"({"objects":[{"template":"templates/Gate.json","components":[]}]})",
         "/objects/0/components: unknown key \"components\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // Clears the lines of the previous case, which could otherwise satisfy this one. The scene
        // itself keeps growing over the loop, which does no harm because only the result and the
        // log are checked.
        log.Clear();
        const LoadResult r = Content::LoadSceneJson(c[1], "assets/scenes/Inline.json");
        EXPECT_TRUE(r.loaded) << "a bad piece never fails the whole load";
        // At least one error, not exactly one, because a single bad piece may log several lines,
        // as the missing template does.
        EXPECT_GE(r.errors, 1);
        EXPECT_THAT(Errors(), Contains(HasSubstr(c[2]))) << AllErrors();
    }
}

TEST_F(Content_, WholeFileProblemsFailTheLoad) {
    struct Case {
        const char* what;
        std::string json;
        const char* line;
    };
    // These are faults that leave no usable list of objects. The overflow row differs from the
    // 1e300 case above: 1e400 does not even fit a double, so the parser rejects the whole text
    // before the layer is looked at.
    const Case cases[] = {
        {"invalid JSON", R"({"objects": [ {"name": "A"}, )", "assets/scenes/Inline.json: invalid JSON: parse error at line 1"},
        {"a template", R"({"root": {"name": "A"}})", "assets/scenes/Inline.json: is a template, expected a scene"},
        {"no objects", R"([1, 2])", "expected a scene {\"objects\": [...]}"},
        {"objects not a list", R"({"objects": {"name": "A"}})", "assets/scenes/Inline.json: /objects: expected a list of objects"},
        {"number overflow", R"({"objects": [{"name": "A", "layer": 1e400}]})", "assets/scenes/Inline.json: invalid JSON: number overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        EXPECT_FALSE(Content::LoadSceneJson(c.json, "assets/scenes/Inline.json").loaded);
        EXPECT_THAT(Errors(), Contains(HasSubstr(c.line))) << AllErrors();
    }
    log.Clear();
    EXPECT_FALSE(Content::LoadSceneFile("scenes/Missing.json").loaded);
    EXPECT_THAT(Errors(), Contains(HasSubstr("assets/scenes/Missing.json: missing file")));
    log.Clear();
    EXPECT_FALSE(Content::LoadSceneFile("scenes/Broken.json").loaded);
    EXPECT_THAT(Errors(), Contains(HasSubstr("assets/scenes/Broken.json: invalid JSON")));
    // Counts the roots after all seven failed loads, so a single object left behind by any of them
    // shows up here.
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0) << "a failed load adds nothing";
}

// Scene documents are kept between loads of one path: a file changed in between (even to the same size) is
// read as it is now, and a file broken in between fails the load.
TEST_F(Content_, ASceneFileChangedBetweenLoadsLoadsWhatItHoldsNow) {
    HalvixGames::TestSupport::TempFolder folder{"hx-scene-reload"};
    std::filesystem::create_directories(folder / "scenes");
    // The stream is a temporary that is destroyed at the end of the statement. The file is
    // therefore flushed and closed before the load that follows reads it.
    const auto write = [&](const std::string& text) {
        std::ofstream(folder / "scenes" / "Changing.json", std::ios::binary | std::ios::trunc) << text;
    };
    // Points asset paths at the temporary folder, so "scenes/Changing.json" below means the file
    // that the lambda writes.
    Resources::SetRoot(folder.path().string());
    const auto rootNames = [] {
        std::vector<std::string> names;
        for (GameObject* go : SceneManager::GetActiveScene()->roots()) names.push_back(go->name());
        return names;
    };
    // The first two steps load the same text twice. The third changes one letter and keeps the
    // length, so comparing sizes would miss it. The fourth is cut off and must add nothing, even
    // though a good document was read from this path before. The fifth shows that the failure is
    // not remembered either.
    const struct Step {
        const char* text;
        bool loads;
        std::vector<std::string> roots;  // after this load, of every load so far
    } steps[] = {
        {R"({"objects": [{"name": "A"}]})", true, {"A"}},
        {R"({"objects": [{"name": "A"}]})", true, {"A", "A"}},
        {R"({"objects": [{"name": "B"}]})", true, {"A", "A", "B"}},
        {R"({"objects": [{"name": "B"}, )", false, {"A", "A", "B"}},
        {R"({"objects": [{"name": "B"}]})", true, {"A", "A", "B", "B"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        write(step.text);
        EXPECT_EQ(Content::LoadSceneFile("scenes/Changing.json").loaded, step.loads) << AllErrors();
        // Loads add up in one scene, so each list repeats the earlier names. A stale document
        // would show as an A where a B is expected.
        EXPECT_EQ(rootNames(), step.roots);
    }
}

TEST_F(Content_, BadPiecesAreSkippedAndTheRestLoads) {
    // Four pieces are bad: the text for speed, the type Nope, the second element of floats and the
    // short v3. The reference "#b" is valid although B comes later in the file, so ids have to be
    // resolved once all objects exist.
    const LoadResult r = Content::LoadSceneJson(R"({"objects":[
        {"name":"A","components":[
            {"type":"Spinner","fields":{"speed":"fast","target":"#b"}},
            {"type":"Nope"},
            {"type":"Test.AllKinds","fields":{"i":7,"floats":[1,"x",3],"v3":[1]}}]},
        {"name":"B","id":"b"}]})",
                                                "assets/scenes/Inline.json");
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(r.errors, 4) << AllErrors();
    GameObject* a = Root("A");
    ASSERT_NE(a, nullptr);
    // The three are the transform, the Spinner and the AllKinds component.
    EXPECT_EQ(a->componentCount(), 3) << "the unknown component is left out, the others are added";
    auto* spin = a->GetComponent<Spinner>();
    EXPECT_EQ(spin->speed, 1.0f) << "a bad value keeps the default";
    EXPECT_EQ(spin->target.get(), Root("B")) << "the rest of the component still loads";
    // The component recorded these values when it woke. They match the final ones, so fields are
    // filled in before Awake runs and not patched afterwards.
    EXPECT_EQ(spin->speedAtAwake, 1.0f);
    EXPECT_TRUE(spin->targetAtAwake) << "references are set before anything wakes";
    auto* all = a->GetComponent<AllKinds>();
    EXPECT_EQ(all->i, 7);
    // The failed element becomes 0 instead of being removed, so the 3 stays at index 2 and other
    // data that counts on positions still fits.
    EXPECT_THAT(all->floats, ElementsAre(1.0f, 0.0f, 3.0f)) << "a bad element keeps a default in its place";
}

TEST_F(Content_, LongBadTextsAreCutOnCharacterBoundariesAndTheSceneLoads) {
    // 36 letters then a two-byte character: a cut at a fixed byte would split it.
    const std::string text = std::string(36, 'a') + "\xc3\xa9" + std::string(10, 'b');
    const LoadResult r = Content::LoadSceneJson(
        Scene1(R"({"type":"Spinner","fields":{"speed":")" + text + R"("}})"), "assets/scenes/Inline.json");
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(r.errors, 1) << AllErrors();
    // The two-byte character occupies bytes 36 and 37 of the text. A cut between them would leave
    // half a character, which is not valid UTF-8, so the whole character is dropped and the 36
    // letters before it remain.
    EXPECT_THAT(Errors(), Contains(HasSubstr("expected a number, got \"" + std::string(36, 'a') + "...\"")));
    EXPECT_NE(Root("B"), nullptr) << "the rest of the scene loads";

    log.Clear();
    // The brackets are never closed, but the depth limit is reached long before the end of the
    // text, so that is the error reported. Stopping early keeps hostile or broken nesting from
    // using up the stack.
    EXPECT_FALSE(Content::LoadSceneJson(R"({"objects":[)" + std::string(40000, '[') + "]}", "assets/scenes/Deep.json").loaded);
    EXPECT_THAT(Errors(), Contains(HasSubstr("assets/scenes/Deep.json: invalid JSON: nested more than 512 levels deep")));
}

TEST_F(Content_, DataAssetsCannotReferenceObjectsAndDeepNestingStops) {
    auto* a = Assets::Load<HairData>("data/LocalRef.json");
    ASSERT_NE(a, nullptr) << "the asset loads without the bad field";
    EXPECT_EQ(a->label, "kept");
    EXPECT_FALSE(a->next);
    // The match is on the complete list, so the bad reference gives one line and no second error
    // follows from it.
    EXPECT_THAT(Errors(), ElementsAre("assets/data/LocalRef.json: /fields/next: a data asset has no objects to reference; "
                                      "use {\"template\": path} or {\"asset\": path}"));

    std::string deep = R"({"name":"L0"})";
    // Wraps the text from the inside out, so L199 ends up as the root and L0 as the deepest of 200
    // objects. Each wrapper adds an object and a list, about 401 JSON levels in all. That stays
    // under the parser limit of 512, so it is the separate limit of 128 object levels that is
    // tested.
    for (int i = 1; i < 200; ++i) deep = R"({"name":"L)" + std::to_string(i) + R"(","children":[)" + deep + "]}";
    log.Clear();
    const LoadResult r = Content::LoadSceneJson(R"({"objects":[)" + deep + "]}", "assets/scenes/Deep.json");
    EXPECT_TRUE(r.loaded);
    EXPECT_THAT(Errors(), Contains(HasSubstr("nested more than 128 levels")));
}

// ---------------------------------------------------------------------------------------------------------
// Scenes through the scene manager

TEST_F(Content_, SceneManagerBuildsScenesFromTheBuildList) {
    // Install supplies both the build list, checked by its count and first path, and the ability
    // to build scenes from files. The short name "Demo" then leads to scenes/Demo.json.
    ASSERT_TRUE(Content::Install());
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
    EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(0), "scenes/Demo.json");

    Scene* demo = SceneManager::LoadScene("Demo");
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(Errors().empty()) << AllErrors();
    ASSERT_EQ(demo->rootCount(), 3);
    GameObject* runner = demo->roots()[0];
    GameObject* gate = demo->roots()[1];
    EXPECT_EQ(gate->name(), "First Gate") << "a template instance takes its authored name, without (Clone)";
    EXPECT_EQ(gate->tag(), "Gate");
    EXPECT_EQ(gate->transform()->localPosition(), Vector3(0, 0, 10));
    auto* spin = runner->GetComponent<Spinner>();
    EXPECT_EQ(spin->target.get(), gate);
    EXPECT_TRUE(spin->targetAtAwake);
    // The speed seen at Awake is the authored 5, not the default of 1, so scenes loaded by the
    // manager also set fields before waking.
    EXPECT_EQ(spin->speedAtAwake, 5.0f);
    auto* gateSpin = gate->GetComponent<Spinner>();
    EXPECT_EQ(gateSpin->target.get(), gate->transform()->GetChild(0)->gameObject())
        << "references inside an instance point into the instance";
    EXPECT_THAT(ct::Journal(), Contains("Runner.Awake"));
    EXPECT_THAT(ct::Journal(), ::testing::Not(Contains("Runner.Start")));
    // Loading wakes the objects, but Start waits for the first step. The journal is checked before
    // and after this call to pin down that order.
    rt.Step();
    EXPECT_THAT(ct::Journal(), Contains("Runner.Start"));

    // The template the instance came from is kept outside the scenes and survives a scene change.
    const std::size_t spinners = FindObjectsOfType<Spinner>(true).size();
    EXPECT_EQ(spinners, 3u) << "template objects are never found by look-ups";
    EXPECT_TRUE(Assets::IsLoaded("templates/Gate.json"));
    ASSERT_NE(SceneManager::LoadScene("AllKinds"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "AllKinds");
    EXPECT_TRUE(Assets::IsLoaded("templates/Gate.json"));
    // Being listed as loaded is not enough; the template must still be usable to create objects
    // after the scene it was first used in has gone.
    EXPECT_NE(Instantiate(Assets::LoadTemplate("templates/Gate.json")), nullptr);

    // A build entry without a file: the load fails with a line naming the file; nothing crashes.
    log.Clear();
    EXPECT_EQ(SceneManager::LoadScene("Empty"), nullptr);
    EXPECT_THAT(Errors(), Contains(HasSubstr("assets/scenes/Empty.json: missing file")));
    // A failed load leaves the current scene active, so the caller is not left without one.
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "AllKinds");
}

TEST_F(Content_, AsyncSceneLoadUsesTheBuilderToo) {
    // Sets up only the builder, and the build list is given by hand on the next line, so the test
    // does not depend on the list that Install reads.
    Content::InstallSceneBuilder();
    SceneManager::SetBuildScenes({"scenes/Demo.json"});
    AsyncOperationPtr op = SceneManager::LoadSceneAsync("Demo");
    rt.RunFrames(3);
    ASSERT_TRUE(op->isDone());
    // An operation can be done and still have failed, so finishing alone does not prove that the
    // scene was built.
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 3);
}

// ---------------------------------------------------------------------------------------------------------
// Data assets and resources

TEST_F(Content_, DataAssetsLoadOncePerPathAndCopiesAreIndependent) {
    auto* hair = Assets::Load<HairData>("data/Hair.json");
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(Assets::Load<HairData>("data/Hair.json"), hair) << "cached per path";
    EXPECT_EQ(hair->assetPath(), "data/Hair.json");
    EXPECT_EQ(hair->type(), Registry::TypeOf<HairData>());

    // The copy has no asset path, so it does not stand in for the file it came from. Loading the
    // path again still means the original.
    HairData* copy = Instantiate(hair);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Hair(Clone)");
    EXPECT_TRUE(copy->assetPath().empty());
    EXPECT_EQ(copy->length, 2.5f);
    EXPECT_THAT(copy->steps, ElementsAre(1, 2, 3));
    EXPECT_EQ(copy->next.get(), hair->next.get()) << "references to other assets are shared";
    // Changes a list, a number and a text in the copy. The list matters most: if its storage were
    // shared, the original would now show four elements.
    copy->steps.push_back(4);
    copy->length = 10;
    copy->label = "changed";
    EXPECT_THAT(hair->steps, ElementsAre(1, 2, 3)) << "the original never changes";
    EXPECT_EQ(hair->length, 2.5f);
    EXPECT_EQ(hair->label, "afro");
    HairData* copyOfCopy = Instantiate(copy);
    EXPECT_EQ(copyOfCopy->name(), "Hair(Clone)(Clone)");
    // The second copy is taken from the changed one and carries the extra 4, so copying uses the
    // present state and does not read the file again.
    EXPECT_THAT(copyOfCopy->steps, ElementsAre(1, 2, 3, 4));

    // A copy of a derived type is that type.
    auto* settings = Resources::Load<ct::BigHairData>("Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->extra, 7.0f);
    ct::BigHairData* sc = Instantiate(settings);
    EXPECT_EQ(sc->extra, 7.0f);
    EXPECT_EQ(sc->label, "settings");

    log.Clear();
    // The path is already loaded as a HairData, and the type is checked on this request too. A
    // mismatch returns null with an error and leaves the loaded asset alone.
    EXPECT_EQ(Assets::Load<ct::OtherData>("data/Hair.json"), nullptr);
    EXPECT_THAT(Errors(), ElementsAre("assets/data/Hair.json: the asset is a Test.Hair.HairData, expected a Test.OtherData."));
}

TEST_F(Content_, DestroyedAssetsReadNullAndReload) {
    auto* hair = Assets::Load<HairData>("data/Hair.json");
    Ref<HairData> ref = hair;
    Destroy(hair);
    // Destroy takes effect during the step, and only after it are the reference and the loaded
    // state checked. The next Load then builds a new object from the file.
    rt.Step();
    EXPECT_FALSE(ref) << "Refs to a destroyed asset read null";
    EXPECT_FALSE(Assets::IsLoaded("data/Hair.json"));
    HairData* again = Assets::Load<HairData>("data/Hair.json");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->length, 2.5f);

    Ref<HairData> fromOtherRuntime;
    {
        // While the inner runtime lives, the static Assets calls work on its store, so the same
        // path gives a different object. When the block ends the calls go to the outer runtime
        // again, whose asset is unharmed.
        Runtime inner;
        fromOtherRuntime = Assets::Load<HairData>("data/Hair.json");
        ASSERT_TRUE(fromOtherRuntime);
        EXPECT_NE(fromOtherRuntime.get(), again) << "each runtime has its own store";
    }
    EXPECT_FALSE(fromOtherRuntime) << "the store ends with its runtime";
    EXPECT_TRUE(Ref<HairData>(again));

    Ref<Template> gate = Assets::LoadTemplate("templates/Gate.json");
    Ref<HairData> cached = again;
    Assets::UnloadAll();
    // Unlike Destroy above, UnloadAll is checked without a step in between: both references must
    // already read null here.
    EXPECT_FALSE(gate);
    EXPECT_FALSE(cached);
    EXPECT_FALSE(Assets::IsLoaded("data/Hair.json"));
    rt.Step();
    HairData* fresh = Assets::Load<HairData>("data/Hair.json");
    ASSERT_NE(fresh, nullptr);
    // HairNext was unloaded together with Hair, so this reference is filled only if the load
    // brings it back as well.
    EXPECT_TRUE(fresh->next) << "a fresh load resolves its references again";
}

TEST_F(Content_, ResourcesLoadByName) {
    EXPECT_NE(Resources::Load<HairData>("Settings"), nullptr) << "a derived asset loads as its base";
    // The requested type decides what a template resource yields: its root object for GameObject,
    // a component for Spinner below, and the Template itself when no type is given. All three come
    // from the same file.
    GameObject* popupRoot = Resources::Load<GameObject>("Popup");
    ASSERT_NE(popupRoot, nullptr);
    EXPECT_FALSE(popupRoot->activeInHierarchy()) << "a template root never runs";
    auto* spin = Resources::Load<Spinner>("Popup");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->speed, 8.0f);
    EXPECT_NE(dynamic_cast<Template*>(Resources::Load("Popup")), nullptr);
    EXPECT_NE(dynamic_cast<ct::BigHairData*>(Resources::Load("Settings")), nullptr);
    // The root from Load belongs to the template and stays inactive. Objects meant for the scene
    // have to be made from it with Instantiate, which also adds "(Clone)" to the name.
    GameObject* popup = Instantiate(popupRoot);
    EXPECT_EQ(popup->name(), "Popup(Clone)");
    EXPECT_TRUE(Errors().empty()) << AllErrors();

    EXPECT_EQ(Resources::Load<HairData>("Missing"), nullptr);
    EXPECT_THAT(Errors(), ElementsAre("Resources.Load: there is no resource named \"Missing\" (assets/resources/Missing.json)."));
    log.Clear();
    // The name is placed below the resources folder, and a name that climbs out with ".." is
    // refused by the path check, not treated as a missing file.
    EXPECT_EQ(Resources::Load<GameObject>("../data/Hair"), nullptr);
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("must stay inside the assets folder")));
    log.Clear();
    EXPECT_EQ(Resources::Load<ct::OtherData>("Settings"), nullptr);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(Content_, AssetsRootComesFromSetRootThenTheEnvironment) {
    // The folder does not have to exist, since the root is only joined with relative paths here.
    // An empty string, set further down, removes the override.
    Resources::SetRoot("/somewhere/else");
    EXPECT_EQ(Resources::root(), "/somewhere/else");
    EXPECT_EQ(Resources::FullPath("data/X.json"), "/somewhere/else/data/X.json");
    Resources::SetRoot("");
    const char* env = std::getenv("HX_ASSETS_DIR");
    // Without an override the environment variable decides, and an empty variable counts as not
    // set. The last resort is the macro of the same name, fixed when the test is built.
    EXPECT_EQ(Resources::root(), env && *env ? std::string(env) : std::string(HX_ASSETS_DIR));
}

}  // namespace
