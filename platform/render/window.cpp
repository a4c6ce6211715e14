/*
 * Wraps SDL to open a GL window at a size and place that fit the desktop, and turns SDL's event
 * queue into calls on Input. The constructor checks for a display, fits the requested placement to
 * a display's usable area, creates the window and context, and only then goes fullscreen. After
 * that poll drives everything: it hands each event to the window, shortcut or gamepad handler,
 * then refreshes the size and advances the tilt once. The handlers share state that outlives a
 * call: held keys, triggers and fingers, the stick position, and the last windowed placement,
 * which must not be overwritten with fullscreen values.
 */
#include "platform/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/log.h"
#include "platform/render/png.h"

namespace gs {
namespace {

constexpr char kWindowClass[] = "garrison-shuttle";
// Stick readings below this count as exactly 0, which also hands the tilt back to the keys. Larger
// ones pass unscaled: a raw 3900 gives 0.119 and becomes 0, while 4000 gives 0.122 and is kept.
constexpr float kStickDeadZone = 0.12f;
constexpr float kTriggerPress = 0.5f;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

// A saved place that no display shows any more (a monitor unplugged) is dropped for the centre.
bool onSomeDisplay(int x, int y, int w, int h) {
  // The 64 by 64 overlap must be on a single display; slivers on two displays are not added up.
  SDL_Rect want{x, y, w, h}, display, overlap;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
    if (SDL_GetDisplayBounds(i, &display) == 0 && SDL_IntersectRect(&want, &display, &overlap) &&
        overlap.w >= 64 && overlap.h >= 64)
      return true;
  return false;
}

// The usable area of the display showing most of the rectangle (the first display when none does).
ScreenArea usableAreaAt(int x, int y, int w, int h) {
  SDL_Rect want{x, y, w, h}, best{0, 0, 0, 0}, bounds, overlap;
  // Starting at -1 lets the first display with readable bounds win even when nothing overlaps; on
  // a tie the earlier display stays. If no bounds can be read, the result is an empty area, which
  // fitInside takes as no limit.
  int bestArea = -1;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) continue;
    int area = SDL_IntersectRect(&want, &bounds, &overlap) ? overlap.w * overlap.h : 0;
    if (area > bestArea) bestArea = area, best = bounds;
  }
  return {best.x, best.y, best.w, best.h};
}

const char kNoDisplay[] = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)";
const char kUseHeadless[] = "; use --headless to run without one";

// A variable set to an empty string counts as unset.
bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// SDL would fall back to its off-screen driver when no display answers, and nobody would see
// the window; a driver asked for by name (SDL_VIDEODRIVER) is taken as meant.
void requireDisplay(bool sdlStarted) {
  // Runs twice around SDL's start: before it only the environment can be judged, after it the
  // driver SDL really picked.
  if (envSet("SDL_VIDEODRIVER")) return;
  if (!sdlStarted && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY"))
    throw std::runtime_error(std::string(kNoDisplay) + kUseHeadless);
  const char* driver = sdlStarted ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
    // The throw skips the callers' own clean-up (a constructor that throws never gets its
    // destructor run), so the subsystems are released here first.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    throw std::runtime_error(std::string("no display answered; only SDL's ") + driver + " driver started" +
                             kUseHeadless);
  }
}

void setIcon(SDL_Window* window, const std::string& path) {
  PixelImage icon;
  if (path.empty() || !readPng(path, icon)) return;
  // The surface borrows the pixels in icon instead of copying them, so icon has to live until the
  // surface is freed. The pitch is four bytes per pixel.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                      icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

const char* keyName(SDL_Keycode sym) {
  // The phone's back key arrives as AC Back; the game knows it as Escape.
  return sym == SDLK_AC_BACK ? "Escape" : SDL_GetKeyName(sym);
}

}  // namespace

// Size is settled first because the position limits depend on it. Example: area 1920x1040 at 0,0
// with border 30,5,5,5 and a wish of 2000x1100 at 100,50. The frame takes 10 by 35, so the size
// becomes 1910x1005, and the only position left is 5,30.
WindowPlacement fitInside(WindowPlacement p, const ScreenArea& area, const int border[4]) {
  if (area.width <= 0 || area.height <= 0) return p;
  int top = border ? border[0] : 0, left = border ? border[1] : 0;
  int frameW = border ? border[1] + border[3] : 0, frameH = border ? border[0] + border[2] : 0;
  // The lower limit wins over the frame: in an area 300 wide the width is 300, even if a border
  // then no longer fits beside it.
  p.width = std::max(std::min(p.width, area.width - frameW), std::min(320, area.width));
  p.height = std::max(std::min(p.height, area.height - frameH), std::min(240, area.height));
  // Only a place with both coordinates negative counts as centred; a single negative one is
  // clamped like any other.
  if (p.x < 0 && p.y < 0) return p;  // centred by the window system
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
  // requires, when window and frame are larger than the area.
  p.x = std::clamp(p.x, area.x + left,
                   std::max(area.x + left, area.x + area.width - (frameW - left) - p.width));
  p.y =
      std::clamp(p.y, area.y + top, std::max(area.y + top, area.y + area.height - (frameH - top) - p.height));
  return p;
}

// Goes through the same checks as the constructor, in the same order, so both give the same
// message. SDL counts subsystem starts, so the matching quit here does not shut down a window that
// is already open.
std::string Window::checkDisplay() {
  try {
    requireDisplay(false);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
      return std::string("no display to open a window on (") + SDL_GetError() + ")" + kUseHeadless;
    requireDisplay(true);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

Window::Window(Engine& engine, const WindowOptions& o) : engine_(engine), focusIsInput_(o.focusIsInput) {
  requireDisplay(false);
  // The class the desktop entry's StartupWMClass names, so the task bar files the window under
  // the game's icon (SDL reads them from the environment; ones already set still win).
  ::setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  SDL_SetHintWithPriority(SDL_HINT_APP_NAME, "Garrison Shuttle", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
    throw std::runtime_error(std::string("no display to open a window on (") + SDL_GetError() + ")" +
                             kUseHeadless);
  requireDisplay(true);
  // These attributes must be set before SDL_CreateWindow, since the window's pixel format is
  // chosen from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, o.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      o.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags =
      SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  bool placed = o.x >= 0 && o.y >= 0 && onSomeDisplay(o.x, o.y, o.width, o.height);
  // A size or place that would not fit (a --window larger than the screen, a record from a bigger
  // monitor) is brought inside the usable area before the window shows.
  ScreenArea area = usableAreaAt(placed ? o.x : 0, placed ? o.y : 0, o.width, o.height);
  // An unplaced window goes in as -1,-1 so that only its size is fitted; the centre is worked out
  // afterwards from the fitted size. In a 1920x1040 area at 0,0, a 1280x720 window lands at
  // 320,160.
  WindowPlacement want = fitInside({placed ? o.x : -1, placed ? o.y : -1, o.width, o.height, false}, area);
  if (!placed && area.width > 0) {
    want.x = area.x + (area.width - want.width) / 2;
    want.y = area.y + (area.height - want.height) / 2;
  }
  window_ = SDL_CreateWindow(o.title.c_str(), want.x, want.y, want.width, want.height, flags);
  if (!window_) fail("no window");
  // The frame a window manager adds is only known now: keep it inside as well.
  int border[4] = {0, 0, 0, 0};
  if (SDL_GetWindowBordersSize(window_, &border[0], &border[1], &border[2], &border[3]) == 0) {
    WindowPlacement framed = fitInside(want, area, border);
    if (framed.width != want.width || framed.height != want.height)
      SDL_SetWindowSize(window_, framed.width, framed.height);
    if (framed.x != want.x || framed.y != want.y) SDL_SetWindowPosition(window_, framed.x, framed.y);
  }
  setIcon(window_, o.iconPath);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    SDL_DestroyWindow(window_);
    fail(o.gles ? "no OpenGL ES 3.0 context" : "no OpenGL 3.3 core context");
  }
  SDL_GL_MakeCurrent(window_, context_);
  // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
  setVsync(o.vsync);
  SDL_GetWindowSize(window_, &width_, &height_);
  // Recorded before the switch to fullscreen below, so there is a windowed placement to come back
  // to.
  rememberWindowed();
  logf("window: ", width_, "x", height_, " at ", windowed_.x, ",", windowed_.y, " in the usable area ",
       area.width, "x", area.height, " at ", area.x, ",", area.y);
  if (o.fullscreen) setFullscreen(true);
  // Starts the tilt clock here, so the first poll does not measure from SDL's own start.
  lastTicks_ = SDL_GetTicks();
}

void Window::rememberWindowed() {
  // While fullscreen, or when the window system still reports the fullscreen size just after
  // leaving it, the windowed size kept is the one from before.
  if (fullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

// The frame is asked for again on each call, and the fullscreen flag passes through fitInside
// unchanged. Should the frame size be unavailable, the thickness is taken as 0.
WindowPlacement Window::placement() const {
  int border[4] = {0, 0, 0, 0};
  SDL_GetWindowBordersSize(window_, &border[0], &border[1], &border[2], &border[3]);
  return fitInside(windowed_, usableAreaAt(windowed_.x, windowed_.y, windowed_.width, windowed_.height),
                   border);
}

// Fullscreen takes the desktop's own mode, so no display mode change and the UI just relays out.
// Without a window manager nothing restores the windowed size on the way back, so it is set here.
void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  rememberWindowed();
  // When leaving fullscreen, rememberWindowed has just returned early, so this still holds the
  // size and place from before entering.
  WindowPlacement back = windowed_;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logf("fullscreen could not be switched: ", SDL_GetError());
    // fullscreen_ is left as it was, so the next request tries the switch again.
    return;
  }
  fullscreen_ = on;
  if (!on) {
    SDL_SetWindowSize(window_, back.width, back.height);
    if (back.x >= 0 && back.y >= 0) SDL_SetWindowPosition(window_, back.x, back.y);
  }
  windowed_ = back;
  windowed_.fullscreen = on;
  refreshSize();
}

// The UI is laid out for what the window is now; a size change need not come with an event.
void Window::refreshSize() { SDL_GetWindowSize(window_, &width_, &height_); }

// The context goes before the window it was made for, and the subsystems last, since the calls
// before still need them.
Window::~Window() {
  if (pad_) SDL_GameControllerClose(pad_);
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

// Can exceed width() because the window allows high DPI: at a scale of 2, a 1280 wide window has
// 2560 pixels.
int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }
void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }
void Window::setVsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

// Gives each finger the smallest free number from 1, as 0 is the mouse. With fingers 1 and 2 down,
// lifting the first makes 1 free for the next touch. Without create, an unknown finger yields -1,
// so a move or lift whose start was not seen is ignored.
int Window::touchId(long long finger, bool create) {
  if (auto it = touches_.find(finger); it != touches_.end()) return it->second;
  if (!create) return -1;
  int id = 1;
  while (std::any_of(touches_.begin(), touches_.end(), [&](const auto& t) { return t.second == id; })) ++id;
  touches_[finger] = id;
  return id;
}

// The event comes as void* so that the header needs no SDL include; it must point to an
// SDL_WindowEvent.
void Window::handleWindowEvent(const void* event, Input& in) {
  auto& e = *static_cast<const SDL_WindowEvent*>(event);
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      refreshSize();
      rememberWindowed();
      break;
    case SDL_WINDOWEVENT_MOVED:
      rememberWindowed();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      if (focusIsInput_) in.loseFocus();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      in.setHover(std::nullopt);
      break;
    default:
      break;
  }
}

// F11 and Alt+Return switch fullscreen; the game never sees them (Return would press a button).
bool Window::handleShortcut(const void* event) {
  auto& k = *static_cast<const SDL_KeyboardEvent*>(event);
  bool alt = (k.keysym.mod & KMOD_ALT) != 0;
  bool enter = k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER;
  if (k.keysym.sym != SDLK_F11 && !(enter && alt)) return false;
  // Repeats and the key's release are swallowed without switching, so holding F11 toggles once.
  if (k.type == SDL_KEYDOWN && !k.repeat) setFullscreen(!fullscreen_);
  return true;
}

void Window::handleGamepad(const void* event, Input& in) {
  auto& e = *static_cast<const SDL_Event*>(event);
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // One gamepad is used at a time; others plugged in while it is open are ignored.
      if (!pad_) {
        // In an added event, which is a device index; in the removed event below it is an instance
        // id, hence the lookup through the joystick there.
        pad_ = SDL_GameControllerOpen(e.cdevice.which);
        if (pad_) logf("gamepad: ", SDL_GameControllerName(pad_));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        // Without this the last stick position would keep steering, as updateTilt prefers any
        // padX_ other than 0.
        padX_ = 0;
        in.setStickX(0);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
      const char* name = SDL_GameControllerGetStringForButton(button);
      if (!name) break;
      if (e.type == SDL_CONTROLLERBUTTONDOWN)
        in.pressPad(name);
      else
        in.releasePad(name);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      float v = static_cast<float>(e.caxis.value) / 32767.f;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        // The clamp matters at full left: a raw -32768 divided by 32767 is slightly below -1.
        padX_ = std::abs(v) < kStickDeadZone ? 0 : std::clamp(v, -1.f, 1.f);
        in.setStickX(padX_);
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ||
                 e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
        bool right = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        bool& held = right ? rightTrigger_ : leftTrigger_;
        // Acts only when the threshold is crossed: readings of 0.4, 0.6 and 0.7 give one press, at
        // 0.6. Exactly 0.5 counts as released.
        if (held == (v > kTriggerPress)) break;
        held = !held;
        if (held)
          in.pressKey(right ? "Up" : "Down");
        else
          in.releaseKey(right ? "Up" : "Down");
      }
      break;
    }
    default:
      break;
  }
}

// Turns stick or keys into a gravity vector of length 1: a sideways part of 0.6 leaves -0.8 for z.
// The stick sets the sideways part directly, while keys ease it towards their target.
void Window::updateTilt(Input& in) {
  uint32_t now = SDL_GetTicks();
  // The cap limits the jump after a stall: at the default rate a step is at most 0.25. The
  // unsigned difference stays right when the millisecond counter wraps.
  float dt = std::min(static_cast<float>(now - lastTicks_) / 1000.f, 0.1f);
  lastTicks_ = now;
  // Both keys held cancel out to 0.
  float target = (tiltRight_ ? 1.f : 0.f) - (tiltLeft_ ? 1.f : 0.f);
  if (padX_ != 0) {
    tiltX_ = padX_;
  } else {
    float step = tiltKeyRate * dt;
    // Snapping to the target within one step prevents overshoot and jitter around it. At 2.5 per
    // second a 16 ms frame moves 0.04, so going from 0 to 1 takes 0.4 s. After the stick is let
    // go, the tilt eases back from where the stick left it.
    tiltX_ = std::abs(target - tiltX_) <= step ? target : tiltX_ + (target > tiltX_ ? step : -step);
  }
  // A phone held in landscape: gravity mostly along -z, the sideways part in x.
  in.setTilt(Vec3(tiltX_, 0, -std::sqrt(std::max(0.f, 1 - tiltX_ * tiltX_))));
}

void Window::poll(Input& in) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine_.quitRequested = true;
        break;
      case SDL_WINDOWEVENT:
        handleWindowEvent(&e.window, in);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The shortcut test comes first so its keys reach neither the tilt flags nor the game.
        // Dropping repeats makes a held key a single press.
        if (handleShortcut(&e.key) || e.key.repeat) break;
        bool down = e.type == SDL_KEYDOWN;
        SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_LEFT || k == SDLK_a) tiltLeft_ = down;
        if (k == SDLK_RIGHT || k == SDLK_d) tiltRight_ = down;
        if (down)
          in.pressKey(keyName(k));
        else
          in.releaseKey(keyName(k));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        // SDL also reports touches as made-up mouse events; skipping those keeps a finger from
        // counting as pointer 0 as well as its own pointer.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseHeld_ = true;
        in.pointerDown(0, Vec2(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        // A release is passed on only if its press was, so pointer 0 never goes up without having
        // gone down.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
        mouseHeld_ = false;
        in.pointerUp(0, Vec2(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.setHover(Vec2(e.motion.x, e.motion.y));
        if (mouseHeld_) in.pointerMove(0, Vec2(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions arrive as fractions of the window, so 0.5 across a 1280 wide window is
        // 640, in the same units as the mouse.
        Vec2 pos(e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_));
        int id = touchId(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN)
          in.pointerDown(id, pos);
        else if (e.type == SDL_FINGERMOTION)
          in.pointerMove(id, pos);
        else {
          in.pointerUp(id, pos);
          // Frees the number only after the game has been told of the lift.
          touches_.erase(static_cast<long long>(e.tfinger.fingerId));
        }
        break;
      }
      default:
        handleGamepad(&e, in);
        break;
    }
  }
  refreshSize();
  // Runs once per poll even without events, because the easing has to go on while a key is simply
  // held.
  updateTilt(in);
}

}  // namespace gs
