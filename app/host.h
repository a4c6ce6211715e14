#pragma once
// Everything one run of the game needs: the engine, its platform services (in the order they
// take part in each frame) and the scene list. Headless runs have no window, renderer or sound
// device; everything else is the same.
#include <memory>
#include <string>

#include "app/options.h"
#include "app/save_guard.h"
#include "platform/anim/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/io/scene_list.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/engine.h"
#include "platform/services/advert_overlay.h"
#include "platform/services/analytics.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/local_store_review.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_system.h"

namespace gs::app {

class Host {
 public:
  // Throws std::runtime_error when the window or its GL context cannot be made.
  Host(const Options& options, const std::vector<SceneEntry>& scenes, const std::string& contentDir,
       const std::string& dataDir);
  ~Host();
  Engine& engine() { return engine_; }
  Input& input() { return *input_; }
  UiSystem& ui() { return *ui_; }
  AnimationSystem& animation() { return *anim_; }
  Window* window() { return window_.get(); }
  Renderer* renderer() { return renderer_.get(); }
  // Keeps the UI's layout in step with the window's size.
  void syncScreenSize();
  const SaveGuard& saveGuard() const { return *saveGuard_; }
  // Settings read from the saved keys (the graphics quality follows the shadow switch).
  void applySavedSettings();

 private:
  void build(const Options& options, const std::vector<SceneEntry>& scenes, const std::string& contentDir,
             const std::string& dataDir);
  // Unregisters what the engine must not call any more; safe on a half-built host.
  void teardown();
  void openWindow(const Options& o, const std::string& contentDir, const std::string& dataDir);

  Engine engine_;
  std::string placementFile_;  // where the window's place is kept; empty: not remembered
  std::unique_ptr<Input> input_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<AnimationSystem> anim_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<JsonLinesAnalytics> analytics_;
  std::unique_ptr<LocalAdNetwork> ads_;
  std::unique_ptr<AdvertOverlay> advert_;
  std::unique_ptr<LocalStoreReview> review_;
  std::unique_ptr<UrlOpener> urls_;
  std::unique_ptr<SaveGuard> saveGuard_;
};

}  // namespace gs::app
