#pragma once
// Chooses the gameplay view: the bus's "campos" children are the views the camera button steps
// through; view 1 is the cockpit camera, where the driver's hands replace the driver's body.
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

 private:
  void showFollow(bool followShown);
  void showDriverBody(bool body);
  gs::SceneObject* view(int index) const;
  int camnum = 0;
  bool rotatecam = false;
  float defaultDistance = 15;
  float defaultHeight = 5;
  gs::Ref<gs::SceneObject> player;
};
