#pragma once
// Keeps unsaved progress in sight: while a saved key could not be written (disk full, store
// locked by another process) the HUD shows "progress could not be saved" and the write is tried
// again every couple of seconds of real time.
#include "platform/scene/engine.h"
#include "platform/ui/ui_system.h"

namespace gs::app {

class SaveGuard : public Subsystem {
 public:
  static constexpr const char* kNotice = "progress could not be saved";
  static constexpr float kRetrySeconds = 2.0f;

  SaveGuard(Engine& engine, UiSystem& ui);
  ~SaveGuard() override;
  // After update and before render, so the notice is drawn in the frame it is added.
  void animate(float dt) override;
  bool showing() const { return showing_; }

 private:
  Engine& engine_;
  UiSystem& ui_;
  double nextRetry_ = 0;
  bool showing_ = false;
};

}  // namespace gs::app
