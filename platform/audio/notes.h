#pragma once
// Note text of music recipes: "E5 G5:2 - C4+E4+G4:4" (note or chord, ':' length in beats, '-' rest).
#include <string>
#include <vector>

namespace gs {

struct NoteEvent {
  float beat = 0;            // start, in beats from the pass start
  float beats = 1;           // length in beats
  std::vector<float> freqs;  // Hz; empty for a rest
};

// "" on success, else what is wrong with which token.
std::string parseNotes(const std::string& text, std::vector<NoteEvent>& out);
// The events of text already known to be valid.
std::vector<NoteEvent> parseNotes(const std::string& text);
// Hz of a note name like "A4", "F#3", "Bb2"; negative when it is not a note.
float noteFrequency(const std::string& name);

}  // namespace gs
