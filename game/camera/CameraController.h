#pragma once
// Chooses the gameplay view: the bus's "campos" children are the views the camera button steps
// through; view 1 is the cockpit camera, where the driver's hands replace the driver's body.
#include "game/camera/SmoothFollow1.h"
#include "platform/scene/scene.h"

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
