/*
 * Turns a watch, a short text naming something in the running game, into a JSON value. checkWatch
 * tells whether the text makes sense without needing an engine, evaluateWatch looks the value up,
 * and watchEquals compares such a value with expected text. Fixed words are tried first, then
 * prefixes, then CLASS.FIELD, and what is left is an object path; watchForms, checkWatch and
 * evaluateWatch must agree on these forms. A single object or component that isn't there gives
 * null, not an error.
 */
#include "app/watch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/score_watch.h"
#include "app/view_watch.h"
#include "game/camera/CameraController.h"
#include "game/camera/MapManager.h"
#include "game/camera/MirrorViews.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace gs::app {
namespace {

Value objectReport(const SceneObject* o) {
  if (!o) return Value();
  Value v = Value::object();
  v["path"] = o->path();
  v["active"] = o->activeInHierarchy();
  Vec3 p = o->position();
  v["position"] = Value::array({Value(p.x), Value(p.y), Value(p.z)});
  Vec3 s = o->localScale();
  v["scale"] = Value::array({Value(s.x), Value(s.y), Value(s.z)});
  if (auto* t = o->getComponent<Text>()) v["text"] = t->text;
  return v;
}

// Sibling indices from the root down: sorting by them gives scene order.
std::vector<int> sceneOrder(const SceneObject* o) {
  // Chains compare number by number and a shorter one comes first, so {1} sorts before {1, 2} and
  // that before {2}: a parent stands ahead of its children.
  std::vector<int> chain;
  for (; o; o = o->parent()) chain.push_back(o->siblingIndex());
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Every active object with the tag, in scene order.
Value taggedReport(const Engine& engine, const std::string& tag) {
  std::vector<std::pair<std::vector<int>, const SceneObject*>> found;
  for (const SceneObject* o : engine.findAllWithTag(tag)) found.push_back({sceneOrder(o), o});
  std::sort(found.begin(), found.end());
  Value list = Value::array({});
  for (auto& [order, o] : found) list.push(objectReport(o));
  return list;
}

// A null type means either that the text isn't of the form CLASS.FIELD or that the class is
// unknown; checkWatch tells the two apart by looking for the dot again.
struct ClassField {
  const TypeInfo* type = nullptr;
  std::string field;
};

// Splits at the first dot, so "Constants.LevelOver" gives the class Constants and the field
// "LevelOver". A slash marks an object path, which is left whole.
ClassField splitClassField(const std::string& what) {
  auto dot = what.find('.');
  if (dot == std::string::npos || what.find('/') != std::string::npos) return {};
  return {ComponentRegistry::find(what.substr(0, dot)), what.substr(dot + 1)};
}

// Every active object that carries an enabled component of the class, once each.
Value typeReport(const Engine& engine, const std::string& typeName) {
  Value list = Value::array({});
  const SceneObject* last = nullptr;
  for (const Component* c : engine.findAllActive(typeName)) {
    // Compares with the previous object only, which relies on components of one object coming next
    // to each other.
    if (&c->object() == last) continue;
    last = &c->object();
    list.push(objectReport(last));
  }
  return list;
}

// The camera drawing the main view by name, and the mirror views on, in a gameplay scene.
Value cameraReport(const Engine& engine) {
  const auto* cams = static_cast<const CameraController*>(engine.findFirstActive("CameraController"));
  if (!cams) return Value();
  const auto* map = static_cast<const MapManager*>(engine.findFirstActive("MapManager"));
  Value v = Value::object();
  // An open map takes the place of the controller's view name.
  v["main"] = map && map->isOpen() ? std::string("map") : cams->viewName();
  Value views = Value::array({});
  if (const auto* mirrors = static_cast<const MirrorViews*>(engine.findFirstActive("MirrorViews")))
    for (const std::string& name : mirrors->viewsOn()) views.push(Value(name));
  v["mirrors"] = views;
  return v;
}

}  // namespace

// An empty match marks a form with no fixed text, a match ending in a colon is a prefix, and any
// other must equal the whole watch. A new form needs its branch in evaluateWatch too.
const std::vector<WatchForm>& watchForms() {
  static const std::vector<WatchForm> kForms = {
      {"", "PATH", "an object by path (Canvas/PauseDialog): path, active, position, scale, text"},
      {"tag:", "tag:NAME", "the active object with that tag"},
      {"tags:", "tags:NAME",
       "every active object with that tag, in scene order (tags:trafic: the route cars)"},
      {"type:", "type:CLASS", "every active object carrying that component, in scene order"},
      {"", "CLASS.FIELD",
       "a field of the first active component of that class, or a game-wide variable "
       "(TimeerScript.fuelPercentage, Constants.LevelOver)"},
      {"focus", "focus", "the control the keys and gamepad act on"},
      {"scene", "scene", "the active scene's index"},
      {"score", "score",
       "the attempt's driving score: stars, total, comfort, rules, fuel and the counts behind them"},
      {"view", "view",
       "how many route cars and kit cars (movingCars: those of them moving), people and buildings lie in the "
       "main camera's view within 150 m"},
      {"camera", "camera",
       "the camera drawing the main view (chase, cockpit, door, near, top, rear, turning, map) and the "
       "mirror views on (left, right, interior, strip, rear)"},
  };
  return kForms;
}

// Returns "" for a good watch, otherwise a phrase saying what is wrong. An object path always
// passes, as whether the object exists is only known in a run.
std::string checkWatch(const std::string& what) {
  if (what.empty()) return "names nothing to watch";
  for (auto& f : watchForms()) {
    std::string m = f.match;
    bool prefix = !m.empty() && m.back() == ':';
    // Forms without fixed text are left to the code after the loop. "tags:x" doesn't match "tag:",
    // because the colon has to follow directly.
    if (m.empty() || (prefix ? what.rfind(m, 0) != 0 : what != m)) continue;
    if (prefix && what.size() == m.size())
      return m == "type:" ? "needs a class after the colon" : "needs a tag after the colon";
    if (m == "type:")
      return ComponentRegistry::find(what.substr(5)) ? "" : "no component class " + what.substr(5);
    return "";
  }
  ClassField cf = splitClassField(what);
  // No object name holds a dot, so CLASS.FIELD with an unknown class is a typo, not a path.
  if (!cf.type && what.find('.') != std::string::npos && what.find('/') == std::string::npos)
    return "no component class " + what.substr(0, what.find('.'));
  if (!cf.type) return "";  // an object path
  if (cf.type->field(cf.field)) return "";
  for (auto& [name, _] : cf.type->globals)
    if (name == cf.field) return "";
  return cf.type->name + " has no field " + cf.field;
}

Value evaluateWatch(const Engine& engine, const std::string& what) {
  if (what == "scene") return Value(engine.activeSceneIndex());
  if (what == "view") return viewReport(engine);
  if (what == "camera") return cameraReport(engine);
  if (what == "score") return scoreReport(engine);
  if (what == "focus") return objectReport(UiSystem::get() ? UiSystem::get()->focused() : nullptr);
  if (what.rfind("tag:", 0) == 0) return objectReport(engine.findWithTag(what.substr(4)));
  if (what.rfind("tags:", 0) == 0) return taggedReport(engine, what.substr(5));
  if (what.rfind("type:", 0) == 0) return typeReport(engine, what.substr(5));
  ClassField cf = splitClassField(what);
  if (!cf.type) return objectReport(engine.find(what, true));
  // Globals come before fields and need no live component, so they can be read in any scene; a
  // field of the same name is hidden by them.
  for (auto& [name, get] : cf.type->globals)
    if (name == cf.field) return get();
  const FieldInfo* f = cf.type->field(cf.field);
  Component* c = engine.findFirstActive(cf.type->name);
  if (!f || !c) return Value();
  Value v = f->get(*c);
  // A reference to an object or component arrives as its path. Adding "active" lets watchEquals
  // test it with "true" or "false"; a path that finds nothing reports false.
  if ((f->typeName == std::string("object") || f->typeName == std::string("component")) && v.isString()) {
    Value r = Value::object();
    r["path"] = v;
    const SceneObject* o = engine.find(v.asString(), true);
    r["active"] = o && o->activeInHierarchy();
    return r;
  }
  return v;
}

bool watchEquals(const Value& v, const std::string& text) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return text == "null";
    case Value::Kind::Bool:
      return text == (v.asBool() ? "true" : "false");
    case Value::Kind::Number: {
      char* end = nullptr;
      double d = std::strtod(text.c_str(), &end);
      // The whole text must be a number: "12" and "12.0" match 12, "12x" doesn't. Empty text is
      // ruled out separately, as strtod would read it as 0 with nothing left over.
      return !text.empty() && end == text.c_str() + text.size() && std::abs(d - v.asNumber()) < 1e-6;
    }
    case Value::Kind::String:
      return v.asString() == text;
    case Value::Kind::Object:
      // An object is compared by its "active" entry alone, so a report without one, such as that
      // of the view watch, equals no text.
      if (const Value* a = v.find("active")) return text == (a->asBool() ? "true" : "false");
      return false;
    case Value::Kind::Array:
      // A list has to match its printed JSON character for character.
      return v.toString() == text;
  }
  return false;
}

}  // namespace gs::app
