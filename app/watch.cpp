#include "app/watch.h"

#include <cmath>
#include <cstdlib>

#include "platform/ui/text.h"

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

struct ClassField {
  const TypeInfo* type = nullptr;
  std::string field;
};

ClassField splitClassField(const std::string& what) {
  auto dot = what.find('.');
  if (dot == std::string::npos || what.find('/') != std::string::npos) return {};
  return {ComponentRegistry::find(what.substr(0, dot)), what.substr(dot + 1)};
}

}  // namespace

std::string checkWatch(const std::string& what) {
  if (what == "scene" || what.rfind("tag:", 0) == 0) return "";
  ClassField cf = splitClassField(what);
  if (!cf.type) return "";  // an object path
  if (cf.type->field(cf.field)) return "";
  for (auto& [name, _] : cf.type->globals)
    if (name == cf.field) return "";
  return cf.type->name + " has no field " + cf.field;
}

Value evaluateWatch(const Engine& engine, const std::string& what) {
  if (what == "scene") return Value(engine.activeSceneIndex());
  if (what.rfind("tag:", 0) == 0) return objectReport(engine.findWithTag(what.substr(4)));
  ClassField cf = splitClassField(what);
  if (!cf.type) return objectReport(engine.find(what, true));
  for (auto& [name, get] : cf.type->globals)
    if (name == cf.field) return get();
  const FieldInfo* f = cf.type->field(cf.field);
  Component* c = engine.findFirstActive(cf.type->name);
  if (!f || !c) return Value();
  Value v = f->get(*c);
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
      return !text.empty() && end == text.c_str() + text.size() && std::abs(d - v.asNumber()) < 1e-6;
    }
    case Value::Kind::String:
      return v.asString() == text;
    case Value::Kind::Object:
      if (const Value* a = v.find("active")) return text == (a->asBool() ? "true" : "false");
      return false;
    case Value::Kind::Array:
      return v.toString() == text;
  }
  return false;
}

}  // namespace gs::app
