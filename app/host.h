#pragma once
// Everything one run of the game needs: the engine, its platform services and the scene list.
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/input/input.h"
#include "platform/io/scene_list.h"
#include "platform/scene/engine.h"

namespace gs::app {

class Host {
 public:
  Host(const Options& options, std::vector<SceneEntry> scenes, const std::string& contentDir);
  ~Host();
  Engine& engine() { return engine_; }
  Input& input() { return *input_; }

 private:
  Engine engine_;
  std::unique_ptr<Input> input_;
};

}  // namespace gs::app
