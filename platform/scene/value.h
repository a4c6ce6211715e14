#pragma once
// A small document value (null, bool, number, string, array, object): what scene files, handler
// arguments and watched fields carry, without the game seeing any JSON library.
#include <map>
#include <string>
#include <vector>

namespace gs {

class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : kind_(Kind::Bool), num_(b ? 1 : 0) {}
  Value(int n) : kind_(Kind::Number), num_(n), integral_(true) {}
  Value(long n) : kind_(Kind::Number), num_(static_cast<double>(n)), integral_(true) {}
  Value(long long n) : kind_(Kind::Number), num_(static_cast<double>(n)), integral_(true) {}
  Value(double n) : kind_(Kind::Number), num_(n) {}
  Value(float n) : kind_(Kind::Number), num_(n) {}
  Value(const char* s) : kind_(Kind::String), str_(s) {}
  Value(std::string s) : kind_(Kind::String), str_(std::move(s)) {}
  static Value array(std::vector<Value> items = {});
  static Value object();

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isIntegral() const { return kind_ == Kind::Number && integral_; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  bool asBool() const { return num_ != 0; }
  double asNumber() const { return num_; }
  const std::string& asString() const { return str_; }
  const std::vector<Value>& items() const { return items_; }
  std::vector<Value>& items() { return items_; }
  void push(Value v) { items_.push_back(std::move(v)); }
  // Object members keep their insertion order.
  const std::vector<std::pair<std::string, Value>>& members() const { return members_; }
  const Value* find(const std::string& key) const;
  Value& operator[](const std::string& key);
  bool operator==(const Value& o) const;
  // Compact text form for logs and watches: 3, 0.5, true, "text", [..], {..}.
  std::string toString() const;
  static const char* kindName(Kind k);

 private:
  Kind kind_ = Kind::Null;
  double num_ = 0;
  bool integral_ = false;
  std::string str_;
  std::vector<Value> items_;
  std::vector<std::pair<std::string, Value>> members_;
};

}  // namespace gs
