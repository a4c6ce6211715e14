#pragma once
// Reading content and scene files: JSON text into gs::Value, with errors that name the file and
// the line and column.
#include <stdexcept>
#include <string>

#include "platform/scene/value.h"

namespace gs {

// Bad content: the message names the file and the place ("content/town.json: roads[3].points: ...").
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arrays and objects nest at most this deep; the game's files use about a dozen levels.
inline constexpr int kMaxJsonDepth = 256;

// Throws ContentError when the file cannot be read, is not valid JSON, holds a number beyond a
// double or nests deeper than kMaxJsonDepth.
Value parseJsonFile(const std::string& path);
Value parseJsonText(const std::string& text, const std::string& sourceName);
// Writes a value as indented JSON; returns false when the file cannot be written.
bool writeJsonFile(const std::string& path, const Value& v);
std::string toJsonText(const Value& v, int indent = 2);

}  // namespace gs
