#pragma once
// The replay theatre the runner offers the game: the level's attempt played back from the
// recording the run keeps of it. The quiet default has nothing to play.
namespace gs {

class ReplayTheatre {
 public:
  virtual ~ReplayTheatre() = default;
  // Plays this level's attempt back, starting after this frame; false when there is none.
  virtual bool requestReplay() { return false; }
  // True while a replay plays (its frames are the recorded attempt's, not the player's).
  virtual bool playing() const { return false; }
};

}  // namespace gs
