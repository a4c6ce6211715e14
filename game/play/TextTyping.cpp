/*
 * Two independent text helpers: one routine adds a string to a label letter by letter, and a
 * per-frame meter shows smoothed frame time and rate. The typing position is a member shared by
 * successive calls, whereas each routine holds its own copy of the string.
 */
#include "game/play/TextTyping.h"

#include <cmath>
#include <cstdio>

GS_REGISTER(TextTyping)
GS_REGISTER(FPSDisplay)

void TextTyping::reflect(gs::Reflector<TextTyping>& r) {
  r.field("text", &TextTyping::text)
      .field("textSpeed", &TextTyping::textSpeed)
      .handler("StartTyping", &TextTyping::StartTyping);
}

void TextTyping::StartTyping(const std::string& s) {
  line = s;
  startRoutine(startType(line));
}

gs::Routine TextTyping::startType(std::string s) {
  for (;;) {
    co_await gs::waitSeconds(textSpeed);
    // Tested after the wait, so an empty string ends here without touching the label.
    if (count >= static_cast<int>(s.size())) {
      stopAllRoutines();
      co_return;
    }
    if (text) text->text += s[static_cast<size_t>(count)];
    ++count;
  }
}

void FPSDisplay::reflect(gs::Reflector<FPSDisplay>& r) { r.field("fpsText", &FPSDisplay::fpsText); }

std::string FPSDisplay::format(float ms, float framesPerSecond) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms,
                std::isfinite(framesPerSecond) ? framesPerSecond : 0.0f);
  return buf;
}

// Real frame time: the scaled one is 0 while the game is frozen and would show a frame rate of
// billions.
void FPSDisplay::update() {
  // Each frame closes a tenth of the gap: from 0 with steady 20 ms frames it reads 2 ms, then 3.8
  // ms.
  deltaTime += (gs::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
  msec = deltaTime * 1000.0f;
  fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
  if (fpsText) fpsText->text = format(msec, fps);
}
