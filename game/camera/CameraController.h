#pragma once
// Chooses the gameplay view: the bus's "campos" children are the views the camera button steps
// through; view 1 is the cockpit camera, where the driver's hands replace the driver's body.
#include <string>

#include "game/camera/SmoothFollow1.h"
#include "platform/scene/scene.h"

// What the camera needs of the bus it follows, given by the bus's mission component (BusWorking):
// the chase distance and height, and the driver's body and cockpit hands, shown one at a time.
class CameraSubject {
 public:
  virtual float chaseDistance() const = 0;
  virtual float chaseHeight() const = 0;
  virtual gs::SceneObject* driverBody() const = 0;
  virtual gs::SceneObject* cockpitHands() const = 0;

 protected:
  ~CameraSubject() = default;
};

class CameraController : public gs::Component {
  GS_COMPONENT(CameraController)
 public:
  static void reflect(gs::Reflector<CameraController>& r);
  static inline CameraController* instance = nullptr;
  gs::Ref<SmoothFollow1> smooth;
  gs::Ref<gs::SceneObject> campositions;

  void onCreate() override { instance = this; }
  void onDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void update() override;

  void SetDefaultCam(gs::SceneObject* bus);
  void CamBtnClick();
  void ResetCamPosition();
  void SetDoorCam();
  void ReverseCam(bool isReverse);
  void CamPosForPassengers(gs::SceneObject* obj);
  void RotateCam(gs::SceneObject* obj);
  void RotateCamAround();
  void cambtnpressed(gs::SceneObject* obj);
  void cambtnUnpressed(gs::SceneObject* obj);
  int camnumValue() const { return camnum; }
  // The bus the views follow, and its cockpit camera's object (campos child 1).
  gs::SceneObject* subject() const { return player.get(); }
  gs::SceneObject* cockpitView() const { return view(1); }
  // The view drawing the main picture: "chase", "cockpit", "door", "near", "top" (the bus's
  // views by index), "rear" (the chase view turned round), "turning" (a bay's view round the bus).
  std::string viewName() const;

 private:
  void showFollow(bool followShown);
  void showDriverBody(bool body);
  gs::SceneObject* view(int index) const;
  int camnum = 0;
  bool rotatecam = false;
  bool doorView_ = false;       // SetDoorCam's view, until the player's is applied again
  bool reversedPivot_ = false;  // ReverseCam(true)
  float defaultDistance = 15;
  float defaultHeight = 5;
  gs::Ref<gs::SceneObject> player;
};
