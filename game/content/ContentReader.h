#pragma once
// Typed reading of one content file's document, each value knowing its place
// ("content/town.json: busStops[4].bay.width") so a bad field names itself in the error.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/io/json.h"

class ContentReader {
 public:
  ContentReader(const gs::Value& value, std::string file, std::string path = "");

  const gs::Value& value() const { return *value_; }
  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }
  // "file: path" (or just the file at the root).
  std::string where() const;
  // Throws gs::ContentError "file: path: what".
  [[noreturn]] void fail(const std::string& what) const;

  bool has(const std::string& key) const;
  ContentReader field(const std::string& key) const;  // required member of an object
  std::vector<ContentReader> items() const;           // elements of an array
  std::vector<ContentReader> list(const std::string& key) const { return field(key).items(); }
  // An optional array: empty when the member is absent.
  std::vector<ContentReader> optList(const std::string& key) const;

  float number() const;
  int integer() const;
  bool boolean() const;
  std::string string() const;
  gs::Vec2 vec2() const;  // [x, z]
  gs::Vec3 vec3() const;  // [x, y, z]

  float num(const std::string& key) const { return field(key).number(); }
  float num(const std::string& key, float fallback) const;
  int integer(const std::string& key) const { return field(key).integer(); }
  int integer(const std::string& key, int fallback) const;
  // A count from the file, held to lo..hi so that nothing builds for ever.
  int count(const std::string& key, int fallback, int lo, int hi) const;
  bool flag(const std::string& key, bool fallback) const;
  std::string str(const std::string& key) const { return field(key).string(); }
  std::string str(const std::string& key, const std::string& fallback) const;
  gs::Vec2 vec2(const std::string& key) const { return field(key).vec2(); }
  gs::Vec3 vec3(const std::string& key) const { return field(key).vec3(); }
  std::vector<gs::Vec2> points(const std::string& key) const;

  // Throws for the first member, in any object the readers looked into, that no reader asked
  // for: a typo ("speed" for "speedKmh") is refused, not silently left at its default.
  void refuseUnknown() const;

 private:
  ContentReader(const gs::Value& value, std::string file, std::string path,
                std::shared_ptr<std::set<std::pair<const gs::Value*, std::string>>> asked);
  void refuseUnknownIn(const gs::Value& v, const std::string& path) const;
  const gs::Value* value_;
  std::string file_;
  std::string path_;
  // Every (object, member) a reader of this document asked for, present or not.
  std::shared_ptr<std::set<std::pair<const gs::Value*, std::string>>> asked_;
};

// "content/town.json" for ".../content/town.json": the name a designer knows the file by.
std::string contentDisplayName(const std::string& path);
