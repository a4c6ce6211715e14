/*
 * Turns plain C++ members into named, type-erased entries of a TypeInfo. makeTypeInfo hands a
 * Reflector to the class's reflect function, and the Reflector wraps member pointers in lambdas
 * that cast a Component back to the class. Field lambdas pass the value on to the FieldCodec
 * chosen by the member's type, which reports failure as text and success as an empty string.
 * Object references are not assigned during decoding but handed to a RefResolver. The table is
 * built on the first staticType call, which GS_REGISTER makes during static initialisation.
 */
#pragma once
// The reflection table of a component class. A component declares itself with GS_COMPONENT in
// its class and GS_REGISTER in its .cpp, and lists its wired fields and bindable handlers in
//   static void reflect(gs::Reflector<Self>& r) { r.field("speed", &Self::speed).handler(...); }
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/number.h"
#include "platform/scene/scene_object.h"

namespace gs {

// The primary template is declared but not defined, so reflecting a member whose type has no
// specialisation fails to compile.
template <typename F>
struct FieldCodec;

namespace detail {
// "[3]: expected a number": the element's index before its error. Built by appending, because
// GCC 12 warns (-Wrestrict, a false positive) on a literal prepended to a temporary string.
inline std::string atIndex(size_t i, const std::string& err) {
  std::string s("[");
  s.append(std::to_string(i)).append("]: ").append(err);
  return s;
}
inline std::string expected(const char* what, const Value& v) {
  return std::string("expected ") + what + ", got " + Value::kindName(v.kind());
}
template <int N, typename V>
std::string decodeVec(const Value& v, V& out) {
  // Checking the size first keeps the indexing below in range. Elements are stored one by one, so
  // [1, "x", 3] fails at index 1 with out[0] already set to 1.
  if (!v.isArray() || v.items().size() != N) return "expected an array of " + std::to_string(N) + " numbers";
  for (int i = 0; i < N; ++i) {
    if (!v.items()[i].isNumber()) return "expected an array of " + std::to_string(N) + " numbers";
    float f = 0;
    if (auto err = toFloat(v.items()[i].asNumber(), f); !err.empty()) return err;
    out[i] = f;
  }
  return "";
}
template <int N, typename V>
Value encodeVec(const V& in) {
  Value a = Value::array();
  for (int i = 0; i < N; ++i) a.push(in[i]);
  return a;
}
}  // namespace detail

template <>
struct FieldCodec<int> {
  static const char* name() { return "int"; }
  static std::string decode(const Value& v, int& out, RefResolver&) {
    if (!v.isNumber()) return detail::expected("an integer", v);
    // 3.0 passes and 2.5 is refused because it floors to 2. NaN is refused here too, as it never
    // equals itself. The range check is left to toInt.
    if (std::floor(v.asNumber()) != v.asNumber()) return "expected an integer, got " + v.toString();
    return toInt(v.asNumber(), out);
  }
  static Value encode(int v) { return Value(v); }
};
template <>
struct FieldCodec<float> {
  static const char* name() { return "float"; }
  static std::string decode(const Value& v, float& out, RefResolver&) {
    if (!v.isNumber()) return detail::expected("a number", v);
    return toFloat(v.asNumber(), out);
  }
  static Value encode(float v) { return Value(static_cast<double>(v)); }
};
template <>
struct FieldCodec<double> {
  static const char* name() { return "float"; }
  static std::string decode(const Value& v, double& out, RefResolver&) {
    if (!v.isNumber()) return detail::expected("a number", v);
    return toDouble(v.asNumber(), out, -DBL_MAX, DBL_MAX);
  }
  static Value encode(double v) { return Value(v); }
};
template <>
struct FieldCodec<bool> {
  static const char* name() { return "bool"; }
  static std::string decode(const Value& v, bool& out, RefResolver&) {
    if (!v.isBool()) return detail::expected("true or false", v);
    out = v.asBool();
    return "";
  }
  static Value encode(bool v) { return Value(v); }
};
template <>
struct FieldCodec<std::string> {
  static const char* name() { return "string"; }
  static std::string decode(const Value& v, std::string& out, RefResolver&) {
    if (!v.isString()) return detail::expected("a string", v);
    out = v.asString();
    return "";
  }
  static Value encode(const std::string& v) { return Value(v); }
};
template <>
struct FieldCodec<Vec2> {
  static const char* name() { return "vec2"; }
  static std::string decode(const Value& v, Vec2& out, RefResolver&) { return detail::decodeVec<2>(v, out); }
  static Value encode(const Vec2& v) { return detail::encodeVec<2>(v); }
};
template <>
struct FieldCodec<Vec3> {
  static const char* name() { return "vec3"; }
  static std::string decode(const Value& v, Vec3& out, RefResolver&) { return detail::decodeVec<3>(v, out); }
  static Value encode(const Vec3& v) { return detail::encodeVec<3>(v); }
};
template <>
struct FieldCodec<Vec4> {
  static const char* name() { return "vec4"; }
  static std::string decode(const Value& v, Vec4& out, RefResolver&) { return detail::decodeVec<4>(v, out); }
  static Value encode(const Vec4& v) { return detail::encodeVec<4>(v); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
  static const char* name() { return "rotation"; }
  static std::string decode(const Value& v, Quat& out, RefResolver&) {
    Vec3 e;
    // Decoding into a local keeps a half-read array away from out, which changes only when all
    // three angles are good.
    auto err = detail::decodeVec<3>(v, e);
    if (err.empty()) out = eulerDegrees(e);
    return err;
  }
  // The angles are worked out from the quaternion, so they may differ from the ones that were read
  // while describing the same rotation.
  static Value encode(const Quat& q) { return detail::encodeVec<3>(toEulerDegrees(q)); }
};

// References are object paths ("Canvas/Pause/Resume") or null; they resolve after the whole file.
template <typename T>
struct FieldCodec<Ref<T>> {
  static const char* name() { return std::is_same_v<T, SceneObject> ? "object" : "component"; }
  static std::string decode(const Value& v, Ref<T>& out, RefResolver& r) {
    if (v.isNull()) {
      out.reset();
      return "";
    }
    if (!v.isString()) return detail::expected("an object path or null", v);
    // The resolver keeps this address, so the field must neither move nor be destroyed before the
    // deferred callback has run. Until then out holds its former value, and it keeps that value if
    // the component is not found.
    Ref<T>* dst = &out;
    r.defer(v.asString(), [dst](SceneObject* o) -> std::string {
      if constexpr (std::is_same_v<T, SceneObject>) {
        *dst = o;
      } else {
        T* c = o->getComponent<T>();
        if (!c) return "has no " + T::staticType().name + " component";
        *dst = c;
      }
      return "";
    });
    return "";
  }
  // An empty reference is written as null. A component is written as its object's path alone; on
  // reading, T selects the component, so with two of them on one object the first that is not
  // pending destruction is found.
  static Value encode(const Ref<T>& ref) {
    const T* p = ref.get();
    if (!p) return Value();
    if constexpr (std::is_same_v<T, SceneObject>)
      return Value(p->path());
    else
      return Value(p->object().path());
  }
};

template <typename E>
struct FieldCodec<std::vector<E>> {
  static const char* name() { return "array"; }
  static std::string decode(const Value& v, std::vector<E>& out, RefResolver& r) {
    if (!v.isArray()) return detail::expected("an array", v);
    // Old elements are dropped, not merged. The full size is set before the loop because a Ref
    // element defers with a pointer to itself, and growing the vector later would leave that
    // pointer dangling.
    out.clear();
    out.resize(v.items().size());
    for (size_t i = 0; i < out.size(); ++i) {
      // std::vector<bool> hands out proxy objects that cannot bind to the bool& decode wants, so
      // the value goes through a local.
      if constexpr (std::is_same_v<E, bool>) {
        bool tmp = false;
        auto err = FieldCodec<bool>::decode(v.items()[i], tmp, r);
        // Nested arrays stack their prefixes: a bad first number in the second inner array reads
        // "[1]: [0]: expected a number" and so on. Elements after the failing one keep their
        // default values.
        if (!err.empty()) return detail::atIndex(i, err);
        out[i] = tmp;
      } else {
        auto err = FieldCodec<E>::decode(v.items()[i], out[i], r);
        if (!err.empty()) return detail::atIndex(i, err);
      }
    }
    return "";
  }
  static Value encode(const std::vector<E>& in) {
    Value a = Value::array();
    for (const auto& e : in) a.push(FieldCodec<E>::encode(e));
    return a;
  }
};

// A click binding: {"target": path, "component": "Class", "handler": "Name", "arg": value}.
template <>
struct FieldCodec<Binding> {
  static const char* name() { return "binding"; }
  static std::string decode(const Value& v, Binding& out, RefResolver& r);
  static Value encode(const Binding& b);
};

// Appends to a TypeInfo it does not own, in call order. The stored lambdas capture member pointers
// by value and not the Reflector, so it can be a short-lived local.
template <typename T>
class Reflector {
 public:
  explicit Reflector(TypeInfo& info) : info_(info) {}

  template <typename F>
  Reflector& field(const char* name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldCodec<F>::name();
    // The cast is unchecked: the caller must pass a component that is a T or derives from it,
    // normally by taking this entry from the component's own type().
    f.set = [member](Component& c, const Value& v, RefResolver& r) {
      return FieldCodec<F>::decode(v, static_cast<T&>(c).*member, r);
    };
    f.get = [member](const Component& c) { return FieldCodec<F>::encode(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A game-wide variable (a static field) that watches can read without an instance.
  template <typename F>
  Reflector& global(const char* name, F* variable) {
    // The lambda keeps the address and reads the variable at each call, so the variable must
    // outlive the table. The getter and the setter are pushed together, which keeps globals[i] and
    // globalSetters[i] about the same variable.
    info_.globals.push_back({name, [variable] { return FieldCodec<F>::encode(*variable); }});
    info_.globalSetters.push_back([variable](const Value& v) {
      // A game-wide variable holds a number, a flag or a text, never a reference to resolve.
      struct NoRefs final : RefResolver {
        void defer(const std::string&, std::function<std::string(SceneObject*)>) override {}
      } noRefs;
      return FieldCodec<F>::decode(v, *variable, noRefs);
    });
    return *this;
  }

  Reflector& handler(const char* name, void (T::*fn)()) {
    info_.handlers.push_back(
        {name, ArgKind::None, [fn](Component& c, const HandlerArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <typename A>
  Reflector& handler(const char* name, void (T::*fn)(A)) {
    using D = std::remove_cvref_t<A>;
    // D drops const and reference, so handlers taking std::string and const std::string& both get
    // ArgKind::String. The condition of the static_assert depends on A, so it fails only when a
    // handler's type reaches that last branch.
    HandlerInfo h;
    h.name = name;
    if constexpr (std::is_same_v<D, int>)
      h.arg = ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
      h.arg = ArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>)
      h.arg = ArgKind::Bool;
    else if constexpr (std::is_same_v<D, std::string>)
      h.arg = ArgKind::String;
    else if constexpr (std::is_same_v<D, SceneObject*>)
      h.arg = ArgKind::Object;
    else
      static_assert(sizeof(A) == 0, "handler argument must be int, float, bool, string or SceneObject*");
    // No kind is checked here: a.value must already match h.arg, as convertArg leaves it. For int,
    // lround rounds halves away from zero, so 2.5 arrives as 3 and -2.5 as -3. An object handler
    // receives a null pointer when no object is set.
    h.call = [fn](Component& c, const HandlerArg& a) {
      T& self = static_cast<T&>(c);
      if constexpr (std::is_same_v<D, int>)
        (self.*fn)(static_cast<int>(std::lround(a.value.asNumber())));
      else if constexpr (std::is_same_v<D, float>)
        (self.*fn)(static_cast<float>(a.value.asNumber()));
      else if constexpr (std::is_same_v<D, bool>)
        (self.*fn)(a.value.asBool());
      else if constexpr (std::is_same_v<D, std::string>)
        (self.*fn)(a.value.asString());
      else
        (self.*fn)(a.object.get());
    };
    info_.handlers.push_back(std::move(h));
    return *this;
  }

  // Adds the fields and handlers of a reflected base class.
  template <typename Base>
  Reflector& inherit() {
    // The second Reflector writes to the same table, with lambdas that cast to Base. Lookup by
    // name returns the first match, so if both classes list "speed", the entry added first wins
    // and the place of this call in reflect matters.
    Reflector<Base> base(info_);
    Base::reflect(base);
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <typename T>
TypeInfo makeTypeInfo(const char* name) {
  TypeInfo info;
  info.name = name;
  // A class without gsCallPoints keeps the default, kCallsAll.
  if constexpr (requires { T::gsCallPoints(); }) info.callPoints = T::gsCallPoints();
  // An abstract class gets an empty create, which SceneObject::addComponent answers with nullptr.
  if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
  // The reflect function must be accessible and take Reflector<T>&, otherwise the table silently
  // has no fields or handlers. One inherited from a base that takes Reflector<Base>& does not
  // match, so a derived class needs its own, calling inherit.
  if constexpr (requires(Reflector<T> & r) { T::reflect(r); }) {
    Reflector<T> r(info);
    T::reflect(r);
  }
  return info;
}

// &Type::update names Component's own function exactly when no class down to Type overrides it;
// asked inside the class (GS_COMPONENT), so an override declared private still counts.
template <typename Update, typename LateUpdate, typename PhysicsStep>
constexpr unsigned callPointBits() {
  using Plain = void (Component::*)();
  // A class overriding update and physicsStep gives 1 | 0 | 4 = 5. An override in an intermediate
  // base counts as well, since the pointer then has that base's type.
  return (std::is_same_v<Update, Plain> ? 0u : kCallsUpdate) |
         (std::is_same_v<LateUpdate, Plain> ? 0u : kCallsLateUpdate) |
         (std::is_same_v<PhysicsStep, Plain> ? 0u : kCallsPhysicsStep);
}

}  // namespace gs

// The macro ends with a private label, so members declared after it are private until the next
// label. It only declares staticType; without GS_REGISTER in one .cpp, the program does not link.
#define GS_COMPONENT(Type)                                                           \
 public:                                                                             \
  static const ::gs::TypeInfo& staticType();                                         \
  const ::gs::TypeInfo& type() const override { return staticType(); }               \
  static constexpr unsigned gsCallPoints() {                                         \
    return ::gs::callPointBits<decltype(&Type::update), decltype(&Type::lateUpdate), \
                               decltype(&Type::physicsStep)>();                      \
  }                                                                                  \
                                                                                     \
 private:

// Type must be a plain identifier, because it is pasted into the variable name; use the macro in
// the class's own namespace. The function-local static is built on first use, so a call from
// another file's static initialiser still finds a finished table.
#define GS_REGISTER(Type)                                                                             \
  const ::gs::TypeInfo& Type::staticType() {                                                          \
    static const ::gs::TypeInfo info = ::gs::makeTypeInfo<Type>(#Type);                               \
    return info;                                                                                      \
  }                                                                                                   \
  namespace {                                                                                         \
  [[maybe_unused]] const bool gsRegistered##Type = ::gs::ComponentRegistry::add(&Type::staticType()); \
  }
