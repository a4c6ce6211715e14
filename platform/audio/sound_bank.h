#pragma once
// The game's clips, synthesised from the recipes of a content file (content/sounds.json).
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/clip.h"

namespace gs {

// A recipe file that cannot be used; the message names the file and the recipe.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SoundBank {
 public:
  // Parses a recipe file; throws RecipeError.
  static SoundBank load(const std::string& path);
  // Parses recipe text; fileLabel names it in errors.
  static SoundBank parse(const std::string& text, const std::string& fileLabel);

  // Renders every clip now (before a device starts pulling samples from another thread).
  void renderAll() const;
  std::shared_ptr<const ClipData> find(const std::string& name) const;
  std::vector<std::string> names() const;
  int sampleRate() const { return rate_; }

 private:
  int rate_ = 44100;
  std::map<std::string, std::shared_ptr<const ClipData>> clips_;
};

// Writes mono 16-bit PCM (for listening to a recipe outside the game).
bool writeWav(const ClipData& clip, const std::string& path);

}  // namespace gs
