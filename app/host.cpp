#include "app/host.h"

#include <cstdio>
#include <filesystem>

#include "app/window_state.h"
#include "game/state/Keys.h"
#include "platform/core/about.h"
#include "platform/core/paths.h"
#include "platform/prefs/prefs.h"
#include "platform/render/graphics.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"

namespace gs::app {

Host::Host(const Options& o, const std::vector<SceneEntry>& scenes, const std::string& contentDir,
           const std::string& dataDir) {
  // A failed start unwinds the members before the engine: unregister them first, so the engine
  // never calls a subsystem that is already gone.
  try {
    build(o, scenes, contentDir, dataDir);
  } catch (...) {
    teardown();
    throw;
  }
}

void Host::build(const Options& o, const std::vector<SceneEntry>& scenes, const std::string& contentDir,
                 const std::string& dataDir) {
  // Fonts and any other late loader read from the same content folder as the scenes.
  setContentDir(contentDir);
  setConfigDir(o.configDir.empty() ? dataDir : o.configDir);
  setVersionLine(versionText());
  input_ = std::make_unique<Input>(engine_);
  if (!o.headless) openWindow(o, contentDir, dataDir);
  // Services first, so the scenes' components meet the real providers.
  if (o.replay.empty()) analytics_ = std::make_unique<JsonLinesAnalytics>(dataDir + "/analytics.jsonl");
  LocalAdOptions ao;
  ao.seed = o.seed;
  ao.autoClose = o.headless;
  ads_ = std::make_unique<LocalAdNetwork>(ao);
  review_ = std::make_unique<LocalStoreReview>();
  engine_.addSubsystem(ads_.get());
  // In both modes: a headless run shows the same advert (and closes it by itself at the end).
  advert_ = std::make_unique<AdvertOverlay>(engine_, *ads_);
  engine_.addSubsystem(review_.get());
  // A replay's level events and review requests happened once, when it was played.
  if (o.replay.empty()) {
    Services::setAnalytics(analytics_.get());
    Services::setReview(review_.get());
  }
  Services::setAds(ads_.get());
  if (!o.headless) {
    urls_ = std::make_unique<UrlOpener>();
    Services::setUrls(urls_.get());
  }
  physics_ = std::make_unique<PhysicsWorld>(engine_);
  physics_->setCacheDir(o.cacheDir.empty() ? dataDir : o.cacheDir);
  anim_ = std::make_unique<AnimationSystem>(engine_);
  // Rigs that only the picture shows are posed as often as the window shows them; headless, never.
  anim_->setDrawing(o.headless ? AnimationSystem::Drawing::None : AnimationSystem::Drawing::Cameras);
  ui_ = std::make_unique<UiSystem>(engine_);
  audio_ = std::make_unique<AudioSystem>(engine_, o.headless, contentDir + "/sounds.json");
  saveGuard_ = std::make_unique<SaveGuard>(engine_, *ui_);
  // The graphics quality follows the saved shadow switch as the settings screen sets it; before
  // that screen has written its default (off), the default applies.
  applySavedSettings();
  if (window_) {
    renderer_ = std::make_unique<Renderer>(engine_, *window_);
    renderer_->setUiSource([this] { return &ui_->buildDrawList(); });
  }
  syncScreenSize();
  engine_.setScenes(
      toSceneSources(scenes, {contentDir, o.cacheDir.empty() ? dataDir : o.cacheDir, window_ != nullptr}));
}

// A played window comes back where the player left it; screenshot runs are tests and keep to the
// flags.
void Host::openWindow(const Options& o, const std::string& contentDir, const std::string& dataDir) {
  WindowOptions w;
  w.iconPath = contentDir + "/icon.png";
  w.width = o.windowWidth;
  w.height = o.windowHeight;
  w.vsync = o.screenshot.empty();                         // fixed-step screenshot runs go as fast as they can
  w.focusIsInput = o.script.empty() && o.replay.empty();  // their input is the script's or the recording's
  if (o.screenshot.empty()) {
    // The window is a setting, not progress: the config folder keeps it (where an older build
    // kept it in the data dir, that record is read once).
    std::string configDir = o.configDir.empty() ? dataDir : o.configDir;
    placementFile_ = configDir + "/window.json";
    std::error_code ec;
    bool legacy =
        !std::filesystem::exists(placementFile_, ec) && std::filesystem::exists(dataDir + "/window.json", ec);
    std::string warning;
    auto saved = loadWindowPlacement(legacy ? dataDir + "/window.json" : placementFile_, warning);
    if (!warning.empty()) std::fprintf(stderr, "garrison: %s\n", warning.c_str());
    if (saved) {
      if (!o.windowGiven) w.width = saved->width, w.height = saved->height;
      w.x = saved->x;
      w.y = saved->y;
      w.fullscreen = saved->fullscreen;
    }
  }
  if (o.fullscreen) w.fullscreen = true;
  window_ = std::make_unique<Window>(engine_, w);
  input_->addSource(window_.get());
}

void Host::applySavedSettings() {
  Graphics::setQualityLevel(Prefs::getInt(Keys::shadows, Keys::switchOff) == Keys::switchOff ? 3 : 4);
  Graphics::setRenderScale(Keys::savedRenderScale());
  Canvas::setUserScale(Keys::savedUiScale());
}

void Host::syncScreenSize() {
  if (!window_) return;
  ui_->setScreenSize(window_->width(), window_->height());
  if (window_->height() > 0) anim_->setViewAspect(static_cast<float>(window_->width()) / window_->height());
}

Host::~Host() { teardown(); }

void Host::teardown() {
  // Objects go first, while the services they talk to still exist.
  engine_.clear();
  if (window_ && input_) input_->removeSource(window_.get());
  if (window_ && !placementFile_.empty() && !saveWindowPlacement(placementFile_, window_->placement()))
    std::fprintf(stderr, "garrison: %s cannot be written; the window's place is not kept\n",
                 placementFile_.c_str());
  Services::reset();
  advert_.reset();
  engine_.removeSubsystem(ads_.get());
  engine_.removeSubsystem(review_.get());
}

}  // namespace gs::app
