#include "platform/io/json.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/core/files.h"

namespace gs {
namespace {

nlohmann::ordered_json toJson(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return nullptr;
    case Value::Kind::Bool:
      return v.asBool();
    case Value::Kind::Number:
      if (v.isIntegral()) return static_cast<long long>(v.asNumber());
      return v.asNumber();
    case Value::Kind::String:
      return v.asString();
    case Value::Kind::Array: {
      auto a = nlohmann::ordered_json::array();
      for (auto& e : v.items()) a.push_back(toJson(e));
      return a;
    }
    case Value::Kind::Object: {
      auto o = nlohmann::ordered_json::object();
      for (auto& [k, e] : v.members()) o[k] = toJson(e);
      return o;
    }
  }
  return nullptr;
}

// Line and column of a byte offset, for parse errors.
std::string place(const std::string& text, size_t byte) {
  // Both counts start at 1 and columns count bytes, not characters. In "{\n  x" the x has offset 4
  // and gives 2:3. An offset past the end stops at the end of the text.
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

// Builds the Value tree straight from the parser's events, in file order, with no tree of the
// parser's own in between. The parser keeps its own stack, but every reader after it recurses:
// deeper files are refused before they can overflow the stack. A member written twice would
// silently keep the last one: refused, like an unknown one.
class ValueBuilder {
 public:
  explicit ValueBuilder(const std::string& sourceName) : source_(sourceName) {}
  Value result() { return std::move(root_); }

  bool null() { return leaf(Value()); }
  bool boolean(bool b) { return leaf(Value(b)); }
  bool number_integer(nlohmann::json::number_integer_t n) { return leaf(Value(static_cast<long long>(n))); }
  bool number_unsigned(nlohmann::json::number_unsigned_t n) { return leaf(Value(static_cast<long long>(n))); }
  bool number_float(nlohmann::json::number_float_t n, const std::string&) { return leaf(Value(n)); }
  bool string(std::string& s) { return leaf(Value(std::move(s))); }
  bool binary(nlohmann::json::binary_t&) { return leaf(Value()); }
  bool start_object(std::size_t) { return open(Value::object()); }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool key(std::string& k) {
    Value& object = *open_.back();
    const size_t before = object.members().size();
    slot_ = &object[k];
    if (object.members().size() == before)
      throw ContentError(source_ + ": field \"" + k + "\" is written twice");
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  // Thrown as the parser's own error, for the caller to place in the text.
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    throw ex;
  }

 private:
  // Where the next value goes: the pending member, the end of the open array, or the root.
  Value& target() {
    if (open_.empty()) return root_;
    Value& parent = *open_.back();
    if (parent.isArray()) {
      parent.push(Value());
      return parent.items().back();
    }
    return *slot_;
  }
  bool leaf(Value v) {
    target() = std::move(v);
    return true;
  }
  bool open(Value container) {
    if (open_.size() >= static_cast<size_t>(kMaxJsonDepth))
      throw ContentError(source_ + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    Value& at = target();
    at = std::move(container);
    open_.push_back(&at);
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  const std::string& source_;
  Value root_;
  std::vector<Value*> open_;  // the containers being filled, innermost last
  Value* slot_ = nullptr;     // the member a key just named
};

}  // namespace

Value parseJsonText(const std::string& text, const std::string& sourceName) {
  try {
    ValueBuilder builder(sourceName);
    nlohmann::json::sax_parse(text, &builder);
    return builder.result();
  } catch (const nlohmann::json::parse_error& e) {
    std::string msg = e.what();
    auto pos = msg.find("; ");
    throw ContentError(sourceName + ":" + place(text, e.byte ? e.byte - 1 : 0) + ": invalid JSON" +
                       (pos != std::string::npos ? ": " + msg.substr(pos + 2) : ""));
  } catch (const nlohmann::json::exception& e) {
    // A number beyond a double's range ("1e999") is the parser's out_of_range error.
    std::string msg = e.what();
    auto pos = msg.find("] ");
    throw ContentError(sourceName +
                       ": invalid JSON: " + (pos != std::string::npos ? msg.substr(pos + 2) : msg));
  }
}

Value parseJsonFile(const std::string& path) {
  std::string text;
  if (auto err = readFileLimited(path, kMaxContentFile, text); !err.empty())
    throw ContentError(path + ": " + err);
  return parseJsonText(text, path);
}

// A negative indent puts everything on one line. The library throws if a string is not valid
// UTF-8.
std::string toJsonText(const Value& v, int indent) { return toJson(v).dump(indent); }

bool writeJsonFile(const std::string& path, const Value& v) {
  return writeFileChecked(path, toJsonText(v) + "\n").empty();
}

}  // namespace gs
