/*
 * Turns note text into timed events, laying tokens end to end so that each starts where the one
 * before finished. Parsing stops at the first bad token, leaving the earlier events in the output.
 */
#include "platform/audio/notes.h"

#include <cmath>
#include <sstream>

namespace gs {

float noteFrequency(const std::string& name) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
  int semi = kSemitone[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#')
    semi++, i++;
  else if (name[i] == 'b')
    semi--, i++;
  // Exactly one octave digit must remain after the letter and accidental.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return -1;
  // A4 gives (4 + 1) * 12 + 9 = 69, the MIDI number for 440 Hz. B#3 gives 48 + 12 = 60, the same
  // as C4.
  int midi = (name[i] - '0' + 1) * 12 + semi;
  return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

std::string parseNotes(const std::string& text, std::vector<NoteEvent>& out) {
  std::istringstream in(text);
  std::string token;
  float beat = 0;
  while (in >> token) {
    NoteEvent e;
    e.beat = beat;
    std::string pitch = token;
    if (auto colon = token.find(':'); colon != std::string::npos) {
      pitch = token.substr(0, colon);
      char* end = nullptr;
      std::string len = token.substr(colon + 1);
      e.beats = std::strtof(len.c_str(), &end);
      if (len.empty() || *end != '\0' || e.beats <= 0) return "bad length in note \"" + token + "\"";
    }
    if (pitch != "-") {
      std::istringstream chord(pitch);
      std::string n;
      while (std::getline(chord, n, '+')) {
        float f = noteFrequency(n);
        if (f < 0) return "unknown note \"" + n + "\" in \"" + token + "\"";
        e.freqs.push_back(f);
      }
    }
    // Rests take time too: "E5 G5:2 - C4" starts its tokens at beats 0, 1, 3 and 4.
    beat += e.beats;
    out.push_back(std::move(e));
  }
  return "";
}

std::vector<NoteEvent> parseNotes(const std::string& text) {
  std::vector<NoteEvent> out;
  parseNotes(text, out);
  return out;
}

}  // namespace gs
