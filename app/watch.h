#pragma once
// Watched values for the dump and --until: an object path, "tag:NAME", "tags:NAME" (every active
// object with the tag, in scene order), "CLASS.FIELD" (a reflected
// field of the first active component of that class, or a game-wide variable), "focus" (the
// control the keys and gamepad act on), "scene", "view" (what the camera shows near by) or
// "camera" (the main view's camera and the mirror views on).
#include <string>
#include <vector>

#include "platform/scene/engine.h"

namespace gs::app {

// One form a watch can take, with its line in --help; `match` is the keyword or prefix ("tag:")
// that picks it, empty for the forms told apart by shape (an object path, CLASS.FIELD).
struct WatchForm {
  const char* match;
  const char* usage;
  const char* help;
};
const std::vector<WatchForm>& watchForms();

// "" when the watch can be evaluated at all (its class and field exist), else why not.
std::string checkWatch(const std::string& what);
Value evaluateWatch(const Engine& engine, const std::string& what);
// Whether a watched value equals the text of --until: numbers by value, bools as true/false,
// strings as written, objects by their active flag, a missing object as "null".
bool watchEquals(const Value& v, const std::string& text);

}  // namespace gs::app
