// JSON content loader (scenes, templates, data assets), reference resolution, build list, writers.

#include "engine/content.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "content_state.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace Engine {

using nlohmann::json;

namespace detail {

namespace {

// Roots are depth 0, so depth 128 is still built and 129 is refused. This bounds the recursion of
// BuildObject.
constexpr int kMaxObjectDepth = 128;

std::string Quoted(std::string_view s) { return QuotedJson(s); }

/// What a reference in content names.
struct RefForm {
    enum class Kind { Id, Path, Template, Asset, Bad };
    // Starts as Bad so that ParseRefForm can return early on any form it does not recognise;
    // callers turn Bad into an error message.
    Kind kind = Kind::Bad;
    std::string text;
};

/// null is handled by the value type; here: "#id", "Root/Child", "templates/X.json", "data/X.json", or an
/// object with exactly one of "id", "path", "template", "asset".
RefForm ParseRefForm(const json& form, RefCategory category) {
    RefForm out;
    if (form.is_string()) {
        const auto& s = form.get_ref<const std::string&>();
        if (s.empty()) return out;
        if (s[0] == '#') {
            out.kind = RefForm::Kind::Id;
            out.text = s.substr(1);
        } else if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0) {
            // A bare string ending in ".json" does not say what it names, so the wanted type
            // decides: "x/Door.json" is an asset path for an asset reference and a template path
            // for every other kind. A string that is just ".json" fails the length test and counts
            // as an object path.
            out.kind = category == RefCategory::Asset ? RefForm::Kind::Asset : RefForm::Kind::Template;
            out.text = s;
        } else {
            out.kind = RefForm::Kind::Path;
            out.text = s;
        }
        return out;
    }
    // The object form must have exactly one key. An unknown key still fills text but leaves the
    // kind Bad, so the reference is refused.
    if (form.is_object() && form.size() == 1) {
        const auto it = form.begin();
        if (!it.value().is_string()) return out;
        const std::string& key = it.key();
        out.text = it.value().get<std::string>();
        if (key == "id")
            out.kind = RefForm::Kind::Id;
        else if (key == "path")
            out.kind = RefForm::Kind::Path;
        else if (key == "template")
            out.kind = RefForm::Kind::Template;
        else if (key == "asset")
            out.kind = RefForm::Kind::Asset;
    }
    return out;
}

std::string BadRefMessage(const json& form) {
    return "expected a reference (null, \"#id\", \"Root/Child\", {\"template\": path} or {\"asset\": path}), got " +
           Got(form);
}

std::string WantedName(const ValueType& type) {
    const std::string n = type.typeName();  // "Ref<X>"
    // Strips "Ref<" and ">": "Ref<Door>" has 9 characters, so substr(4, 4) gives "Door". Names of
    // 5 characters or fewer are returned unchanged.
    return n.size() > 5 ? n.substr(4, n.size() - 5) : n;
}

/// Turns a found object into the target a reference of `type` wants; null with `why` set when it does not fit.
Object* FitTarget(Object* found, const ValueType& type, std::string& why) {
    // A found object is either a GameObject or a component; the conversions below let content name
    // one where the other is wanted, such as a component's id for a reference to its GameObject.
    auto* go = dynamic_cast<GameObject*>(found);
    auto* comp = go ? nullptr : dynamic_cast<Component*>(found);
    switch (type.refCategory()) {
        case RefCategory::GameObject:
            if (go) return go;
            if (comp) return comp->gameObject();
            break;
        case RefCategory::Transform:
            if (go) return go->transform();
            if (comp) return comp->transform();
            break;
        case RefCategory::Component:
            if (comp) {
                if (type.Accept(comp)) return comp;
                why = Quoted(comp->name()) + " component is a " + NameOf(typeid(*comp)) + ", expected a " + WantedName(type);
                return nullptr;
            }
            if (go) {
                // The first component in index order that the type accepts wins. To reach a later
                // one of the same type, content has to give that component an id.
                for (int i = 0; i < go->componentCount(); ++i)
                    if (Component* c = go->GetComponentAt(i); c && type.Accept(c)) return c;
                why = Quoted(go->name()) + " has no " + WantedName(type);
                return nullptr;
            }
            break;
        // No object in a tree can satisfy these two categories, so they fall through to the
        // general message.
        case RefCategory::Template:
        case RefCategory::Asset: break;
    }
    why = "expected a reference to a " + WantedName(type);
    return nullptr;
}

using ErrorFn = std::function<void(const std::string&)>;

/// Resolves {"template": path} / {"asset": path}; problems go to error.
void ResolveFileReference(const RefForm& form, const ValueType& type, void* value, const ErrorFn& error) {
    std::string why;
    if (form.kind == RefForm::Kind::Template) {
        if (type.refCategory() == RefCategory::Asset) {
            error("expected a data asset path for a " + WantedName(type) + ", got template path " + Quoted(form.text));
            return;
        }
        // A template whose tree was destroyed counts as not loaded, because both uses below need
        // its root.
        Template* t = LoadTemplateFile(form.text);
        if (!t || !t->root()) {
            error("cannot load template " + Quoted(form.text));
            return;
        }
        if (type.refCategory() == RefCategory::Template) {
            type.SetRef(value, t);
            return;
        }
        // A reference to a GameObject, transform or component may also name a template file. It is
        // then set to the template's own root, or to a part of it, and not to a fresh copy.
        if (Object* target = FitTarget(t->root(), type, why)) {
            type.SetRef(value, target);
            return;
        }
        error("template " + Quoted(form.text) + ": " + why);
        return;
    }
    // Asset
    if (type.refCategory() != RefCategory::Asset) {
        error("expected a template or object reference for a " + WantedName(type) + ", got asset path " +
                Quoted(form.text));
        return;
    }
    ScriptableObject* a = LoadAssetFile(form.text);
    if (!a) {
        error("cannot load data asset " + Quoted(form.text));
        return;
    }
    // The path may lead to an asset of another type. It is checked before SetRef, so on a mismatch
    // the value is left as it was.
    if (!type.Accept(a)) {
        error("data asset " + Quoted(form.text) + " is a " + NameOf(typeid(*a)) + ", expected a " + WantedName(type));
        return;
    }
    type.SetRef(value, a);
}

/// One file being loaded: reports errors with the file and JSON path, keeps local ids and the references
/// to resolve once every object exists.
class FileReader final : public FieldReader {
public:
    // hasObjects is true for scenes and templates and false for data assets. It decides whether
    // references wait for ResolvePending or are resolved at once, and whether ids and object paths
    // are allowed.
    FileReader(std::string display, bool hasObjects) : display_(std::move(display)), hasObjects_(hasObjects) {}

    void Error(std::string_view message) override { ErrorAt(Pointer(), message); }
    void ErrorAt(const std::string& pointer, std::string_view message) {
        // Counts for this file only. A template loaded on the way has its own reader, so its inner
        // errors are logged there and do not add to this number.
        ++errors;
        Debug::LogError(display_ + ": " + (pointer.empty() ? std::string() : pointer + ": ") + std::string(message));
    }
    /// A problem with the file as a whole.
    void FileError(std::string_view message) {
        ++errors;
        Debug::LogError(display_ + ": " + std::string(message));
    }

    void ReadReference(const json& form, const ValueType& type, void* value) override {
        // Called for each reference while fields are being read. Object references are stored for
        // later because the target may come further down in the file.
        const RefForm s = ParseRefForm(form, type.refCategory());
        switch (s.kind) {
            case RefForm::Kind::Bad: Error(BadRefMessage(form)); return;
            case RefForm::Kind::Asset:
            case RefForm::Kind::Template:
                // After the file's own template is cached, so a template may reference itself, also through
                // an asset that references it back.
                if (hasObjects_) {
                    // The JSON pointer is saved now because the scopes that make it up will have
                    // closed by the time the reference is resolved. The value's address is saved
                    // raw, so the field it points to must not move or be freed before
                    // ResolvePending.
                    pending_.push_back({Pointer(), s, &type, value});
                    return;
                }
                ResolveFileReference(s, type, value, [this](const std::string& m) { Error(m); });
                return;
            case RefForm::Kind::Id:
            case RefForm::Kind::Path:
                if (!hasObjects_) {
                    Error("a data asset has no objects to reference; use {\"template\": path} or {\"asset\": path}");
                    return;
                }
                // Refused here rather than in ResolvePending, because an id or object path can
                // never lead to a template or data asset.
                if (type.refCategory() == RefCategory::Template || type.refCategory() == RefCategory::Asset) {
                    Error("expected a " + std::string(type.refCategory() == RefCategory::Template ? "template" : "data asset") +
                          " path for a " + WantedName(type) + ", got a reference to an object in this file");
                    return;
                }
                pending_.push_back({Pointer(), s, &type, value});
                return;
        }
    }

    /// Registers a local id; false (error logged) when it is taken.
    bool AddId(const std::string& id, Object* target) {
        if (id.empty()) {
            Error("an id must not be empty");
            return false;
        }
        // emplace does not overwrite, so the first object keeps the id and references to it still
        // resolve; the second object stays in the tree without an id.
        if (!ids_.emplace(id, target).second) {
            Error("the id " + Quoted(id) + " is used twice in this file");
            return false;
        }
        return true;
    }

    /// Sets every reference to an object of this file.
    void ResolvePending() {
        // Runs once after the whole tree is built, and after roots has been filled, since path
        // lookups start there. A failed reference is logged and skipped, so the others are still
        // set.
        for (const Pending& p : pending_) {
            if (p.form.kind == RefForm::Kind::Template || p.form.kind == RefForm::Kind::Asset) {
                ResolveFileReference(p.form, *p.type, p.value, [&](const std::string& m) { ErrorAt(p.pointer, m); });
                continue;
            }
            Object* found = nullptr;
            if (p.form.kind == RefForm::Kind::Id) {
                auto it = ids_.find(p.form.text);
                if (it == ids_.end()) {
                    ErrorAt(p.pointer, "dangling reference: no object or component with id " + Quoted(p.form.text) + " in this file");
                    continue;
                }
                found = it->second;
            } else {
                found = FindPath(p.form.text);
                if (!found) {
                    ErrorAt(p.pointer, "dangling reference: no object at path " + Quoted(p.form.text) + " in this file");
                    continue;
                }
            }
            // Creating later objects or components can destroy earlier ones, so the target is
            // tested before it is cast and used.
            if (!found->alive()) {
                ErrorAt(p.pointer, "dangling reference: " + Quoted(p.form.text) + " was destroyed while loading");
                continue;
            }
            std::string why;
            if (Object* target = FitTarget(found, *p.type, why))
                p.type->SetRef(p.value, target);
            else
                ErrorAt(p.pointer, why);
        }
        // Emptied so that the raw value addresses are not used a second time.
        pending_.clear();
    }

    // The top-level objects, in file order. The document builders fill this before ResolvePending;
    // an object path whose root is not listed here is reported as dangling.
    std::vector<GameObject*> roots;
    int errors = 0;
    const std::string& display() const { return display_; }

private:
    // One reference waiting for its target: where it stands in the file, what it names, the type
    // it must fit and the field to set.
    struct Pending {
        std::string pointer;
        RefForm form;
        const ValueType* type;
        void* value;
    };

    // Looks up a path whose first part is a root's name. For "/Level/Door/Handle" the leading
    // slash is dropped, "Level" is matched against the roots and "Door/Handle" is searched below
    // that root. When two roots share a name, the search moves on if the first has no such child.
    GameObject* FindPath(std::string_view path) const {
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        const std::size_t cut = path.find('/');
        const std::string_view first = path.substr(0, cut);
        const std::string_view rest = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        for (GameObject* root : roots) {
            if (!root->alive() || root->name() != first) continue;
            if (rest.empty()) return root;
            if (Transform* t = root->transform()->Find(rest)) return t->gameObject();
        }
        return nullptr;
    }

    std::string display_;
    bool hasObjects_;
    std::unordered_map<std::string, Object*> ids_;
    std::vector<Pending> pending_;
};

// --- files -----------------------------------------------------------------------------------------------

bool ReadText(std::string_view path, const std::string& display, std::string& out) {
    // The path is checked before it is joined to the content folder, so a refused path never
    // reaches the file system.
    std::string why;
    if (!ValidAssetPath(path, &why)) {
        Debug::LogError(display + ": " + why);
        return false;
    }
    const std::string full = Resources::FullPath(path);
    std::error_code ec;
    // The error_code overload reports file system trouble through its result instead of throwing,
    // so it ends in the same message as a missing file.
    if (!std::filesystem::is_regular_file(full, ec)) {
        Debug::LogError(display + ": missing file (looked for " + full + ")");
        return false;
    }
    // Binary mode keeps the bytes as they are on disk, without line-end conversion.
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        Debug::LogError(display + ": cannot be read");
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = std::move(ss).str();
    return true;
}

bool ParseText(std::string_view text, const std::string& display, json& out) {
    // Nesting is measured on the raw text, so an over-deep document is refused before any JSON
    // tree is built from it.
    if (!JsonTextWithinDepth(text)) {
        Debug::LogError(display + ": invalid JSON: nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
        return false;
    }
    try {
        out = json::parse(text);
        return true;
    } catch (const json::exception& e) {
        std::string what = e.what();
        if (const std::size_t cut = what.find("] "); what.rfind("[json.exception", 0) == 0 && cut != std::string::npos)
            what = what.substr(cut + 2);
        Debug::LogError(display + ": invalid JSON: " + what);
        return false;
    }
}

bool ReadDocument(std::string_view path, const std::string& display, json& doc) {
    std::string text;
    return ReadText(path, display, text) && ParseText(text, display, doc);
}

// Every level loads the game scene again: its parsed document is kept with the text it came from and
// reused while the file still reads the same (the file is read each time, so an edited file is parsed
// again). Null when the file cannot be read or parsed (logged). Main thread only, as scene loads.
std::shared_ptr<const json> ReadSceneDocument(std::string_view path, const std::string& display) {
    std::string text;
    if (!ReadText(path, display, text)) return nullptr;
    struct Parsed {
        std::string text;
        std::shared_ptr<const json> doc;
    };
    static std::unordered_map<std::string, Parsed> parsed;
    // On the first load this creates an empty entry, whose null doc makes the comparison below
    // fail and the text get parsed.
    Parsed& entry = parsed[std::string(path)];
    if (entry.doc && entry.text == text) return entry.doc;
    // Parsed into a new document instead of changing the cached one, which a caller may still be
    // reading through its shared pointer.
    auto doc = std::make_shared<json>();
    if (!ParseText(text, display, *doc)) {
        // Also drops an earlier good document when the edited file no longer parses, so the next
        // call parses again. The reference "entry" is invalid after this.
        parsed.erase(std::string(path));
        return nullptr;
    }
    entry.text = std::move(text);
    entry.doc = std::move(doc);
    return entry.doc;
}

// --- objects ---------------------------------------------------------------------------------------------

void ReadTransform(const json& j, Transform& t, FileReader& r) {
    if (!j.is_object()) {
        r.Error("expected {\"position\", \"rotation\", \"scale\"}, got " + Got(j));
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A Scope adds its key to the reader's JSON pointer until the block ends, so errors raised
        // inside name the exact place in the file.
        FieldReader::Scope at(r, it.key());
        if (it.key() == "position") {
            // Starts from the current value and writes back only when the read succeeds. A missing
            // or bad key therefore keeps what is there, which for a template instance is the value
            // copied from the template.
            Vector3 p = t.localPosition();
            if (ValueTypeOf<Vector3>().Read(it.value(), &p, r)) t.SetLocalPosition(p);
        } else if (it.key() == "rotation") {
            Quaternion q = t.localRotation();
            if (ValueTypeOf<Quaternion>().Read(it.value(), &q, r)) t.SetLocalRotation(q);
        } else if (it.key() == "scale") {
            Vector3 s = t.localScale();
            if (ValueTypeOf<Vector3>().Read(it.value(), &s, r)) t.SetLocalScale(s);
        } else {
            r.Error("unknown key " + Quoted(it.key()) + " (a transform has position, rotation and scale)");
        }
    }
}

// Returns false both when the key is missing and when its value is not a string, but logs an error
// only for the latter. In both cases out is untouched, so callers can preset a default.
bool ReadString(const json& j, const char* key, std::string& out, FileReader& r) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    FieldReader::Scope at(r, key);
    if (!it->is_string()) {
        r.Error("expected a string, got " + Got(*it));
        return false;
    }
    out = it->get<std::string>();
    return true;
}

/// Applies name / id / tag / layer / active / transform of an object entry.
void ReadCommon(const json& j, GameObject& go, FileReader& r) {
    std::string s;
    if (ReadString(j, "id", s, r)) {
        // ReadString's own scope has closed by now; this one puts "/id" back into the pointer for
        // the errors AddId may log.
        FieldReader::Scope at(r, "id");
        r.AddId(s, &go);
    }
    if (ReadString(j, "tag", s, r)) go.SetTag(s);
    if (auto it = j.find("layer"); it != j.end()) {
        FieldReader::Scope at(r, "layer");
        int layer = 0;
        if (ValueTypeOf<int>().Read(*it, &layer, r)) {
            // 0 and 31 are accepted, 32 and -1 are reported. On an error the object keeps the
            // layer it had.
            if (layer < 0 || layer > 31)
                r.Error("a layer is 0..31, got " + std::to_string(layer));
            else
                go.SetLayer(layer);
        }
    }
    if (auto it = j.find("active"); it != j.end()) {
        FieldReader::Scope at(r, "active");
        bool active = true;
        if (ValueTypeOf<bool>().Read(*it, &active, r)) go.SetActive(active);
    }
    if (auto it = j.find("transform"); it != j.end()) {
        FieldReader::Scope at(r, "transform");
        ReadTransform(*it, *go.transform(), r);
    }
}

// Adds one component to an object. Everything about the type is checked before AddTo, so a bad
// entry leaves the object unchanged.
void ReadComponent(const json& j, GameObject& go, FileReader& r) {
    if (!j.is_object()) {
        r.Error("expected a component {\"type\": ..., \"fields\": {...}}, got " + Got(j));
        return;
    }
    std::string typeName;
    if (!ReadString(j, "type", typeName, r)) {
        // ReadString has already reported a "type" that is not a string; only a missing key still
        // needs its error here.
        if (!j.contains("type")) r.Error("a component needs a \"type\"");
        return;
    }
    const TypeInfo* type = Registry::Find(typeName);
    {
        FieldReader::Scope at(r, "type");
        if (!type) {
            if (typeName == "Transform")
                r.Error("the transform is authored in the object's \"transform\", not as a component");
            else
                r.Error("unknown component type " + Quoted(typeName) + " (not registered, or the short name is ambiguous)");
            return;
        }
        if (type->category() != TypeCategory::Component) {
            r.Error(type->name() + " is not a component type");
            return;
        }
        if (!type->canCreate()) {
            r.Error("component type " + type->name() + " cannot be created (abstract or not default-constructible)");
            return;
        }
    }
    // An unknown key is reported, but the component is still created from the keys that are known.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "type" && k != "id" && k != "enabled" && k != "fields") {
            FieldReader::Scope at(r, k);
            r.Error("unknown key " + Quoted(k) + " (a component has type, id, enabled and fields)");
        }
    }
    Component* c = type->AddTo(go);
    if (!c) return;
    std::string id;
    if (ReadString(j, "id", id, r)) {
        FieldReader::Scope at(r, "id");
        r.AddId(id, c);
    }
    if (auto it = j.find("enabled"); it != j.end()) {
        FieldReader::Scope at(r, "enabled");
        bool enabled = true;
        // Only false is acted on; true, or leaving the key out, keeps the state the component was
        // created with.
        if (ValueTypeOf<bool>().Read(*it, &enabled, r) && !enabled) c->SetEnabled(false);
    }
    if (auto it = j.find("fields"); it != j.end()) {
        FieldReader::Scope at(r, "fields");
        // ReadFields works on an untyped address, so the component must first go through the
        // type's own Cast. Object references met in the fields are queued in the reader, not set
        // yet.
        if (void* instance = type->Cast(*c)) type->ReadFields(*it, instance, r);
    }
}

GameObject* BuildObject(const json& j, Transform* parent, FileReader& r, int depth);

// Runs one piece's reader; a fault of the JSON library on odd input skips that piece, not the file.
template <class Fn>
void Skippable(FileReader& r, Fn&& fn) {
    // Only exceptions of the JSON library are caught; anything else passes through to the caller.
    // The error is logged at the scope that was open around the call, since inner scopes have
    // unwound.
    try {
        fn();
    } catch (const json::exception& e) {
        r.Error(std::string("skipped: ") + e.what());
    }
}

// Builds an object entry that names a template, by copying the template's tree below parent and
// then applying the overrides from the entry.
GameObject* BuildInstance(const json& j, Transform* parent, FileReader& r) {
    std::string path;
    if (!ReadString(j, "template", path, r)) return nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // "components" and "children" are not in this list: an instance takes them from its
        // template, and giving them here is reported while the rest of the entry still applies.
        if (k != "template" && k != "name" && k != "id" && k != "tag" && k != "layer" && k != "active" && k != "transform") {
            FieldReader::Scope at(r, k);
            r.Error("unknown key " + Quoted(k) +
                    " (a template instance takes template, name, id, tag, layer, active and transform)");
        }
    }
    // This may load another file in the middle of building the current one. It returns null when
    // that template is itself still being built, which is how a template that contains itself
    // ends.
    Template* t = LoadTemplateFile(path);
    if (!t || !t->root()) {
        FieldReader::Scope at(r, "template");
        r.Error("cannot load template " + Quoted(path));
        return nullptr;
    }
    InstantiateParams p;
    p.parent = parent;
    CopyMap map;
    GameObject* go = CopyTree(*t->root(), p, false, map);
    if (!go) return nullptr;
    std::string name;
    // Overrides come after the copy, or the template's values would replace them. Keys that are
    // left out keep what the copy has.
    if (ReadString(j, "name", name, r)) go->SetName(name);
    ReadCommon(j, *go, r);
    return go;
}

// Builds one object with its components and, by recursion, its children. Returns null when nothing
// was built; problems inside the object are logged and the object is kept.
GameObject* BuildObject(const json& j, Transform* parent, FileReader& r, int depth) {
    if (!j.is_object()) {
        r.Error("expected an object {\"name\": ..., \"components\": [...]}, got " + Got(j));
        return nullptr;
    }
    if (depth > kMaxObjectDepth) {
        r.Error("objects are nested more than " + std::to_string(kMaxObjectDepth) + " levels deep; the rest is skipped");
        return nullptr;
    }
    // The "template" key alone decides the form, so an entry with both "template" and "components"
    // is treated as an instance.
    if (j.contains("template")) return BuildInstance(j, parent, r);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "name" && k != "id" && k != "tag" && k != "layer" && k != "active" && k != "transform" &&
            k != "components" && k != "children") {
            FieldReader::Scope at(r, k);
            r.Error("unknown key " + Quoted(k) +
                    " (an object has name, id, tag, layer, active, transform, components and children)");
        }
    }
    // Used when "name" is missing or not a string, since ReadString leaves it unchanged then.
    std::string name = "GameObject";
    ReadString(j, "name", name, r);
    GameObject* go = GameObject::Create(std::move(name), parent);
    if (!go) {
        r.Error("the object could not be created");
        return nullptr;
    }
    ReadCommon(j, *go, r);
    if (auto it = j.find("components"); it != j.end()) {
        FieldReader::Scope at(r, "components");
        if (!it->is_array()) {
            r.Error("expected a list of components, got " + Got(*it));
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                FieldReader::Scope ai(r, i);
                // Each component has its own guard, so one the JSON library fails on does not stop
                // the ones after it.
                Skippable(r, [&] { ReadComponent((*it)[i], *go, r); });
            }
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        FieldReader::Scope at(r, "children");
        if (!it->is_array()) {
            r.Error("expected a list of objects, got " + Got(*it));
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                FieldReader::Scope ai(r, i);
                // The result is ignored because a built child is already attached through its
                // parent transform. A child that fails is left out and its siblings still load.
                Skippable(r, [&] { BuildObject((*it)[i], go->transform(), r, depth + 1); });
            }
        }
    }
    return go;
}

void CheckTopKeys(const json& doc, std::initializer_list<const char*> allowed, FileReader& r) {
    // Reports unknown keys but rejects nothing; the caller goes on with the keys it knows.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) {
            FieldReader::Scope at(r, it.key());
            r.Error("unknown key " + Quoted(it.key()));
        }
    }
}

// --- documents -------------------------------------------------------------------------------------------

/// Builds a template from a parsed document; `path` empty for loose templates.
Template* TemplateFromDoc(const std::string& path, const json& doc, const std::string& display) {
    ContentState& s = State();
    FileReader r(display, true);
    if (!doc.is_object() || !doc.contains("root")) {
        // A document with "objects" is most likely a scene passed to the wrong loader, so the
        // message says that instead of only naming the expected form.
        r.FileError(doc.is_object() && doc.contains("objects") ? "is a scene, expected a template {\"root\": {...}}"
                                                              : "expected a template {\"root\": {...}}");
        return nullptr;
    }
    GameObject* holder = TemplateHolder(s);
    if (!holder) return nullptr;
    CheckTopKeys(doc, {"root"}, r);
    // While the path is in this set, a request for the same template is refused. If A holds an
    // instance of B and B holds one of A, the inner load of A returns null instead of recursing
    // without end.
    if (!path.empty()) s.loadingTemplates.insert(path);
    GameObject* root = nullptr;
    {
        FieldReader::Scope at(r, "root");
        // The tree is built below the deactivated holder, apart from the objects of the game's
        // scenes.
        Skippable(r, [&] { root = BuildObject(doc["root"], holder->transform(), r, 0); });
    }
    // Removed before the null test below, so a failed build does not leave the path blocked for
    // later loads.
    if (!path.empty()) s.loadingTemplates.erase(path);
    if (!root) {
        r.FileError("the template has no root object; not loaded");
        return nullptr;
    }
    // Lets object paths resolve; they begin with the root's own name, as in "Root/Child".
    r.roots.push_back(root);
    std::unique_ptr<Template> owned = TemplateAccess::New(root, path);
    Template* t = owned.get();
    // Cached before its references resolve so a template may reference itself.
    if (path.empty())
        s.looseTemplates.push_back(std::move(owned));
    else
        s.templates[path] = std::move(owned);
    // By now the template is out of loadingTemplates and in the cache, so a reference to its own
    // path finds it. Unresolved references are logged and the template is still returned.
    r.ResolvePending();
    return t;
}

ScriptableObject* AssetFromDoc(const std::string& path, const json& doc, const std::string& display) {
    ContentState& s = State();
    // False means the file has no objects: file references in its fields are resolved at once, and
    // ids or object paths are errors.
    FileReader r(display, false);
    if (!doc.is_object() || !doc.contains("type")) {
        r.FileError(doc.is_object() && doc.contains("root") ? "is a template, expected a data asset {\"type\": ..., \"fields\": {...}}"
                                                            : "expected a data asset {\"type\": ..., \"fields\": {...}}");
        return nullptr;
    }
    CheckTopKeys(doc, {"type", "name", "fields"}, r);
    std::string typeName;
    {
        FieldReader::Scope at(r, "type");
        if (!doc["type"].is_string()) {
            r.Error("expected a type name, got " + Got(doc["type"]));
            return nullptr;
        }
        typeName = doc["type"].get<std::string>();
    }
    const TypeInfo* type = Registry::Find(typeName);
    std::unique_ptr<ScriptableObject> owned;
    {
        FieldReader::Scope at(r, "type");
        if (!type) {
            r.Error("unknown data asset type " + Quoted(typeName) + " (not registered, or the short name is ambiguous); not loaded");
            return nullptr;
        }
        // Components are registered in the same registry, so a name that is found may still be of
        // the wrong category.
        if (type->category() != TypeCategory::Asset) {
            r.Error(type->name() + " is not a data asset type; not loaded");
            return nullptr;
        }
        owned = type->CreateAsset();
        if (!owned) {
            r.Error("data asset type " + type->name() + " cannot be created (abstract or not default-constructible)");
            return nullptr;
        }
    }
    // The default name is the file name without its extension: "data/Sword.json" gives "Sword". A
    // loose asset uses its source name the same way. A "name" key replaces it.
    std::string name = std::filesystem::path(path.empty() ? display : path).stem().string();
    ReadString(doc, "name", name, r);
    owned->SetName(std::move(name));
    AssetAccess::SetPath(*owned, path);
    ScriptableObject* a = owned.get();
    // Cached before its fields are read so assets may reference each other in a cycle.
    if (path.empty())
        s.looseAssets.push_back(std::move(owned));
    else
        s.assets[path] = std::move(owned);
    if (auto it = doc.find("fields"); it != doc.end()) {
        FieldReader::Scope at(r, "fields");
        // Errors in the fields do not undo the load. The asset stays in the cache and is returned
        // with the fields that could be read.
        Skippable(r, [&] { type->ReadFields(*it, type->Cast(*a), r); });
    }
    return a;
}

// Builds a scene's objects. With a wrong overall form nothing is created and loaded stays false;
// after that, problems with single objects only raise errors.
LoadResult SceneFromDoc(const json& doc, const std::string& display) {
    LoadResult result;
    FileReader r(display, true);
    if (!doc.is_object() || !doc.contains("objects")) {
        r.FileError(doc.is_object() && doc.contains("root") ? "is a template, expected a scene {\"objects\": [...]}"
                                                            : "expected a scene {\"objects\": [...]}");
        result.errors = r.errors;
        return result;
    }
    CheckTopKeys(doc, {"objects"}, r);
    const json& objects = doc["objects"];
    {
        FieldReader::Scope at(r, "objects");
        if (!objects.is_array()) {
            r.Error("expected a list of objects, got " + Got(objects));
            result.errors = r.errors;
            return result;
        }
        // Lives until the end of this block, so ResolvePending must stay inside it; otherwise
        // components could wake with references still unset.
        WakeSuspender suspend;  // nothing wakes before every reference is set
        for (std::size_t i = 0; i < objects.size(); ++i) {
            FieldReader::Scope ai(r, i);
            Skippable(r, [&] {
                // Only objects that were built become roots, so FindPath has no null entries to
                // deal with.
                if (GameObject* go = BuildObject(objects[i], nullptr, r, 0)) r.roots.push_back(go);
            });
        }
        r.ResolvePending();
    }
    // True even when errors is above zero. Callers that want a flawless load must look at errors
    // as well.
    result.loaded = true;
    result.errors = r.errors;
    return result;
}

// Returns the cached template if it is still usable. A dead entry is taken out of the map, so the
// caller loads the file again under the same key.
Template* CachedTemplate(ContentState& s, const std::string& key) {
    auto it = s.templates.find(key);
    if (it == s.templates.end()) return nullptr;
    Template* t = it->second.get();
    if (t->alive() && t->root()) return t;
    // Its tree was destroyed: forget it (Refs to it read null) and load again.
    TemplateAccess::Kill(*t);
    // Moved to the loose list instead of being freed here, so raw pointers to the old template
    // stay readable until the next sweep. The move must come before the erase, which destroys the
    // map slot.
    s.looseTemplates.push_back(std::move(it->second));
    s.templates.erase(it);
    s.sweepNeeded = true;
    return nullptr;
}

// The same for data assets, which need no root: a dead one is handed to the sweep and the caller
// loads a new one.
ScriptableObject* CachedAsset(ContentState& s, const std::string& key) {
    auto it = s.assets.find(key);
    if (it == s.assets.end()) return nullptr;
    if (it->second->alive()) return it->second.get();
    s.looseAssets.push_back(std::move(it->second));
    s.assets.erase(it);
    s.sweepNeeded = true;
    return nullptr;
}

}  // namespace

// For messages only; files are opened through Resources::FullPath. "scenes/A.json" is shown as
// "assets/scenes/A.json".
std::string DisplayPath(std::string_view path) { return "assets/" + std::string(path); }

// Checks the form of a path, not whether the file exists. why may be null when the caller does not
// need the reason.
bool ValidAssetPath(std::string_view path, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.empty()) return fail("an empty asset path");
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return fail("asset paths are relative to the assets folder and use '/'");
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without another '/', find returns npos and min turns it into the end of the path. For
        // "a/b" the parts are [0,1) and [2,3), then start is 4 and the loop ends. Only a part that
        // is exactly ".." is refused, so "a..b" passes.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view seg = path.substr(start, end - start);
        if (seg == "..") return fail("asset paths must stay inside the assets folder (no \"..\")");
        start = end + 1;
    }
    return true;
}

// Returns the cached template or loads the file; null means the reason was logged. The pointer
// belongs to the store.
Template* LoadTemplateFile(std::string_view path) {
    ContentState& s = State();
    const std::string key(path);
    if (Template* t = CachedTemplate(s, key)) return t;
    const std::string display = DisplayPath(path);
    // Tested after the cache, so a template that is cached and only resolving its references can
    // still be found. What is caught here is a template whose objects are still being built.
    if (s.loadingTemplates.count(key)) {
        Debug::LogError(display + ": the template contains itself (through template instances); the inner copy is skipped");
        return nullptr;
    }
    if (!Runtime::Current()) {
        Debug::LogError(display + ": templates need a running Engine::Runtime");
        return nullptr;
    }
    json doc;
    if (!ReadDocument(path, display, doc)) return nullptr;
    return TemplateFromDoc(key, doc, display);
}

// Works without a runtime, unlike templates. No loading set is needed either: AssetFromDoc caches
// the asset before reading its fields, so a cycle of references finds it in the cache.
ScriptableObject* LoadAssetFile(std::string_view path) {
    ContentState& s = State();
    const std::string key(path);
    if (ScriptableObject* a = CachedAsset(s, key)) return a;
    const std::string display = DisplayPath(path);
    json doc;
    if (!ReadDocument(path, display, doc)) return nullptr;
    return AssetFromDoc(key, doc, display);
}

// Loads a file whose kind is not known beforehand: the cache is asked for both kinds, then the
// document's keys decide. "root" is tested first, so a document with both keys is read as a
// template.
Object* LoadAnyFile(std::string_view path) {
    ContentState& s = State();
    const std::string key(path);
    if (Template* t = CachedTemplate(s, key)) return t;
    if (ScriptableObject* a = CachedAsset(s, key)) return a;
    const std::string display = DisplayPath(path);
    json doc;
    if (!ReadDocument(path, display, doc)) return nullptr;
    if (doc.is_object() && doc.contains("root")) {
        // LoadTemplateFile is bypassed here, so its guard against a template loading itself has to
        // be repeated.
        if (s.loadingTemplates.count(key)) {
            Debug::LogError(display + ": the template contains itself (through template instances); the inner copy is skipped");
            return nullptr;
        }
        return TemplateFromDoc(key, doc, display);
    }
    if (doc.is_object() && doc.contains("type")) return AssetFromDoc(key, doc, display);
    Debug::LogError(display + ": expected a template {\"root\": {...}} or a data asset {\"type\": ..., \"fields\": {...}}");
    return nullptr;
}

// Builds a template from text in memory. The empty path makes it a loose one, so each call builds
// a new template; sourceName is used for messages.
Template* TemplateFromText(std::string_view text, std::string_view sourceName) {
    const std::string display(sourceName);
    if (!Runtime::Current()) {
        Debug::LogError(display + ": templates need a running Engine::Runtime");
        return nullptr;
    }
    json doc;
    if (!ParseText(text, display, doc)) return nullptr;
    return TemplateFromDoc({}, doc, display);
}

// Finds the template whose root is exactly this object; a child inside a template gives null. Null
// input is allowed.
const Template* TemplateOfRoot(const GameObject* go) {
    if (!go) return nullptr;
    ContentState& s = State();
    const Transform* parent = go->transform()->parent();
    // Template roots sit directly below the holder, so this test settles ordinary objects without
    // walking through the templates.
    if (!parent || parent->gameObject() != s.holder.get()) return nullptr;
    for (const auto& [path, t] : s.templates)
        if (t->root() == go) return t.get();
    for (const auto& t : s.looseTemplates)
        if (t->root() == go) return t.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Writers

namespace {

/// Writes references to objects of the written trees as local ids, added to the targets once done.
class TreeWriter final : public FieldWriter {
public:
    // Records the JSON pointer each object and component will have in the output. It must have run
    // over all trees before the first WriteObject, or a reference to a tree written later would
    // look as if it left the document.
    void Collect(const GameObject& go, const std::string& pointer) {
        nodes_[&go] = pointer;
        int written = 0;
        // Index 0 is skipped because it is the transform, which is mapped to its object below.
        for (int i = 1; i < go.componentCount(); ++i) {
            const Component* c = go.GetComponentAt(i);
            // These tests must match the ones in WriteObject. If only one side skipped a
            // component, the numbers after it would be off by one and AddIds would put ids on the
            // wrong entries.
            if (!c || !c->alive() || !Registry::TypeOf(typeid(*c))) continue;
            nodes_[c] = pointer + "/components/" + std::to_string(written++);
        }
        nodes_[go.transform()] = pointer;  // a Transform is written as its object
        int child = 0;
        for (const Transform* t : go.transform()->children())
            Collect(*t->gameObject(), pointer + "/children/" + std::to_string(child++));
    }

    json WriteReference(const Object& target, const ValueType& type) override {
        const Object* key = &target;
        // A reference to a transform uses its GameObject as the key, so both share one id; reading
        // turns the object back into its transform.
        if (auto* t = dynamic_cast<const Transform*>(&target)) key = t->gameObject();
        if (auto it = nodes_.find(key); it != nodes_.end()) {
            // The first reference to a target creates its id and later ones reuse it. The size
            // already includes the new entry, so ids run "ref1", "ref2" and so on.
            auto [idIt, added] = ids_.emplace(key, "");
            if (added) idIt->second = "ref" + std::to_string(ids_.size());
            return "#" + idIt->second;
        }
        json j = FieldWriter::WriteReference(target, type);
        // The base class answers with "name" when it finds no file for the target. The loader does
        // not accept that form, so null is written instead.
        if (j.contains("name")) {
            Debug::LogWarning("Content writer: the reference to " + Quoted(target.name()) +
                              " leaves the written objects and has no file; written as null.");
            return nullptr;
        }
        return j;
    }

    json WriteObject(const GameObject& go) {
        json o = json::object();
        o["name"] = go.name();
        // Values equal to the defaults of a new object are left out: tag "Untagged", layer 0,
        // active and, for components, enabled. The transform is written in full.
        if (go.tag() != "Untagged") o["tag"] = go.tag();
        if (go.layer() != 0) o["layer"] = go.layer();
        if (!go.activeSelf()) o["active"] = false;
        const Transform* t = go.transform();
        json tj = json::object();
        const Vector3 p = t->localPosition();
        tj["position"] = ValueTypeOf<Vector3>().Write(&p, *this);
        const Quaternion q = t->localRotation();
        tj["rotation"] = ValueTypeOf<Quaternion>().Write(&q, *this);
        const Vector3 s = t->localScale();
        tj["scale"] = ValueTypeOf<Vector3>().Write(&s, *this);
        o["transform"] = std::move(tj);
        json comps = json::array();
        for (int i = 1; i < go.componentCount(); ++i) {
            const Component* c = go.GetComponentAt(i);
            if (!c || !c->alive()) continue;
            const TypeInfo* type = Registry::TypeOf(typeid(*c));
            if (!type) {
                Debug::LogWarning("Content writer: " + Quoted(go.name()) + " has a component of unregistered type " +
                                  DottedTypeName(typeid(*c)) + "; left out.");
                continue;
            }
            json cj = json::object();
            cj["type"] = type->name();
            if (!c->enabled()) cj["enabled"] = false;
            // Passing this writer on makes the references in the fields come back to
            // WriteReference above, which collects the ids that AddIds needs.
            cj["fields"] = type->WriteFields(type->Cast(*c), *this);
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) o["components"] = std::move(comps);
        json kids = json::array();
        for (const Transform* child : t->children()) kids.push_back(WriteObject(*child->gameObject()));
        if (!kids.empty()) o["children"] = std::move(kids);
        return o;
    }

    /// Adds the "id" of every referenced target.
    void AddIds(json& doc) const {
        for (const auto& [obj, id] : ids_) {
            auto it = nodes_.find(obj);
            if (it == nodes_.end()) continue;
            doc[json::json_pointer(it->second)]["id"] = id;
        }
    }

private:
    std::unordered_map<const Object*, std::string> nodes_;
    std::unordered_map<const Object*, std::string> ids_;
};

}  // namespace

}  // namespace detail

// ---------------------------------------------------------------------------------------------------------
// FieldReader / FieldWriter defaults

void FieldReader::ReadReference(const json& form, const ValueType& refType, void* value) {
    // The default for readers that have no object tree. File references are loaded and set at
    // once, while ids and object paths are errors because there is nothing to look them up in.
    const detail::RefForm s = detail::ParseRefForm(form, refType.refCategory());
    switch (s.kind) {
        case detail::RefForm::Kind::Template:
        case detail::RefForm::Kind::Asset:
            detail::ResolveFileReference(s, refType, value, [this](const std::string& m) { Error(m); });
            return;
        case detail::RefForm::Kind::Id:
        case detail::RefForm::Kind::Path:
            Error("references to objects can only be resolved while a scene or template file loads");
            return;
        case detail::RefForm::Kind::Bad: Error(detail::BadRefMessage(form)); return;
    }
}

// Picks the form by what the target is: a template or asset with a path gives that path, and an
// object or component on a template's root gives the template's path. The last resort is the plain
// name, which ParseRefForm refuses on reading.
json FieldWriter::WriteReference(const Object& target, const ValueType&) {
    if (auto* t = dynamic_cast<const Template*>(&target); t && !t->assetPath().empty())
        return json{{"template", t->assetPath()}};
    if (auto* a = dynamic_cast<const ScriptableObject*>(&target); a && !a->assetPath().empty())
        return json{{"asset", a->assetPath()}};
    const GameObject* go = dynamic_cast<const GameObject*>(&target);
    if (!go)
        if (auto* c = dynamic_cast<const Component*>(&target)) go = c->gameObject();
    if (const Template* t = detail::TemplateOfRoot(go); t && !t->assetPath().empty())
        return json{{"template", t->assetPath()}};
    return json{{"name", target.name()}};
}

// ---------------------------------------------------------------------------------------------------------
// Content

std::string Content::ScenePathOf(const Scene& scene) {
    const std::string& p = scene.path();
    // A scene path that already names a JSON file is used as it is. Otherwise the name decides:
    // "Level1" becomes "scenes/Level1.json".
    if (p.size() > 5 && p.compare(p.size() - 5, 5, ".json") == 0) return p;
    return "scenes/" + scene.name() + ".json";
}

LoadResult Content::BuildScene(Scene& scene) { return LoadSceneFile(ScenePathOf(scene)); }

void Content::InstallSceneBuilder() {
    // Passes on loaded and not the error count, so a scene with some bad entries still counts as
    // built.
    SceneManager::SetSceneBuilder([](Scene& s) { return BuildScene(s).loaded; });
}

// Reads the list of scenes for the build. If the file cannot be read or has the wrong form, it
// returns before SetBuildScenes and the list set earlier stays.
bool Content::LoadBuildList(std::string_view path) {
    const std::string display = detail::DisplayPath(path);
    json doc;
    if (!detail::ReadDocument(path, display, doc)) return false;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        Debug::LogError(display + ": expected {\"scenes\": [\"scenes/Name.json\", ...]}");
        return false;
    }
    std::vector<std::string> scenes;
    const json& list = doc["scenes"];
    bool ok = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string why;
        if (!list[i].is_string()) {
            Debug::LogError(display + ": /scenes/" + std::to_string(i) + ": expected a scene path, got " + detail::Got(list[i]));
            ok = false;
        } else if (!detail::ValidAssetPath(list[i].get<std::string>(), &why)) {
            Debug::LogError(display + ": /scenes/" + std::to_string(i) + ": " + why);
            ok = false;
        } else {
            scenes.push_back(list[i].get<std::string>());
        }
    }
    // Set even when some entries were bad: those are left out, which moves later scenes to a lower
    // index, and the result is false.
    SceneManager::SetBuildScenes(std::move(scenes));
    return ok;
}

bool Content::Install() {
    // Installed first and regardless of the list, so scenes can still be built when the build list
    // fails to load.
    InstallSceneBuilder();
    return LoadBuildList();
}

LoadResult Content::LoadSceneFile(std::string_view path) {
    const std::string display = detail::DisplayPath(path);
    // The shared pointer keeps the document alive for the whole build, even if the cache entry is
    // replaced meanwhile.
    const std::shared_ptr<const json> doc = detail::ReadSceneDocument(path, display);
    // The cause is already logged; a file that cannot be read or parsed counts as one error.
    if (!doc) return LoadResult{false, 1};
    return detail::SceneFromDoc(*doc, display);
}

// Builds a scene from text in memory; unlike LoadSceneFile, nothing is kept for reuse. sourceName
// stands for the file in messages.
LoadResult Content::LoadSceneJson(std::string_view jsonText, std::string_view sourceName) {
    const std::string display(sourceName);
    json doc;
    if (!detail::ParseText(jsonText, display, doc)) return LoadResult{false, 1};
    return detail::SceneFromDoc(doc, display);
}

json Content::ObjectsToJson(const std::vector<const GameObject*>& roots) {
    detail::TreeWriter w;
    std::vector<const GameObject*> live;
    // Null and dead roots are dropped before numbering, so "/objects/i" in Collect matches the
    // position in the array written below.
    for (const GameObject* r : roots)
        if (r && r->alive()) live.push_back(r);
    // All trees are collected before any is written, which lets objects in the first tree refer to
    // objects in the last one by id.
    for (std::size_t i = 0; i < live.size(); ++i) w.Collect(*live[i], "/objects/" + std::to_string(i));
    json objects = json::array();
    for (const GameObject* r : live) objects.push_back(w.WriteObject(*r));
    json doc = json::object();
    doc["objects"] = std::move(objects);
    w.AddIds(doc);
    return doc;
}

json Content::SceneToJson(const Scene& scene) {
    std::vector<const GameObject*> roots(scene.roots().begin(), scene.roots().end());
    return ObjectsToJson(roots);
}

json Content::TemplateToJson(const GameObject& root) {
    detail::TreeWriter w;
    // The pointer must be the key under which the tree is stored below, as AddIds looks the
    // entries up by it.
    w.Collect(root, "/root");
    json doc = json::object();
    doc["root"] = w.WriteObject(root);
    w.AddIds(doc);
    return doc;
}

json Content::TemplateToJson(const Template& tmpl) {
    // The template can outlive its object tree. Null JSON is returned then, after an error.
    if (const GameObject* r = tmpl.root()) return TemplateToJson(*r);
    Debug::LogError("Content writer: the object tree of template " + detail::Quoted(tmpl.name()) + " was destroyed.");
    return nullptr;
}

json Content::AssetToJson(const ScriptableObject& asset) {
    const TypeInfo* type = Registry::TypeOfObject(asset);
    if (!type) {
        Debug::LogError("Content writer: asset " + detail::Quoted(asset.name()) + " has the unregistered type " +
                        DottedTypeName(typeid(asset)) + ".");
        return nullptr;
    }
    // A plain FieldWriter is enough, since a data asset holds no objects that could be given local
    // ids.
    FieldWriter w;
    json doc = json::object();
    doc["type"] = type->name();
    doc["name"] = asset.name();
    doc["fields"] = type->WriteFields(type->Cast(asset), w);
    return doc;
}

}  // namespace Engine
