#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, resizable, fullscreen on F11 or
// Alt+Return. It is also the desktop's input source: keys by SDL name, the mouse as pointer 0
// (and its hover), touches as pointers 1.., the gamepad (left stick steers, buttons act as keys),
// device tilt from the stick or the arrow keys, losing the focus or being minimised, and closing
// the window asks the engine to quit.
#include <map>
#include <stdexcept>
#include <string>

#include "platform/input/input.h"

struct SDL_Window;
typedef struct _SDL_GameController SDL_GameController;

namespace gs {

// Where the window sits on the desktop; its size and position are those of the windowed mode,
// also while it is fullscreen, so leaving fullscreen comes back to them.
struct WindowPlacement {
  int x = -1, y = -1;  // desktop coordinates; -1: centred
  int width = 1280, height = 720;
  bool fullscreen = false;
};

// A display's usable area (without panels and docks), desktop coordinates.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};
// The placement brought inside `area`: no larger than it (nor smaller than 320x240 when it has
// room), no edge outside it; a centred (-1) place stays centred. `border` is the window frame's
// top, left, bottom and right thickness, kept inside too.
WindowPlacement fitInside(WindowPlacement p, const ScreenArea& area, const int border[4] = nullptr);

struct WindowOptions {
  std::string title = "Garrison Shuttle";
  int width = 1280;  // window coordinates
  int height = 720;
  int x = -1, y = -1;  // -1: centred; a place off every display is centred too
  bool fullscreen = false;
  bool hidden = false;
  bool vsync = false;
  bool resizable = true;
  bool gles = false;     // an OpenGL ES 3.0 context instead (the phones' API; tests check the shaders on it)
  std::string iconPath;  // a PNG for the title bar and task switcher; none when empty or unreadable
  // The window losing the focus (or being minimised) reaches the game as input, which pauses a
  // level. Off for runs whose input is a script or a recording: on an X server without a window
  // manager any other client's new window takes the focus, and a scripted run must not pause for it.
  bool focusIsInput = true;
};

class Window : public Input::Source {
 public:
  // Throws std::runtime_error with SDL's reason when no window or GL context can be made, and
  // when there is no display (SDL would fall back to drawing off-screen, unseen).
  Window(Engine& engine, const WindowOptions& options = {});
  // "" when a display answers, otherwise the line Window's constructor would throw; opens nothing.
  static std::string checkDisplay();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drains SDL's events into `in`; call once per frame (Input does, once added as a source).
  void poll(Input& in) override;
  void swap();
  // Window coordinates (pointer positions use these) and the GL drawable in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  int drawableWidth() const;
  int drawableHeight() const;
  void setTitle(const std::string& title);
  void setVsync(bool on);
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // The windowed size and place, brought inside its display's usable area (what is kept for the
  // next run).
  WindowPlacement placement() const;
  // Keys held down move the sideways tilt towards ±1 g at this rate, g per second.
  float tiltKeyRate = 2.5f;

 private:
  void handleWindowEvent(const void* event, Input& in);
  bool handleShortcut(const void* event);
  void rememberWindowed();
  void refreshSize();
  void handleGamepad(const void* event, Input& in);
  void updateTilt(Input& in);
  int touchId(long long finger, bool create);

  Engine& engine_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  SDL_GameController* pad_ = nullptr;
  int width_ = 0, height_ = 0;
  bool focusIsInput_ = true;
  bool fullscreen_ = false;
  WindowPlacement windowed_;
  bool mouseHeld_ = false;
  std::map<long long, int> touches_;
  float tiltX_ = 0, padX_ = 0;
  bool tiltLeft_ = false, tiltRight_ = false;
  bool leftTrigger_ = false, rightTrigger_ = false;
  uint32_t lastTicks_ = 0;
};

}  // namespace gs
