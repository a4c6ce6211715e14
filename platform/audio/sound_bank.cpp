/*
 * Turns recipe text into named clips. Parsing goes down level by level: each JSON object gets a
 * Reader, which notes the keys the code asks for, and finish() then refuses the ones left over, so
 * the lookups for an object must come before its finish(). A bad recipe throws RecipeError, its
 * message led by a path that grows on the way down, such as file, recipe and layer. Absent
 * optional fields keep the defaults of the structures in clip.h. load() adds the file read, and
 * renderAll() makes the samples ahead of use.
 */
#include "platform/audio/sound_bank.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/audio/notes.h"
#include "platform/core/files.h"
#include "platform/io/json.h"

namespace gs {
namespace {

using Json = nlohmann::json;

constexpr float kMaxClipSeconds = 600;

// Reads known keys of one JSON object and refuses any other.
class Reader {
 public:
  // Keeps a reference to the JSON, which must outlive the Reader; where leads the text of its
  // errors.
  Reader(const Json& j, std::string where) : j_(j), where_(std::move(where)) {
    if (!j.is_object()) fail("expected an object");
  }
  [[noreturn]] void fail(const std::string& what) const { throw RecipeError(where_ + ": " + what); }
  void number(const char* key, float& out) {
    seen_.push_back(key);
    // Tested first because operator[] on a const object must not be given a missing key; out keeps
    // its default then.
    if (!j_.contains(key)) return;
    if (!j_[key].is_number()) fail(std::string("\"") + key + "\" must be a number");
    out = j_[key].get<float>();
  }
  // Goes through number(), so a fraction is accepted and cut off: 2.9 becomes 2.
  void integer(const char* key, int& out) {
    float f = static_cast<float>(out);
    number(key, f);
    out = static_cast<int>(f);
  }
  void boolean(const char* key, bool& out) {
    seen_.push_back(key);
    if (!j_.contains(key)) return;
    if (!j_[key].is_boolean()) fail(std::string("\"") + key + "\" must be true or false");
    out = j_[key].get<bool>();
  }
  void string(const char* key, std::string& out) {
    seen_.push_back(key);
    if (!j_.contains(key)) return;
    if (!j_[key].is_string()) fail(std::string("\"") + key + "\" must be a string");
    out = j_[key].get<std::string>();
  }
  const Json* array(const char* key) {
    seen_.push_back(key);
    if (!j_.contains(key)) return nullptr;
    if (!j_[key].is_array()) fail(std::string("\"") + key + "\" must be an array");
    return &j_[key];
  }
  // Leaves the type unchecked: the Reader built on the result refuses anything but an object, and
  // parse() tests "clips" itself.
  const Json* object(const char* key) {
    seen_.push_back(key);
    if (!j_.contains(key)) return nullptr;
    return &j_[key];
  }
  void finish() const {
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (std::find(seen_.begin(), seen_.end(), it.key()) == seen_.end())
        fail("unknown field \"" + it.key() + "\"");
  }
  const std::string& where() const { return where_; }

 private:
  const Json& j_;
  std::string where_;
  std::vector<std::string> seen_;
};

Wave parseWave(Reader& r, const std::string& name) {
  static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},   {"square", Wave::Square},
                                                    {"saw", Wave::Saw},     {"triangle", Wave::Triangle},
                                                    {"noise", Wave::Noise}, {"crackle", Wave::Crackle}};
  auto it = waves.find(name);
  if (it == waves.end()) r.fail("unknown wave \"" + name + "\"");
  return it->second;
}

// Also reads a voice's tone, so the same fields and checks hold for notes and layers.
Layer parseLayer(const Json& j, const std::string& where) {
  Reader r(j, where);
  Layer l;
  std::string wave = "sine";
  r.string("wave", wave);
  l.wave = parseWave(r, wave);
  // Pairs each key with the field it fills; a new float field of Layer needs a row here, or
  // finish() refuses its key.
  for (auto [key, field] :
       std::initializer_list<std::pair<const char*, float*>>{{"freq", &l.freq},
                                                             {"freqEnd", &l.freqEnd},
                                                             {"start", &l.start},
                                                             {"duration", &l.duration},
                                                             {"gain", &l.gain},
                                                             {"attack", &l.attack},
                                                             {"decay", &l.decay},
                                                             {"release", &l.release},
                                                             {"vibratoRate", &l.vibratoRate},
                                                             {"vibratoDepth", &l.vibratoDepth},
                                                             {"tremoloRate", &l.tremoloRate},
                                                             {"tremoloDepth", &l.tremoloDepth},
                                                             {"gateRate", &l.gateRate},
                                                             {"gateDuty", &l.gateDuty},
                                                             {"lowpass", &l.lowpass},
                                                             {"highpass", &l.highpass},
                                                             {"density", &l.density}})
    r.number(key, *field);
  if (const Json* h = r.array("harmonics"))
    for (auto& v : *h) {
      if (!v.is_number()) r.fail("\"harmonics\" must hold numbers");
      l.harmonics.push_back(v.get<float>());
    }
  if (l.freq <= 0) r.fail("\"freq\" must be above 0");
  r.finish();
  return l;
}

MusicVoice parseVoice(const Json& j, const std::string& where) {
  Reader r(j, where);
  MusicVoice v;
  r.string("drum", v.drum);
  r.string("steps", v.steps);
  r.string("notes", v.notes);
  if (const Json* tone = r.object("tone")) v.tone = parseLayer(*tone, where + ": tone");
  r.finish();
  if (!v.drum.empty() && v.drum != "kick" && v.drum != "snare" && v.drum != "hat")
    r.fail("unknown drum \"" + v.drum + "\"");
  if (!v.drum.empty() && v.steps.find_first_not_of("xo.") != std::string::npos)
    r.fail("drum steps may hold only 'x', 'o' and '.'");
  // The events are dropped: this parse only proves the notes valid, which the one-argument
  // parseNotes() takes for granted. The voice keeps the text.
  std::vector<NoteEvent> events;
  if (auto err = parseNotes(v.notes, events); !err.empty()) r.fail(err);
  return v;
}

Music parseMusic(const Json& j, const std::string& where) {
  Reader r(j, where);
  Music m;
  r.number("bpm", m.bpm);
  r.integer("bars", m.bars);
  r.integer("repeat", m.repeat);
  if (const Json* voices = r.array("voices"))
    for (size_t i = 0; i < voices->size(); ++i)
      m.voices.push_back(parseVoice((*voices)[i], where + ": voice " + std::to_string(i + 1)));
  r.finish();
  if (m.bpm <= 0 || m.bars <= 0 || m.repeat <= 0) r.fail("\"bpm\", \"bars\" and \"repeat\" must be above 0");
  return m;
}

Recipe parseRecipe(const std::string& name, const Json& j, const std::string& where) {
  Reader r(j, where);
  Recipe rec;
  rec.name = name;
  r.number("length", rec.length);
  r.boolean("loop", rec.loop);
  r.number("peak", rec.peak);
  r.integer("seed", rec.seed);
  if (const Json* layers = r.array("layers"))
    for (size_t i = 0; i < layers->size(); ++i)
      rec.layers.push_back(parseLayer((*layers)[i], where + ": layer " + std::to_string(i + 1)));
  if (const Json* music = r.object("music")) {
    // An empty "music" object counts too and takes the defaults of 110 bpm, 8 bars and 2 passes.
    rec.hasMusic = true;
    rec.music = parseMusic(*music, where + ": music");
  }
  r.finish();
  // Measured after both parts are read, since music sets its own length. The upper test is a
  // negated <=, so a NaN is refused along with anything over 600.
  if (recipeLength(rec) <= 0) r.fail("length must be above 0");
  // Clips are rendered whole into memory: ten minutes is more than any track needs.
  if (!(recipeLength(rec) <= kMaxClipSeconds))
    r.fail("length must be at most " + std::to_string(int(kMaxClipSeconds)) + " seconds");
  if (rec.layers.empty() && !rec.hasMusic) r.fail("needs \"layers\" or \"music\"");
  return rec;
}

}  // namespace

SoundBank SoundBank::parse(const std::string& text, const std::string& fileLabel) {
  Json doc;
  try {
    // Readers below recurse: a file nested deeper than any recipe needs is refused first.
    auto limitDepth = [&](int depth, Json::parse_event_t event, Json&) {
      // The outermost bracket arrives with depth 0, so depth kMaxJsonDepth is the first level too
      // many. The RecipeError is no Json::exception and passes the catch below unchanged.
      if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
          depth >= kMaxJsonDepth)
        throw RecipeError(fileLabel + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      return true;
    };
    doc = Json::parse(text, limitDepth);
  } catch (const Json::exception& e) {
    // Parse errors and numbers too large for a double ("1e999") alike.
    throw RecipeError(fileLabel + ": invalid JSON: " + e.what());
  }
  Reader top(doc, fileLabel);
  SoundBank bank;
  top.integer("sampleRate", bank.rate_);
  if (bank.rate_ < 8000) top.fail("\"sampleRate\" must be at least 8000");
  const Json* clips = top.object("clips");
  top.finish();
  if (!clips || !clips->is_object()) top.fail("\"clips\" must be an object of recipes");
  for (auto it = clips->begin(); it != clips->end(); ++it) {
    // Errors inside get the whole path, for example: sounds.json: recipe "horn": layer 2: "freq"
    // must be above 0.
    Recipe rec = parseRecipe(it.key(), it.value(), fileLabel + ": recipe \"" + it.key() + "\"");
    bank.clips_[it.key()] = std::make_shared<ClipData>(std::move(rec), bank.rate_);
  }
  return bank;
}

SoundBank SoundBank::load(const std::string& path) {
  std::string text;
  if (auto err = readFileLimited(path, kMaxContentFile, text); !err.empty())
    throw RecipeError(path + ": " + err);
  return parse(text, path);
}

void SoundBank::renderAll() const {
  // Clips are independent, and the long music tracks dominate: one task per clip.
  std::vector<std::future<void>> jobs;
  // Each task holds its own shared_ptr, and no two tasks render the same clip.
  for (auto& [name, clip] : clips_)
    jobs.push_back(std::async(std::launch::async, [c = clip] { c->render(); }));
  // get() waits and passes on what a render threw; futures not reached still wait for their tasks
  // when jobs is destroyed.
  for (auto& j : jobs) j.get();
}

// A null result means the name is unknown; the Mixer's play methods take it as nothing to play.
std::shared_ptr<const ClipData> SoundBank::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> SoundBank::names() const {
  std::vector<std::string> out;
  for (auto& [name, clip] : clips_) out.push_back(name);
  return out;
}

bool writeWav(const ClipData& clip, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const auto& s = clip.samples();
  // Numbers are written as they lie in memory, which matches WAV's little-endian order on a
  // little-endian host.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // Two bytes per mono sample: one second at 44100 Hz makes 88200.
  uint32_t bytes = static_cast<uint32_t>(s.size() * 2), rate = static_cast<uint32_t>(clip.sampleRate());
  // The RIFF size leaves out the first 8 bytes, so 36 is the rest of the 44-byte header. Then come
  // PCM, one channel, the rate, bytes per second, bytes per frame and bits per sample.
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
  u32(rate), u32(rate * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
  // The clamp keeps the cast in range; 0.5 becomes 16383, the fraction cut off, and -1 becomes
  // -32767. Going through int16_t keeps the bit pattern of negative values.
  for (float v : s) u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767)));
  return static_cast<bool>(out);
}

}  // namespace gs
