#pragma once
// Reflection: one table per component class with its public fields and its bindable handlers,
// used by scene files, button bindings, scripted calls, invokes by name and watched fields.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/handle.h"
#include "platform/scene/value.h"

namespace gs {

class Component;
class SceneObject;

// What a handler receives: nothing, a number, a bool, a string or a scene object (a button
// handler that receives its own button gets the button's object).
enum class ArgKind { None, Int, Float, Bool, String, Object };
const char* argKindName(ArgKind k);

struct HandlerArg {
  Value value;
  Ref<SceneObject> object;
};

// Resolves object paths once a whole file is loaded. The assign callback returns an error text,
// or "" when the target suits the field.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual void defer(const std::string& path, std::function<std::string(SceneObject*)> assign) = 0;
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  // Returns "" on success, else what is wrong with the value.
  std::function<std::string(Component&, const Value&, RefResolver&)> set;
  std::function<Value(const Component&)> get;
};

struct HandlerInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const HandlerArg&)> call;
};

// The per-frame call points a class overrides; the engine lists only those components for them.
enum CallPoint : unsigned { kCallsUpdate = 1, kCallsLateUpdate = 2, kCallsPhysicsStep = 4, kCallsAll = 7 };

struct TypeInfo {
  std::string name;
  // Hand-made tables keep every call point; reflected classes name only the ones they override.
  unsigned callPoints = kCallsAll;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  std::vector<std::pair<std::string, std::function<Value()>>> globals;
  // Beside each global, what sets it from a value ("" or why not): a replay puts the game-wide
  // variables back as its level found them.
  std::vector<std::function<std::string(const Value&)>> globalSetters;
  const FieldInfo* field(const std::string& n) const;
  const HandlerInfo* handler(const std::string& n) const;
};

class ComponentRegistry {
 public:
  static bool add(const TypeInfo* info);
  static const TypeInfo* find(const std::string& name);
  static std::vector<std::string> names();
};

// A button's click target: a handler of a component on an object, with its optional argument.
struct Binding {
  Ref<SceneObject> target;
  std::string component;
  std::string handler;
  HandlerArg arg;
};

// Runs a bound handler exactly as its button would; false (with a log line) when the target or
// handler is gone.
bool invokeBinding(const Binding& b);
// Converts a value to the handler's argument kind; "" on success.
std::string convertArg(ArgKind kind, const Value& in, HandlerArg& out);

}  // namespace gs
