#include "platform/io/json.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/files.h"

namespace gs {
namespace {

Value fromJson(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return Value();
    case nlohmann::json::value_t::boolean:
      return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return Value(j.get<long long>());
    case nlohmann::json::value_t::number_unsigned:
      return Value(static_cast<long long>(j.get<unsigned long long>()));
    case nlohmann::json::value_t::number_float:
      return Value(j.get<double>());
    case nlohmann::json::value_t::string:
      return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      Value a = Value::array();
      for (auto& e : j) a.push(fromJson(e));
      return a;
    }
    case nlohmann::json::value_t::object: {
      Value o = Value::object();
      for (auto& [k, v] : j.items()) o[k] = fromJson(v);
      return o;
    }
    default:
      return Value();
  }
}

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

}  // namespace

Value parseJsonText(const std::string& text, const std::string& sourceName) {
  try {
    // The parser itself keeps its own stack, but the conversion below and every reader after it
    // recurse: deeper files are refused before they can overflow the stack.
    // A member written twice would silently keep the last one: refused, like an unknown one.
    std::vector<std::set<std::string>> keys;
    auto limitDepth = [&](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json& j) {
      using E = nlohmann::ordered_json::parse_event_t;
      if ((event == E::object_start || event == E::array_start) && depth >= kMaxJsonDepth)
        throw ContentError(sourceName + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      if (event == E::object_start) keys.emplace_back();
      if (event == E::object_end && !keys.empty()) keys.pop_back();
      if (event == E::key && !keys.empty() && !keys.back().insert(j.get<std::string>()).second)
        throw ContentError(sourceName + ": field \"" + j.get<std::string>() + "\" is written twice");
      return true;
    };
    // Ordered parse keeps members in file order, so scenes build in the order they are written.
    auto j = nlohmann::ordered_json::parse(text, limitDepth);
    std::function<Value(const nlohmann::ordered_json&)> conv = [&](const nlohmann::ordered_json& n) -> Value {
      if (n.is_object()) {
        Value o = Value::object();
        for (auto it = n.begin(); it != n.end(); ++it) o[it.key()] = conv(it.value());
        return o;
      }
      if (n.is_array()) {
        Value a = Value::array();
        for (auto& e : n) a.push(conv(e));
        return a;
      }
      return fromJson(nlohmann::json(n));
    };
    return conv(j);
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

std::string toJsonText(const Value& v, int indent) { return toJson(v).dump(indent); }

bool writeJsonFile(const std::string& path, const Value& v) {
  return writeFileChecked(path, toJsonText(v) + "\n").empty();
}

}  // namespace gs
