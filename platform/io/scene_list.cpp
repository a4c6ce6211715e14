/*
 * Keeps one table of named scene builders and turns the scene list on disk into sources the engine
 * can build from. Loading rejects a builder name that is not in the table, so builders must be
 * added before the list is read. Checks and builds look the name up again, and both handle the
 * scene's file before its builder.
 */
#include "platform/io/scene_list.h"

#include <map>

namespace gs {
namespace {
struct BuilderEntry {
  SceneBuilderFn build;
  SceneCheckFn check;
};
// A function-local static is constructed on first use, so add() works even while other globals are
// still being initialised.
std::map<std::string, BuilderEntry>& builders() {
  static std::map<std::string, BuilderEntry> b;
  return b;
}
}  // namespace

bool SceneBuilders::add(const std::string& name, SceneBuilderFn build, SceneCheckFn check) {
  builders()[name] = {std::move(build), std::move(check)};
  return true;
}

// The pointer stays good as more builders are added, because std::map does not move its entries.
const SceneBuilderFn* SceneBuilders::find(const std::string& name) {
  auto it = builders().find(name);
  return it == builders().end() ? nullptr : &it->second.build;
}

// Null means either an unknown name or a builder added without a check; checkScenes skips both.
const SceneCheckFn* SceneBuilders::findCheck(const std::string& name) {
  auto it = builders().find(name);
  return it == builders().end() || !it->second.check ? nullptr : &it->second.check;
}

std::vector<SceneEntry> loadSceneList(const std::string& contentDir) {
  const std::string listPath = contentDir + "/scenes/scenes.json";
  Value doc = parseJsonFile(listPath);
  const Value* list = doc.find("scenes");
  if (!list || !list->isArray() || list->items().empty())
    throw ContentError(listPath + ": scenes: expected a non-empty array");
  std::vector<SceneEntry> out;
  for (size_t i = 0; i < list->items().size(); ++i) {
    const Value& e = list->items()[i];
    std::string place = listPath + ": scenes[" + std::to_string(i) + "]";
    const Value* name = e.find("name");
    const Value* file = e.find("file");
    if (!name || !name->isString() || !file || !file->isString())
      throw ContentError(place + ": needs string fields \"name\" and \"file\"");
    std::string builder;
    if (const Value* b = e.find("builder")) {
      if (!b->isString() || !SceneBuilders::find(b->asString()))
        throw ContentError(place + ".builder: unknown scene builder " + b->toString());
      builder = b->asString();
    }
    out.push_back({name->asString(), SceneFile::load(contentDir + "/scenes/" + file->asString()), builder});
  }
  return out;
}

void checkScenes(const std::vector<SceneEntry>& scenes, const SceneContext& context) {
  for (auto& s : scenes) {
    s.file.check();
    if (!s.builder.empty())
      if (const SceneCheckFn* check = SceneBuilders::findCheck(s.builder)) (*check)(context);
  }
}

std::vector<SceneSource> toSceneSources(const std::vector<SceneEntry>& scenes, const SceneContext& context) {
  std::vector<SceneSource> out;
  for (auto& s : scenes) {
    // The lambda holds its own copies, so a source can outlive the entries and context passed in.
    SceneFile file = s.file;
    std::string builder = s.builder;
    out.push_back({s.name, [file, builder, context](Engine& e) {
                     file.build(e);
                     // Dereferenced without a test: this relies on loadSceneList having accepted
                     // the name.
                     if (!builder.empty()) (*SceneBuilders::find(builder))(e, context);
                   }});
  }
  return out;
}

}  // namespace gs
