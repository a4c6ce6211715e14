#pragma once
// The window's size, place and fullscreen between runs, in window.json in the config folder.
#include <optional>
#include <string>

#include "platform/render/window.h"

namespace gs::app {

// Nothing when there is no file yet; a file that cannot be used gives nothing and sets `warning`
// to one line naming it and the problem (the window then opens at its defaults).
std::optional<WindowPlacement> loadWindowPlacement(const std::string& path, std::string& warning);
bool saveWindowPlacement(const std::string& path, const WindowPlacement& p);

}  // namespace gs::app
