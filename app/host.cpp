#include "app/host.h"

namespace gs::app {

Host::Host(const Options& options, std::vector<SceneEntry> scenes, const std::string& contentDir) {
  (void)options;
  input_ = std::make_unique<Input>(engine_);
  engine_.setScenes(toSceneSources(scenes, contentDir));
}

Host::~Host() {
  // Objects go first, while the services they talk to still exist.
  engine_.clear();
}

}  // namespace gs::app
