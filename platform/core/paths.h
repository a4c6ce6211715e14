#pragma once
// Where the game's files live: the content folder it reads, and the per-user folders it writes
// (saves, cache, logs), following the XDG base-directory conventions.
#include <string>

namespace gs {

// The folder holding the running executable ("" when the system cannot tell).
std::string executableDir();
// The first content folder that holds scenes/scenes.json: $GARRISON_CONTENT, then next to the
// executable (content/, ../share/garrison-shuttle/content, ../content). "" when none is found.
std::string findContentDir();
// The content folder every loader reads from (fonts too); set once at start-up.
void setContentDir(const std::string& dir);
const std::string& contentDir();

// The folder for settings that are not progress (the window, the key bindings); set once at
// start-up, "" when the run keeps none (tests).
void setConfigDir(const std::string& dir);
const std::string& configDir();

// $XDG_<kind>_HOME/garrison-shuttle, else ~/<fallback>/garrison-shuttle; kind is DATA, STATE,
// CACHE or CONFIG and fallback ".local/share", ".local/state", ".cache" or ".config". A relative
// XDG path is ignored; "" when there is no absolute one and no absolute HOME either.
std::string userDir(const char* kind, const char* fallback);

}  // namespace gs
