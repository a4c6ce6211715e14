#pragma once
// Draws the advert service's full-screen advert in the game's own UI: a house advert for the
// game, the countdown to the reward, and a close button once the countdown is over. It covers
// every canvas and takes every press, as a full-screen advert does on a phone. Built when an
// advert starts, kept across scene loads while it runs, removed when the service hides it.
#include "platform/scene/engine.h"
#include "platform/services/ad_network.h"

namespace gs {

class Text;
class Image;

class AdvertOverlay : public Subsystem {
 public:
  // Follows the advert of `ads`; both must outlive the overlay's last frame.
  AdvertOverlay(Engine& engine, AdNetwork& ads);
  ~AdvertOverlay() override;
  AdvertOverlay(const AdvertOverlay&) = delete;
  AdvertOverlay& operator=(const AdvertOverlay&) = delete;

  // The overlay's root while an advert is on screen, else nullptr.
  SceneObject* root() const { return root_.get(); }
  static constexpr const char* rootName = "AdvertOverlay";
  static constexpr int sortOrder = 1000;  // over every canvas of the game

  // After the service's clock moved on, before the frame's presses are routed.
  void input() override;
  void engineDestroyed() override { root_ = {}; }

 private:
  void build();
  void refresh(const AdvertView& view);

  Engine& engine_;
  AdNetwork& ads_;
  Ref<SceneObject> root_, close_;
  Ref<Text> countdown_;
  Ref<Image> progress_;
  double total_ = 0;  // the countdown's length, read when the advert starts
};

}  // namespace gs
