#include "app/save_guard.h"

#include "platform/prefs/prefs.h"

namespace gs::app {

SaveGuard::SaveGuard(Engine& engine, UiSystem& ui) : engine_(engine), ui_(ui) { engine_.addSubsystem(this); }

SaveGuard::~SaveGuard() { engine_.removeSubsystem(this); }

void SaveGuard::animate(float) {
  showing_ = !Prefs::unsavedKeys().empty();
  if (!showing_) return;
  // Real time: a paused game (time scale 0) keeps retrying.
  double now = engine_.clock().unscaledTime;
  if (now >= nextRetry_) {
    nextRetry_ = now + kRetrySeconds;
    showing_ = !Prefs::retryUnsaved();
  }
  if (!showing_) return;
  // Centred under the fuel bar, where no HUD button sits; a dark copy behind keeps it readable
  // over the sky. The width is the font's rough average advance.
  const float size = 24, width = size * 0.55f * 27;
  Vec2 at(ui_.screenSize().x * 0.5f - width * 0.5f, 100);
  ui_.overlayText(at + Vec2(2, 2), kNotice, size, Vec4(0, 0, 0, 0.8f));
  ui_.overlayText(at, kNotice, size, Vec4(1, 0.85f, 0.3f, 1));
}

}  // namespace gs::app
