#pragma once
// The game's list of scenes, read from content/scenes/scenes.json:
//   { "scenes": [ { "name": "startup", "file": "startup.json" },
//                 { "name": "gameplay", "file": "gameplay.json", "builder": "town" } ] }
// A builder is code that adds generated objects (the town) to a scene after its file is built.
#include <functional>
#include <string>
#include <vector>

#include "platform/io/scene_file.h"

namespace gs {

struct SceneContext {
  std::string contentDir;
  std::string dataDir;  // the cache folder (the baked navigation mesh); empty in checks
  // False when nothing draws the scenes (headless): a builder may leave out what only the picture
  // reads (the vertices of merged meshes), never what the game reads.
  bool drawn = true;
};

using SceneBuilderFn = std::function<void(Engine&, const SceneContext&)>;
// Reads and validates the builder's content; throws ContentError listing every problem.
using SceneCheckFn = std::function<void(const SceneContext&)>;

class SceneBuilders {
 public:
  static bool add(const std::string& name, SceneBuilderFn build, SceneCheckFn check = {});
  static const SceneBuilderFn* find(const std::string& name);
  static const SceneCheckFn* findCheck(const std::string& name);
};

struct SceneEntry {
  std::string name;
  SceneFile file;
  std::string builder;
};

// Reads the list and every scene file it names; throws ContentError at the first problem.
std::vector<SceneEntry> loadSceneList(const std::string& contentDir);
// Checks every file (fields, references, templates) and every builder's content without touching
// the running engine.
void checkScenes(const std::vector<SceneEntry>& scenes, const SceneContext& context);
// Turns the entries into the engine's scene sources.
std::vector<SceneSource> toSceneSources(const std::vector<SceneEntry>& scenes, const SceneContext& context);

}  // namespace gs
