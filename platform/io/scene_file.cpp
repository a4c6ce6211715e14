/*
 * Turns scene JSON into live objects in an Engine. Builder walks the descriptions from parent to
 * child, creating each object, then its components and their fields, and puts references to other
 * objects aside until resolve, when all their targets exist. SceneFile holds the parsed document:
 * build creates the objects, resolves them and registers each template as a function that calls
 * instantiate later. check runs the same steps on a scratch engine, so a file is judged by the
 * code that loads it. Problems are thrown as ContentError with the source and the place.
 */
#include "platform/io/scene_file.h"

#include <set>

#include "platform/scene/reflect.h"

namespace gs {
namespace {

// A reference waiting for its target. The place and scope are those in force when the field was
// read, since the builder has moved on by the time it is resolved. assign returns an error text,
// empty on success.
struct Pending {
  std::string place;  // "Canvas/Pause/Resume: Button.onClick"
  std::string path;
  SceneObject* scope;  // template root to search first, or nullptr
  std::function<std::string(SceneObject*)> assign;
};

// Passes itself to the field setters as their RefResolver, so a setter that meets an object path
// calls defer and does not look the object up at once. One Builder serves one build or one
// template copy.
class Builder : public RefResolver {
 public:
  Builder(Engine& e, std::string source) : engine_(e), source_(std::move(source)) {}

  [[noreturn]] void fail(const std::string& place, const std::string& what) const {
    throw ContentError(source_ + ": " + place + ": " + what);
  }

  void defer(const std::string& path, std::function<std::string(SceneObject*)> assign) override {
    // Copies currentPlace_, which the next field overwrites; a setter therefore has to call defer
    // while its own field is being set.
    pending_.push_back({currentPlace_, path, scope_, std::move(assign)});
  }

  SceneObject* object(const Value& v, SceneObject* parent, const std::string& parentPlace) {
    static const std::set<std::string> kKeys = {"name",     "tag",   "active",     "position",
                                                "rotation", "scale", "components", "children"};
    if (!v.isObject()) fail(parentPlace.empty() ? "objects" : parentPlace, "expected an object description");
    const Value* nameV = v.find("name");
    if (!nameV || !nameV->isString() || nameV->asString().empty())
      fail(parentPlace.empty() ? "objects" : parentPlace, "every object needs a non-empty \"name\"");
    std::string place = parentPlace.empty() ? nameV->asString() : parentPlace + "/" + nameV->asString();
    // Keys are checked before the object is created, so a misspelt key is reported and not
    // ignored.
    for (auto& [k, _] : v.members())
      if (!kKeys.count(k)) fail(place, "unknown key \"" + k + "\"");
    SceneObject* obj = engine_.createObject(nameV->asString(), parent);
    // The first object made in template mode is the template's root. Its descendants find scope_
    // already set and leave it alone.
    if (templateMode_ && !scope_) scope_ = obj;
    if (auto* t = v.find("tag")) {
      if (!t->isString()) fail(place + ": tag", "expected a string");
      obj->setTag(t->asString());
    }
    // Vectors hold no references, so decode gets a resolver that drops whatever it is given.
    NullResolver none;
    Vec3 vec{0};
    if (auto* p = v.find("position")) {
      if (auto err = FieldCodec<Vec3>::decode(*p, vec, none); !err.empty()) fail(place + ": position", err);
      obj->setLocalPosition(vec);
    }
    if (auto* r = v.find("rotation")) {
      if (auto err = FieldCodec<Vec3>::decode(*r, vec, none); !err.empty()) fail(place + ": rotation", err);
      obj->setLocalEulerDegrees(vec);
    }
    if (auto* s = v.find("scale")) {
      if (auto err = FieldCodec<Vec3>::decode(*s, vec, none); !err.empty()) fail(place + ": scale", err);
      obj->setLocalScale(vec);
    }
    if (auto* a = v.find("active")) {
      if (!a->isBool()) fail(place + ": active", "expected true or false");
      obj->setActive(a->asBool());
    }
    if (auto* comps = v.find("components")) {
      if (!comps->isArray()) fail(place + ": components", "expected an array");
      for (auto& c : comps->items()) component(c, obj, place);
    }
    if (auto* kids = v.find("children")) {
      if (!kids->isArray()) fail(place + ": children", "expected an array");
      for (auto& k : kids->items()) object(k, obj, place);
    }
    return obj;
  }

  void component(const Value& v, SceneObject* obj, const std::string& place) {
    if (!v.isObject()) fail(place + ": components", "expected a component description");
    const Value* typeV = v.find("type");
    if (!typeV || !typeV->isString()) fail(place + ": components", "every component needs a \"type\"");
    const std::string& typeName = typeV->asString();
    const TypeInfo* type = ComponentRegistry::find(typeName);
    if (!type) fail(place, "unknown component class " + typeName);
    // A class can be registered without a create function; it is known by name but cannot be added
    // from a file.
    if (!type->create) fail(place, typeName + " cannot be placed in a scene");
    Component* c = obj->addComponent(*type);
    for (auto& [key, value] : v.members()) {
      if (key == "type") continue;
      // Set before the setter runs, because defer copies it for errors found later, in resolve.
      currentPlace_ = place + ": " + typeName + "." + key;
      // Handled ahead of the type's own fields, so every component accepts "enabled" without
      // declaring it.
      if (key == "enabled") {
        if (!value.isBool()) fail(currentPlace_, "expected true or false");
        c->setEnabled(value.asBool());
        continue;
      }
      const FieldInfo* f = type->field(key);
      if (!f) fail(place, typeName + " has no field \"" + key + "\"");
      if (auto err = f->set(*c, value, *this); !err.empty()) fail(currentPlace_, err);
    }
  }

  void resolve() {
    // An assign function must not call defer: adding to pending_ during this loop would invalidate
    // it.
    for (auto& p : pending_) {
      SceneObject* target = nullptr;
      if (p.scope) {
        // With a root named "Shop", the path "Shop" is the root itself, while "Shop/Buy" and plain
        // "Buy" both search below it for "Buy". The slash in the comparison keeps "Shopkeeper/Buy"
        // from being taken for a path through the root.
        const std::string& root = p.scope->name();
        if (p.path == root)
          target = p.scope;
        else if (p.path.rfind(root + "/", 0) == 0)
          target = p.scope->findChild(p.path.substr(root.size() + 1));
        else
          target = p.scope->findChild(p.path);
      }
      // Scene references have no scope and start here; a template's reference gets here when
      // nothing below its root matches.
      if (!target) target = engine_.find(p.path, true);
      if (!target) fail(p.place, "no object at \"" + p.path + "\"");
      if (auto err = p.assign(target); !err.empty()) fail(p.place, "\"" + p.path + "\" " + err);
    }
    pending_.clear();
  }

  // References inside a template look below the template's own root first.
  void templateMode() { templateMode_ = true; }

 private:
  struct NullResolver : RefResolver {
    void defer(const std::string&, std::function<std::string(SceneObject*)>) override {}
  };
  Engine& engine_;
  std::string source_;
  std::string currentPlace_;
  // Stays nullptr outside template mode, so scene references are looked up from the engine alone.
  SceneObject* scope_ = nullptr;
  bool templateMode_ = false;
  std::vector<Pending> pending_;
};

}  // namespace

SceneFile SceneFile::load(const std::string& path) { return fromValue(parseJsonFile(path), path); }

SceneFile SceneFile::fromValue(Value doc, const std::string& sourceName) {
  // Only the top level is checked here; the contents of "objects" and "templates" are checked when
  // they are built. A document with neither key is accepted and builds nothing.
  if (!doc.isObject()) throw ContentError(sourceName + ": expected an object with \"objects\"");
  // "generatedBy" marks a scene written by a generator (tools/gen_*.py); nothing reads it.
  for (auto& [k, _] : doc.members())
    if (k != "objects" && k != "templates" && k != "name" && k != "generatedBy")
      throw ContentError(sourceName + ": unknown key \"" + k + "\"");
  SceneFile f;
  f.doc_ = std::move(doc);
  f.source_ = sourceName;
  return f;
}

SceneObject* SceneFile::instantiate(Engine& engine, const Value& object, const std::string& sourceName,
                                    const std::string& placeName, SceneObject* parent) {
  Builder b(engine, sourceName);
  engine.beginBatch();
  // Ends the batch on every way out, including a ContentError thrown halfway, so beginBatch is
  // always matched.
  struct BatchEnd {
    Engine& e;
    ~BatchEnd() { e.endBatch(); }
  } end{engine};
  // Must come before object, which fixes the scope when it creates the root.
  b.templateMode();
  SceneObject* root = b.object(object, parent, placeName);
  b.resolve();
  return root;
}

void SceneFile::build(Engine& engine, SceneObject* parent) const {
  Builder b(engine, source_);
  if (const Value* objs = doc_.find("objects")) {
    if (!objs->isArray()) throw ContentError(source_ + ": objects: expected an array");
    for (auto& o : objs->items()) b.object(o, parent, "");
  }
  // Runs once all the objects exist, so a reference may point to one that stands later in the
  // file.
  b.resolve();
  if (const Value* temps = doc_.find("templates")) {
    if (!temps->isObject()) throw ContentError(source_ + ": templates: expected an object");
    for (auto& [name, desc] : temps->members()) {
      std::string source = source_;
      Value copy = desc;
      std::string place = "templates/" + name;
      // Captures by value, because the function may be called after this SceneFile is gone. Errors
      // then still name the source and "templates/" plus the name.
      engine.registerTemplate(name, [copy, source, place](Engine& e, SceneObject* p) {
        return SceneFile::instantiate(e, copy, source, place, p);
      });
    }
  }
}

void SceneFile::check() const {
  Engine scratch;
  // Opened before build, which starts no batch of its own. The batches of the template copies
  // below nest inside this one.
  scratch.beginBatch();
  build(scratch);
  // Templates are built once too, so their mistakes surface before the game starts; the open
  // batch keeps their creation calls from running.
  if (const Value* temps = doc_.find("templates"))
    for (auto& [name, desc] : temps->members())
      instantiate(scratch, desc, source_, "templates/" + name, nullptr);
  scratch.clear();
}

}  // namespace gs
