/*
 * Finds component tables by class name and carries a binding from its written form to a handler
 * call. Decoding checks the class and handler names at once, converts plain arguments through
 * convertArg and defers object paths to the resolver. invokeBinding looks the component and
 * handler up again by name on each call, then passes the stored argument. Encoding writes the
 * binding back with the objects' current paths.
 */
#include "platform/scene/type_info.h"

#include <map>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/reflect.h"

namespace gs {

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "none";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::String:
      return "string";
    case ArgKind::Object:
      return "object";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

const FieldInfo* TypeInfo::field(const std::string& n) const {
  // The first entry of a name wins. The result points into the vector, so it is valid only while
  // the table is not changed.
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const HandlerInfo* TypeInfo::handler(const std::string& n) const {
  for (auto& h : handlers)
    if (h.name == n) return &h;
  return nullptr;
}

namespace {
std::map<std::string, const TypeInfo*>& registry() {
  // Built on first use because add runs during the static initialisation of other source files,
  // whose order is unspecified; a namespace-scope map might not exist yet.
  static std::map<std::string, const TypeInfo*> r;
  return r;
}
}  // namespace

bool ComponentRegistry::add(const TypeInfo* info) {
  // Stores the pointer, so the table must outlive the registry's use. A second class with the same
  // name replaces the first.
  registry()[info->name] = info;
  return true;
}

const TypeInfo* ComponentRegistry::find(const std::string& name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() {
  std::vector<std::string> out;
  // The map yields the names in sorted order, whatever order they were added in.
  for (auto& [n, _] : registry()) out.push_back(n);
  return out;
}

std::string convertArg(ArgKind kind, const Value& in, HandlerArg& out) {
  // Clears any earlier argument, so no old value or object survives, even when the conversion
  // fails.
  out = HandlerArg{};
  switch (kind) {
    case ArgKind::None:
      return "";
    case ArgKind::Int:
    case ArgKind::Float:
      if (!in.isNumber()) return std::string("handler takes ") + argKindName(kind) + ", got " + in.toString();
      // Checked here, so the handler's own cast to int or float is always in range.
      if (kind == ArgKind::Int) {
        int i = 0;
        if (auto err = toInt(in.asNumber(), i); !err.empty()) return "handler takes int: " + err;
      } else {
        float f = 0;
        if (auto err = toFloat(in.asNumber(), f); !err.empty()) return "handler takes float: " + err;
      }
      // i and f serve only as range checks. The original number is stored, and the handler's call
      // lambda narrows it.
      out.value = in;
      return "";
    case ArgKind::Bool:
      if (in.isBool())
        out.value = in;
      else if (in.isNumber())
        out.value = Value(in.asNumber() != 0);
      else
        return "handler takes bool, got " + in.toString();
      return "";
    case ArgKind::String:
      out.value = in.isString() ? in : Value(in.toString());
      return "";
    case ArgKind::Object:
      // Null is accepted and leaves the object unset, so the handler gets a null pointer.
      if (in.isNull()) return "";
      if (!in.isString()) return "handler takes an object path, got " + in.toString();
      out.object = Engine::current().find(in.asString(), true);
      if (!out.object) return "no object at " + in.asString();
      return "";
  }
  return "";
}

bool invokeBinding(const Binding& b) {
  SceneObject* target = b.target.get();
  if (!target) {
    logWarning("binding " + b.component + "." + b.handler + ": its target is gone");
    return false;
  }
  Component* c = target->getComponent(b.component);
  // A missing component and a missing handler both end in the warning below. The component may
  // have been removed since the binding was read.
  const HandlerInfo* h = c ? c->type().handler(b.handler) : nullptr;
  if (!h) {
    logWarning("binding " + b.component + "." + b.handler + ": no such handler on " + target->path());
    return false;
  }
  // The argument is not converted again, so b.arg must already suit the handler's kind.
  h->call(*c, b.arg);
  return true;
}

std::string FieldCodec<Binding>::decode(const Value& v, Binding& out, RefResolver& r) {
  if (!v.isObject()) return detail::expected("a binding {target, component, handler, arg}", v);
  const Value* target = v.find("target");
  const Value* comp = v.find("component");
  const Value* handler = v.find("handler");
  if (!target || !target->isString() || !comp || !comp->isString() || !handler || !handler->isString())
    return "a binding needs string fields target, component and handler";
  const TypeInfo* type = ComponentRegistry::find(comp->asString());
  if (!type) return "unknown component class " + comp->asString();
  const HandlerInfo* h = type->handler(handler->asString());
  if (!h) return comp->asString() + " has no handler " + handler->asString();
  out.component = comp->asString();
  out.handler = handler->asString();
  const Value* arg = v.find("arg");
  Value argValue = arg ? *arg : Value();
  if (h->arg == ArgKind::None && arg && !arg->isNull())
    return out.component + "." + out.handler + " takes no argument";
  // Object arguments skip convertArg because it searches the engine immediately, while the object
  // named may not be loaded yet.
  if (h->arg != ArgKind::Object && h->arg != ArgKind::None) {
    if (!arg) return out.component + "." + out.handler + " needs an argument (" + argKindName(h->arg) + ")";
    auto err = convertArg(h->arg, argValue, out.arg);
    if (!err.empty()) return out.component + "." + out.handler + ": " + err;
  }
  // Both callbacks write through this pointer, so the Binding must stay at its address until the
  // resolver has run.
  Binding* dst = &out;
  std::string compName = out.component;
  r.defer(target->asString(), [dst, compName](SceneObject* o) -> std::string {
    if (!o->getComponent(compName)) return "has no " + compName + " component";
    dst->target = o;
    return "";
  });
  // An absent or null object argument is allowed and defers nothing.
  if (h->arg == ArgKind::Object && argValue.isString())
    r.defer(argValue.asString(), [dst](SceneObject* o) -> std::string {
      dst->arg.object = o;
      return "";
    });
  return "";
}

Value FieldCodec<Binding>::encode(const Binding& b) {
  Value v = Value::object();
  v["target"] = b.target ? Value(b.target->path()) : Value();
  v["component"] = b.component;
  v["handler"] = b.handler;
  // A set object takes precedence over the value; with neither, "arg" is left out.
  if (b.arg.object)
    v["arg"] = b.arg.object->path();
  else if (!b.arg.value.isNull())
    v["arg"] = b.arg.value;
  return v;
}

}  // namespace gs
