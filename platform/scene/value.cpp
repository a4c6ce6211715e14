/*
 * Implements lookup, growth, comparison and text output for a value whose kind decides which of
 * its storage fields counts. Arrays and objects hold their children by value, so comparing and
 * printing recurse through the whole tree. Objects are a vector of pairs searched from the front,
 * not a map.
 */
#include "platform/scene/value.h"

#include <cmath>
#include <sstream>

namespace gs {

Value Value::array(std::vector<Value> items) {
  Value v;
  v.kind_ = Kind::Array;
  v.items_ = std::move(items);
  return v;
}

Value Value::object() {
  Value v;
  v.kind_ = Kind::Object;
  return v;
}

const Value* Value::find(const std::string& key) const {
  for (auto& [k, v] : members_)
    if (k == key) return &v;
  return nullptr;
}

Value& Value::operator[](const std::string& key) {
  // Indexing anything but an object first replaces the whole value with an empty object, so a
  // number or array held here is lost.
  if (kind_ != Kind::Object) *this = object();
  for (auto& [k, v] : members_)
    if (k == key) return v;
  // A missing key is added as null. The append may reallocate, so references to other members
  // taken earlier must not be kept.
  members_.emplace_back(key, Value{});
  return members_.back().second;
}

bool Value::operator==(const Value& o) const {
  // true and 1 both store 1 in num_, yet differ by kind. The integral flag is not compared, so
  // Value(3) equals Value(3.0).
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Null:
      return true;
    case Kind::Bool:
    case Kind::Number:
      return num_ == o.num_;
    case Kind::String:
      return str_ == o.str_;
    case Kind::Array:
      return items_ == o.items_;
    case Kind::Object:
      // Order counts: the same members inserted in another order compare unequal.
      return members_ == o.members_;
  }
  return false;
}

namespace {
void quote(std::ostringstream& out, const std::string& s) {
  out << '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out << '\\';
    out << c;
  }
  out << '"';
}
}  // namespace

std::string Value::toString() const {
  std::ostringstream out;
  switch (kind_) {
    case Kind::Null:
      out << "null";
      break;
    case Kind::Bool:
      out << (num_ != 0 ? "true" : "false");
      break;
    case Kind::Number:
      // Whole numbers go through long long because the stream keeps six significant digits:
      // 1234567 would print as 1.23457e+06. The bound keeps the cast in range.
      if (std::floor(num_) == num_ && std::abs(num_) < 1e15)
        out << static_cast<long long>(num_);
      else
        out << num_;
      break;
    case Kind::String:
      quote(out, str_);
      break;
    case Kind::Array: {
      out << '[';
      for (size_t i = 0; i < items_.size(); ++i) out << (i ? "," : "") << items_[i].toString();
      out << ']';
      break;
    }
    case Kind::Object: {
      out << '{';
      for (size_t i = 0; i < members_.size(); ++i) {
        if (i) out << ',';
        quote(out, members_[i].first);
        out << ':' << members_[i].second.toString();
      }
      out << '}';
      break;
    }
  }
  return out.str();
}

const char* Value::kindName(Kind k) {
  switch (k) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "bool";
    case Kind::Number:
      return "number";
    case Kind::String:
      return "string";
    case Kind::Array:
      return "array";
    case Kind::Object:
      return "object";
  }
  return "?";
}

}  // namespace gs
