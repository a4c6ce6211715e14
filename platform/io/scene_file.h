#pragma once
// Scene files: JSON that lays out objects, their components and wired fields, and the stored
// templates copied in at run time.
//
//   { "objects": [ { "name": "Canvas", "tag": "Untagged", "active": true,
//                    "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//                    "components": [ { "type": "Button", "enabled": true, "interactable": true,
//                                      "onClick": [ { "target": "GameControl", "component": "GameControl",
//                                                     "handler": "PauseButtonClicked", "arg": null } ] } ],
//                    "children": [ ... ] } ],
//     "templates": { "AdsManager": { ...an object... } } }
//
// References are object paths from the scene root ("Canvas/Pause/Resume"); inside a template they
// are looked up below the template's own root first. They resolve after the whole file is read.
#include <string>

#include "platform/io/json.h"
#include "platform/scene/engine.h"

namespace gs {

class SceneFile {
 public:
  // Reads and parses; throws ContentError naming the file.
  static SceneFile load(const std::string& path);
  static SceneFile fromValue(Value doc, const std::string& sourceName);

  // Creates the objects under `parent` (nullptr: as roots), wires fields and registers the file's
  // templates with the engine. Throws ContentError naming the file, the object path and the field.
  void build(Engine& engine, SceneObject* parent = nullptr) const;
  // Builds into a scratch engine and throws on the first problem; creates nothing that lasts.
  void check() const;
  const std::string& source() const { return source_; }

  // Builds one object description (a template) under `parent`, resolving its references.
  static SceneObject* instantiate(Engine& engine, const Value& object, const std::string& sourceName,
                                  const std::string& placeName, SceneObject* parent);

 private:
  Value doc_;
  std::string source_;
};

}  // namespace gs
