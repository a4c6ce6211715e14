/*
 * Walks a parsed JSON document by pointer, each reader carrying the file name and path that its
 * errors quote. Looking up a member or an element makes a child reader that shares its parent's
 * set of requested members, while the typed getters check the kind of value and throw on a
 * mismatch. Once reading is done, refuseUnknown() compares the document with that set. The
 * document must outlive its readers and stay in place, since the set is keyed by the addresses of
 * its objects.
 */
#include "game/content/ContentReader.h"

#include <cmath>

#include "platform/core/number.h"

// Starts a new, empty record of requests. Children use the private constructor instead, so that
// their requests reach the root's record.
ContentReader::ContentReader(const gs::Value& value, std::string file, std::string path)
    : ContentReader(value, std::move(file), std::move(path),
                    std::make_shared<std::set<std::pair<const gs::Value*, std::string>>>()) {}

ContentReader::ContentReader(const gs::Value& value, std::string file, std::string path,
                             std::shared_ptr<std::set<std::pair<const gs::Value*, std::string>>> asked)
    : value_(&value), file_(std::move(file)), path_(std::move(path)), asked_(std::move(asked)) {}

std::string ContentReader::where() const { return path_.empty() ? file_ : file_ + ": " + path_; }

void ContentReader::fail(const std::string& what) const { throw gs::ContentError(where() + ": " + what); }

// The request is recorded even when the member is absent or the value is no object. It can change
// the set from a const method because only the pointer to it is const.
bool ContentReader::has(const std::string& key) const {
  asked_->insert({value_, key});
  return value_->isObject() && value_->find(key) != nullptr;
}

// A missing member is reported at its own path, such as "buses[0].length: missing", through a
// throwaway reader made just for the message.
ContentReader ContentReader::field(const std::string& key) const {
  std::string sub = path_.empty() ? key : path_ + "." + key;
  if (!value_->isObject()) fail("expected an object");
  asked_->insert({value_, key});
  const gs::Value* v = value_->find(key);
  if (!v) ContentReader(*value_, file_, sub).fail("missing");
  return ContentReader(*v, file_, sub, asked_);
}

// "generatedBy" is allowed only on the object this is called on; in a nested object that was
// looked into, it counts as unknown unless a reader asked for it.
void ContentReader::refuseUnknown() const {
  // A generated file says so in its first field; no reader needs it.
  asked_->insert({value_, "generatedBy"});
  refuseUnknownIn(*value_, path_);
}

void ContentReader::refuseUnknownIn(const gs::Value& v, const std::string& path) const {
  if (v.isArray()) {
    for (size_t i = 0; i < v.items().size(); ++i)
      refuseUnknownIn(v.items()[i], path + "[" + std::to_string(i) + "]");
    return;
  }
  if (!v.isObject()) return;
  // An object no reader looked into is read as a whole elsewhere, or not at all: not judged here.
  auto first = asked_->lower_bound({&v, std::string()});
  // The set is ordered by address, then name, and an empty name sorts first, so lower_bound finds
  // this object's first entry if it has one.
  bool looked = first != asked_->end() && first->first == &v;
  for (auto& [key, member] : v.members()) {
    std::string sub = path.empty() ? key : path + "." + key;
    if (looked && !asked_->count({&v, key})) ContentReader(member, file_, sub).fail("unknown field");
    // Goes deeper even below an object that was not looked into; the same test decides for each
    // object inside.
    refuseUnknownIn(member, sub);
  }
}

// An element's path gains its index, as in "busStops[4]". Only named members are recorded, not
// elements.
std::vector<ContentReader> ContentReader::items() const {
  if (!value_->isArray()) fail("expected an array");
  std::vector<ContentReader> out;
  const auto& items = value_->items();
  out.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    out.push_back(ContentReader(items[i], file_, path_ + "[" + std::to_string(i) + "]", asked_));
  return out;
}

std::vector<ContentReader> ContentReader::optList(const std::string& key) const {
  return has(key) ? list(key) : std::vector<ContentReader>{};
}

// gs::toFloat answers with an error text, empty on success, which is thrown with this value's
// place.
float ContentReader::number() const {
  if (!value_->isNumber()) fail("expected a number");
  float out = 0;
  if (auto err = gs::toFloat(value_->asNumber(), out); !err.empty()) fail(err);
  return out;
}

int ContentReader::integer() const {
  if (!value_->isNumber()) fail("expected an integer");
  int out = 0;
  if (auto err = gs::toInt(value_->asNumber(), out); !err.empty()) fail(err);
  return out;
}

bool ContentReader::boolean() const {
  if (!value_->isBool()) fail("expected true or false");
  return value_->asBool();
}

std::string ContentReader::string() const {
  if (!value_->isString()) fail("expected a string");
  return value_->asString();
}

// The exact count is checked first, so both indices exist; a bad component then fails under its
// own index, such as "pos[1]".
gs::Vec2 ContentReader::vec2() const {
  if (!value_->isArray() || value_->items().size() != 2) fail("expected [x, z]");
  auto it = items();
  return {it[0].number(), it[1].number()};
}

gs::Vec3 ContentReader::vec3() const {
  if (!value_->isArray() || value_->items().size() != 3) fail("expected [x, y, z]");
  auto it = items();
  return {it[0].number(), it[1].number(), it[2].number()};
}

// The fallback is for an absent member only. One that is present with the wrong type still throws,
// here and in the other getters with a fallback.
float ContentReader::num(const std::string& key, float fallback) const {
  return has(key) ? num(key) : fallback;
}

int ContentReader::integer(const std::string& key, int fallback) const {
  return has(key) ? integer(key) : fallback;
}

// A conversion error throws and nothing is clamped here. The fallback is returned as given,
// without a check against lo and hi.
int ContentReader::count(const std::string& key, int fallback, int lo, int hi) const {
  if (!has(key)) return fallback;
  auto f = field(key);
  if (!f.value().isNumber()) f.fail("expected an integer");
  int out = 0;
  if (auto err = gs::toInt(f.value().asNumber(), out, lo, hi); !err.empty()) f.fail(err);
  return out;
}

bool ContentReader::flag(const std::string& key, bool fallback) const {
  return has(key) ? field(key).boolean() : fallback;
}

std::string ContentReader::str(const std::string& key, const std::string& fallback) const {
  return has(key) ? str(key) : fallback;
}

std::vector<gs::Vec2> ContentReader::points(const std::string& key) const {
  std::vector<gs::Vec2> out;
  for (auto& p : list(key)) out.push_back(p.vec2());
  return out;
}

// Cuts at the last "content/" in the path; a path without it is returned whole.
std::string contentDisplayName(const std::string& path) {
  auto at = path.rfind("content/");
  return at == std::string::npos ? path : path.substr(at);
}
