#pragma once
// Types a string into a text widget one character at a time. A second call appends the new
// string's characters from where the last one stopped.
#include <string>

#include "platform/scene/scene.h"
#include "platform/ui/text.h"

class TextTyping : public gs::Component {
  GS_COMPONENT(TextTyping)
 public:
  static void reflect(gs::Reflector<TextTyping>& r);
  gs::Ref<gs::Text> text;
  float textSpeed = 0.05f;  // seconds between two characters

  void StartTyping(const std::string& s);

 private:
  gs::Routine startType(std::string s);
  std::string line;
  int count = 0;
};

class FPSDisplay : public gs::Component {
  GS_COMPONENT(FPSDisplay)
 public:
  static void reflect(gs::Reflector<FPSDisplay>& r);
  gs::Ref<gs::Text> fpsText;
  void update() override;
  float smoothedDeltaTime() const { return deltaTime; }
  // "16.7 ms (60 fps)"
  static std::string format(float msec, float fps);

 private:
  float deltaTime = 0;
  float msec = 0;
  float fps = 0;
};
