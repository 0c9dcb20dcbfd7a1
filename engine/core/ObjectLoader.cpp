/*
 * Builds game objects from JSON, for a single tree or a whole scene. Build walks the description
 * and BuildOne makes each object, cloning a template first if one is named, then laying the
 * entry's own values over it. Reading is strict: unknown keys, wrong types and missing required
 * fields throw an error with their place. References wait in the LoadContext until the objects
 * exist, so resolving comes after building, and the check of required values comes last.
 */
#include "engine/core/ObjectLoader.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {

using nlohmann::json;

namespace {

const json* Member(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

std::string ReadString(const json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string, found " + detail::JsonTypeName(j));
    return j.get<std::string>();
}

void ReadTransform(const json& j, Transform& t, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "transform");
    if (!j.is_object()) ctx.Fail("expected an object");
    // Keys that are absent change nothing, so a template's copy keeps its own values for them.
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope f(ctx, it.key());
        if (it.key() == "position") {
            Vec3 v; FieldTraits<Vec3>::Read(v, it.value(), ctx); t.SetLocalPosition(v);
        } else if (it.key() == "rotation") {
            Quat q; FieldTraits<Quat>::Read(q, it.value(), ctx); t.SetLocalRotation(q);
        } else if (it.key() == "scale") {
            Vec3 v;
            // A single number scales all axes alike: 2 means (2, 2, 2).
            if (it.value().is_number()) { float s1 = detail::ReadFloat(it.value(), ctx); v = Vec3(s1); }
            else FieldTraits<Vec3>::Read(v, it.value(), ctx);
            t.SetLocalScale(v);
        } else {
            ctx.Fail("unknown transform field");
        }
    }
}

void ReadComponentFields(const json& entry, Component& c, const TypeInfo& type, LoadContext& ctx) {
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& k = it.key();
        // Already used by ReadComponents to pick the type; without this skip it would be refused
        // as an unknown field.
        if (k == "type") continue;
        LoadContext::Scope s(ctx, k);
        // Handled for every component here, ahead of the registered fields.
        if (k == "enabled") {
            bool e = true;
            FieldTraits<bool>::Read(e, it.value(), ctx);
            c.SetEnabled(e);
            continue;
        }
        const FieldInfo* f = type.FindField(k);
        if (!f) ctx.Fail("unknown field of " + type.name());
        f->read(&c, it.value(), ctx);
    }
}

// The place of a null in a required value: "" for the value itself, "[i]" for a list element.
bool FindNull(const json& j, std::string& where) {
    // Looks one level deep: [7, null] gives "[1]", but a null inside a nested list or object is
    // not found here.
    if (j.is_null()) return true;
    if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i)
            if (j[i].is_null()) {
                where = "[" + std::to_string(i) + "]";
                return true;
            }
    return false;
}

// A new component must be given every required field; a template's copy already was, so there
// only an explicit null is refused. What the values hold once resolved is checked after the whole
// file is read (LoadContext::CheckRequired).
void CheckRequiredFields(const json& entry, const TypeInfo& type, bool fresh, LoadContext& ctx) {
    type.ForEachField([&](const FieldInfo& f) {
        if (!f.required) return;
        const json* v = Member(entry, f.name.c_str());
        if (!v && !fresh) return;
        LoadContext::Scope s(ctx, f.name);
        if (!v) ctx.Fail(type.name() + " needs " + f.name + " and the file does not set it");
        std::string where;
        if (FindNull(*v, where)) {
            // For a null value itself `where` is empty, and an empty part adds nothing to the
            // printed place.
            LoadContext::Scope e(ctx, where);
            ctx.Fail(type.name() + " needs " + f.name + ", found null");
        }
    });
}

// With allowOverride an entry changes the object's first component of exactly that type and adds
// one only if there is none, so two entries of one type write to the same component. Without it
// every entry adds a component.
void ReadComponents(const json& list, GameObject& go, LoadContext& ctx, bool allowOverride) {
    LoadContext::Scope s(ctx, "components");
    if (!list.is_array()) ctx.Fail("expected an array");
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
        const json& entry = list[i];
        if (!entry.is_object()) ctx.Fail("expected an object");
        const json* typeName = Member(entry, "type");
        if (!typeName) ctx.Fail("missing \"type\"");
        const std::string tn = ReadString(*typeName, ctx);
        const TypeInfo* type = TypeRegistry::Find(tn);
        if (!type) ctx.Fail("unknown component type \"" + tn + "\"");
        Component* target = nullptr;
        if (tn == "engine.Transform") ctx.Fail("the transform is set with \"transform\"");
        if (allowOverride)
            for (const auto& c : go.components())
                if (&c->Type() == type) { target = c.get(); break; }
        // Also true for a component that the entry adds to a template's copy, which then has to
        // set all required fields itself.
        const bool fresh = target == nullptr;
        if (!target) {
            if (!type->IsComponent()) ctx.Fail("\"" + tn + "\" is not a component type");
            target = go.AddComponent(*type);
        }
        CheckRequiredFields(entry, *type, fresh, ctx);
        ReadComponentFields(entry, *target, *type, ctx);
        // The place is stored as text, such as "objects[3].components[1]", because ctx.path has
        // moved on by the time the required values are checked.
        ctx.components.emplace_back(target, ctx.Place());
    }
}

void ReadHeader(const json& j, GameObject& go, LoadContext& ctx) {
    if (const json* v = Member(j, "name")) { LoadContext::Scope s(ctx, "name"); go.SetName(ReadString(*v, ctx)); }
    if (const json* v = Member(j, "tag")) { LoadContext::Scope s(ctx, "tag"); go.SetTag(ReadString(*v, ctx)); }
    if (const json* v = Member(j, "layer")) {
        LoadContext::Scope s(ctx, "layer");
        if (v->is_string()) {
            // A layer may be given by name or by number; a negative result means the name is not
            // known.
            const int l = Layers::NameToLayer(v->get<std::string>());
            if (l < 0) ctx.Fail("unknown layer \"" + v->get<std::string>() + "\"");
            go.SetLayer(l);
        } else {
            const int l = detail::ReadInt(*v, ctx);
            if (l < 0 || l >= Layers::kCount) ctx.Fail("layer out of range 0..31");
            go.SetLayer(l);
        }
    }
}

// The keys an object may have. A new key has to be added here as well as read, or BuildOne refuses
// it; "children" is read by Build.
const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "transform", "components", "children", "template"};

// One object without its children, left inactive; `active` receives the flag it asks for.
GameObject* BuildOne(const json& j, Scene& scene, Transform* parent, LoadContext& ctx, bool& active) {
    if (!j.is_object()) ctx.Fail("expected an object, found " + detail::JsonTypeName(j));
    // Checked before anything is created, so a misspelled key leaves no object behind.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kObjectKeys) known = known || it.key() == k;
        if (!known) {
            LoadContext::Scope s(ctx, it.key());
            ctx.Fail("unknown object field");
        }
    }

    GameObject* go = nullptr;
    // The default for a new object. A template's copy can replace it through CloneTree, and an
    // "active" key in the entry has the last word.
    active = true;
    const json* tpl = Member(j, "template");
    if (tpl) {
        LoadContext::Scope s(ctx, "template");
        const std::string path = ReadString(*tpl, ctx);
        if (std::string problem = AssetDatabase::PathProblem(path); !problem.empty()) ctx.Fail(problem);
        GameObject* proto = AssetDatabase::Get().LoadTemplate(path);
        go = Lifecycle::CloneTree(*proto, scene, parent, &active);
    } else {
        go = GameObject::CreateIn(scene, "GameObject");
        // Switched off before it gets a parent or components, so it stays inactive while the tree
        // is incomplete.
        Lifecycle::SetActiveFlag(*go, false);
        if (parent) go->transform()->SetParent(parent, false);
    }
    // Set as soon as the first object exists, before its fields are read: paths are relative to
    // it, and LoadTree destroys it if a later step throws. In a scene it stays null, since paths
    // start at the root objects.
    if (!ctx.root && !ctx.scene) ctx.root = go;

    ReadHeader(j, *go, ctx);
    if (const json* v = Member(j, "active")) {
        LoadContext::Scope s(ctx, "active");
        FieldTraits<bool>::Read(active, *v, ctx);
    }
    if (const json* v = Member(j, "transform")) ReadTransform(*v, *go->transform(), ctx);
    if (const json* v = Member(j, "components")) ReadComponents(*v, *go, ctx, tpl != nullptr);
    return go;
}

}  // namespace

GameObject* ObjectLoader::Build(const json& j, Scene& scene, Transform* parent, LoadContext& ctx) {
    // Depth first with a stack of its own: a description may nest deeper than the call stack.
    struct Item {
        const json* j;
        Transform* parent;
        // Cutting ctx.path to this length drops whatever an earlier sibling's subtree left there.
        // With a parent at "objects[3].children[0]" the depth is 3, and the child then appends
        // "children" and "[1]".
        size_t placeDepth;  // length of the parent's place in ctx.path
        size_t index;       // in the parent's "children"
    };
    struct Flag {
        GameObject* go;
        bool active;
    };
    const size_t base = ctx.path.size();
    std::vector<Item> stack{{&j, parent, base, 0}};
    // Filled in build order, a parent before its descendants, so walking it backwards reaches the
    // descendants first.
    std::vector<Flag> flags;
    GameObject* first = nullptr;
    while (!stack.empty()) {
        // Copied out before the pop, because pushing the children below may move the stack's
        // storage.
        const Item item = stack.back();
        stack.pop_back();
        ctx.path.resize(item.placeDepth);
        // The top object adds nothing to the path: its place, such as "objects[3]", is already
        // there from the caller.
        if (item.j != &j) {
            ctx.path.push_back("children");
            ctx.path.push_back("[" + std::to_string(item.index) + "]");
        }
        bool active = true;
        GameObject* go = BuildOne(*item.j, scene, item.parent, ctx, active);
        if (!first) first = go;
        flags.push_back({go, active});
        if (const json* v = Member(*item.j, "children")) {
            if (!v->is_array()) {
                LoadContext::Scope s(ctx, "children");
                ctx.Fail("expected an array");
            }
            // Pushed last to first, so that child 0 is popped first and children are built in file
            // order, each with its whole subtree before the next sibling.
            for (size_t i = v->size(); i-- > 0;) stack.push_back({&(*v)[i], go->transform(), ctx.path.size(), i});
        }
    }
    ctx.path.resize(base);
    // Every object stayed inactive while the tree was built; children take their flags first, as before.
    for (auto f = flags.rbegin(); f != flags.rend(); ++f) Lifecycle::SetActiveFlag(*f->go, f->active);
    return first;
}

// Returns the finished root or throws with the tree removed. The order matters: references can
// point anywhere in the tree, and required values can be judged only once those are resolved.
GameObject* ObjectLoader::LoadTree(const json& j, Scene& scene, Transform* parent, const std::string& file) {
    LoadContext ctx;
    ctx.file = file;
    try {
        GameObject* root = Build(j, scene, parent, ctx);
        ctx.ResolveDeferred();
        ctx.CheckRequired();
        return root;
    } catch (...) {
        // Null when the failure came before the first object was recorded. The rest of the tree
        // hangs below this root, so destroying it is enough.
        if (ctx.root) DestroyImmediate(ctx.root);
        throw;
    }
}

void ObjectLoader::LoadScene(const json& doc, Scene& scene, const std::string& file) {
    if (!doc.is_object()) throw DataError(file, "", "a scene file is an object with \"objects\"");
    LoadContext ctx;
    ctx.file = file;
    ctx.scene = &scene;
    auto it = doc.find("objects");
    if (it == doc.end() || !it->is_array()) throw DataError(file, "objects", "expected an array of objects");
    for (size_t i = 0; i < it->size(); ++i) {
        LoadContext::Scope s(ctx, "objects[" + std::to_string(i) + "]");
        Build((*it)[i], scene, nullptr, ctx);
    }
    // Done once after all root objects are built, so a reference in objects[0] may point into
    // objects[5].
    ctx.ResolveDeferred();
    ctx.CheckRequired();
}

}  // namespace engine
