/*
 * Keeps one list of actions and guards each way of changing it. The list starts as a copy of the
 * defaults, may be replaced as a whole by load, and is then edited by the rebind calls, which
 * return an empty string on success or a sentence for the player. Edits stay in memory: save must
 * be called to write them to the file, and apply to pass them on to the input system. Actions are
 * matched by id throughout, so their order matters only for display and for apply.
 */
#include "game/state/ControlBindings.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/input/input.h"
#include "platform/io/json.h"

namespace {

// Keys the menus, the window and the level's own dialogs use whatever the bindings say.
struct Reserved {
  const char* key;
  const char* why;
};
// The second text completes the refusal "<key> is kept for ..." in rebindKey, so it has to read on
// from those words.
const Reserved kReservedKeys[] = {
    {"Escape", "the back key"},          {"Return", "pressing the focused button"},
    {"Tab", "moving the focus"},         {"F11", "switching fullscreen"},
    {"Backspace", "righting the bus"},   {"1", "the control dialog's tilt"},
    {"2", "the control dialog's wheel"}, {"3", "the control dialog's buttons"},
};
const char* const kBindablePads[] = {"x", "y", "leftshoulder", "rightshoulder"};

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values,
  // which non-ASCII key names can contain.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

const std::vector<ControlAction>& ControlBindings::defaults() {
  static const std::vector<ControlAction> kDefaults = {
      {"accelerate", "Accelerator", {"Up", "W"}, ""},
      {"brake", "Brake, reverse", {"Down", "S"}, ""},
      {"steerLeft", "Steer left", {"Left", "A"}, ""},
      {"steerRight", "Steer right", {"Right", "D"}, ""},
      {"handBrake", "Hand brake", {"Space"}, "x"},
      {"gear", "Gear (manual)", {"G"}, ""},
      {"horn", "Horn", {"H"}, ""},
      {"indicatorLeft", "Left indicator", {"Q"}, "leftshoulder"},
      {"indicatorRight", "Right indicator", {"E"}, "rightshoulder"},
      {"hazard", "Hazard lights", {"X"}, ""},
      {"radio", "Radio", {"R"}, ""},
      {"camera", "Camera view", {"C"}, "y"},
      {"map", "Full-screen map", {"M"}, ""},
  };
  return kDefaults;
}

ControlBindings& ControlBindings::current() {
  // Built on the first call only, so the file is read once per run. Without a config folder the
  // path stays empty, and load and save then leave the disk alone.
  static ControlBindings bindings = [] {
    ControlBindings b;
    const std::string& dir = gs::configDir();
    b.load(dir.empty() ? "" : dir + "/bindings.json");
    return b;
  }();
  return bindings;
}

// The pointer leads into actions_, which load and resetDefaults assign anew; look the action up
// again after either.
const ControlAction* ControlBindings::find(const std::string& id) const {
  for (auto& a : actions_)
    if (id == a.id) return &a;
  return nullptr;
}

const std::vector<std::string>& ControlBindings::keys(const std::string& id) const {
  // Static, so the reference returned for an unknown id stays valid after the call.
  static const std::vector<std::string> kNone;
  const ControlAction* a = find(id);
  return a ? a->keys : kNone;
}

std::string ControlBindings::rebindKey(const std::string& id, const std::string& key) {
  auto it =
      std::find_if(actions_.begin(), actions_.end(), [&](const ControlAction& a) { return id == a.id; });
  if (it == actions_.end()) return "no action " + id;
  for (auto& r : kReservedKeys)
    if (lower(key) == lower(r.key)) return key + " is kept for " + r.why;
  // The action itself is skipped, so one of its own keys can be made its only key: "W" for the
  // accelerator drops "Up" and keeps "W".
  for (auto& a : actions_)
    if (&a != &*it &&
        std::any_of(a.keys.begin(), a.keys.end(), [&](auto& k) { return lower(k) == lower(key); }))
      return key + " is already the key of " + a.label;
  // Replaces the whole list, which frees the action's former keys for others.
  it->keys = {key};
  return "";
}

std::string ControlBindings::rebindPad(const std::string& id, const std::string& button) {
  auto it =
      std::find_if(actions_.begin(), actions_.end(), [&](const ControlAction& a) { return id == a.id; });
  if (it == actions_.end()) return "no action " + id;
  // An empty name is not in the bindable list either, so this call can't be used to unbind a
  // button.
  if (!bindablePad(button)) return "the gamepad's " + padName(button) + " is kept for the menus";
  for (auto& a : actions_)
    if (&a != &*it && a.pad == button) return "the gamepad's " + padName(button) + " is already " + a.label;
  it->pad = button;
  return "";
}

void ControlBindings::resetDefaults() { actions_ = defaults(); }

bool ControlBindings::bindablePad(const std::string& button) {
  return std::any_of(std::begin(kBindablePads), std::end(kBindablePads),
                     [&](const char* b) { return button == b; });
}

void ControlBindings::apply(gs::Input& in) const {
  // Goes through all four buttons, not just the bound ones, so a button that lost its action is
  // sent an empty key. With the defaults "x" gets "Space" and "y" gets "C". If two actions name
  // the same button, the later one in the list wins.
  for (const char* b : kBindablePads) {
    std::string key;
    for (auto& a : actions_)
      if (a.pad == b && !a.keys.empty()) key = a.keys.front();
    in.setPadKey(b, key);
  }
}

std::string ControlBindings::describe(const std::vector<std::string>& keys) {
  std::string out;
  for (auto& k : keys) out += (out.empty() ? "" : " / ") + k;
  return out.empty() ? "-" : out;
}

std::string ControlBindings::padName(const std::string& button) {
  static const std::pair<const char*, const char*> kFaces[] = {{"a", "A"},
                                                               {"b", "B"},
                                                               {"x", "X"},
                                                               {"y", "Y"},
                                                               {"leftshoulder", "LB"},
                                                               {"rightshoulder", "RB"},
                                                               {"back", "Back"},
                                                               {"start", "Start"},
                                                               {"dpup", "D-pad up"},
                                                               {"dpdown", "D-pad down"},
                                                               {"dpleft", "D-pad left"},
                                                               {"dpright", "D-pad right"}};
  if (button.empty()) return "-";
  for (auto& [name, face] : kFaces)
    if (button == name) return face;
  // A button without an entry in the table is shown by its raw name.
  return button;
}

void ControlBindings::load(const std::string& path) {
  path_ = path;
  // Set before anything can fail, so each early return or error below leaves the defaults in
  // force. A file that doesn't exist is normal and gives no warning.
  actions_ = defaults();
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return;
  std::string problem;
  // Entries are read into this copy and taken over only if the whole file is good; one bad entry
  // discards them all. Actions the file doesn't mention keep their defaults.
  std::vector<ControlAction> read = defaults();
  try {
    gs::Value v = gs::parseJsonFile(path);
    const gs::Value* list = v.isObject() ? v.find("actions") : nullptr;
    if (!list || !list->isObject()) problem = "no \"actions\" object";
    // The empty-problem test comes first: it ends the loop at the first error and keeps a missing
    // list from being dereferenced.
    for (size_t i = 0; problem.empty() && i < list->members().size(); ++i) {
      const std::string& id = list->members()[i].first;  // a named reference: lambdas take it
      const gs::Value& entry = list->members()[i].second;
      auto it = std::find_if(read.begin(), read.end(), [&](const ControlAction& a) { return id == a.id; });
      const gs::Value* keys = entry.isObject() ? entry.find("keys") : nullptr;
      const gs::Value* pad = entry.isObject() ? entry.find("pad") : nullptr;
      // The unknown id must be ruled out first, since the last branch writes through the iterator.
      if (it == read.end()) {
        problem = "unknown action \"" + id + "\"";
      } else if (!keys || !keys->isArray() || keys->items().empty() ||
                 std::any_of(keys->items().begin(), keys->items().end(),
                             [](const gs::Value& k) { return !k.isString() || k.asString().empty(); })) {
        problem = id + ": keys must be a list of key names";
      } else if (!pad || !pad->isString() || (!pad->asString().empty() && !bindablePad(pad->asString()))) {
        problem = id + ": pad must be a bindable gamepad button or \"\"";
      } else {
        it->keys.clear();
        for (auto& k : keys->items()) it->keys.push_back(k.asString());
        it->pad = pad->asString();
      }
    }
  } catch (const gs::ContentError& e) {
    // A parse failure joins the same path as a bad entry and ends in the one warning below.
    problem = e.what();
  }
  if (problem.empty()) {
    actions_ = read;
    return;
  }
  gs::logWarning(path + ": " + problem + "; the default keys apply");
}

bool ControlBindings::save() const {
  // With no path there is nothing to write, and that counts as success.
  if (path_.empty()) return true;
  gs::Value list = gs::Value::object();
  // Writes each action with both "keys" and "pad", even an empty pad, because load rejects an
  // entry that lacks either.
  for (auto& a : actions_) {
    gs::Value entry = gs::Value::object();
    gs::Value keys = gs::Value::array();
    for (auto& k : a.keys) keys.push(gs::Value(k));
    entry["keys"] = keys;
    entry["pad"] = gs::Value(a.pad);
    list[a.id] = entry;
  }
  gs::Value v = gs::Value::object();
  v["actions"] = list;
  std::error_code ec;
  // The error code isn't examined here; the return value depends on the write below alone.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  // Written aside and moved over, so a run killed mid-write or a full disk leaves the old bindings whole.
  std::string problem = gs::replaceFile(path_, gs::toJsonText(v) + "\n");
  if (!problem.empty()) gs::logWarning(path_ + ": " + problem);
  return problem.empty();
}
