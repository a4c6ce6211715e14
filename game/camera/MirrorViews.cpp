/*
 * Drives the mirror and reversing pictures from the current bus, camera view and gear. start hides
 * the frames and builds the guide lines; from then on lateUpdate does the work. When the subject
 * bus changes, attach finds that bus's mounts, beeper and measurements first, because the later
 * steps use them. Each frame then settles the reversing state, switches frames and cameras
 * together, and finally bends the guide lines to the steering if the rear camera is drawing.
 */
#include "game/camera/MirrorViews.h"

#include <algorithm>
#include <cmath>

#include "game/camera/GPSSystem.h"
#include "game/state/Keys.h"
#include "platform/render/render_math.h"
#include "platform/vehicle/vehicle_physics.h"

GS_REGISTER(MirrorViews)

namespace {

// One view's camera and texture: vertical field of view (degrees), reach (metres), the
// texture's size (about half the pixels the HUD shows it on at 1280x720) and how often it
// redraws on a CPU rasteriser.
struct ViewLook {
  // Cameras on together with the same interval get different phases: in the cockpit the left wing
  // has 0, the right 1 (set in attach) and the interior 2, all with interval 3.
  float fieldOfView, farClip;
  int width, height, every, phase;
};
constexpr ViewLook kWing{34, 150, 112, 144, 3, 0};
constexpr ViewLook kInterior{16, 150, 128, 36, 3, 2};
constexpr ViewLook kStrip{18, 150, 256, 48, 3, 2};
constexpr ViewLook kRear{66, 60, 288, 154, 2, 1};

void apply(gs::Camera& c, const ViewLook& look) {
  c.fieldOfView = look.fieldOfView;
  c.farClip = look.farClip;
  c.renderTargetWidth = look.width;
  c.renderTargetHeight = look.height;
  c.refreshInterval = look.every;
  c.refreshPhase = look.phase;
}

// Sides are in half-widths of the bus (-1 left, +1 right), distances back in metres from its rear
// edge.
struct Guide {
  float side0, side1, back0, back1;  // from side0 to side1 at back0 (a crossbar) or along
  gs::Vec4 colour;
  float width;
};
// The two edges of the bus's path in cyan, which no road marking shares, then crossbars at 1 m
// (red), 3 m (orange) and 6 m (green).
const Guide kGuides[] = {
    {-1, -1, 0, MirrorViews::kGuideMetres, {0.2f, 0.85f, 1, 1}, 0.12f},
    {1, 1, 0, MirrorViews::kGuideMetres, {0.2f, 0.85f, 1, 1}, 0.12f},
    {-1, 1, 1, 1, {0.95f, 0.15f, 0.1f, 1}, 0.1f},
    {-1, 1, 3, 3, {1, 0.55f, 0.1f, 1}, 0.1f},
    {-1, 1, 6, 6, {0.3f, 0.85f, 0.3f, 1}, 0.1f},
};
// Nine points make eight steps, so an edge line of 8 m gets a point at each metre.
constexpr int kGuidePoints = 9;

}  // namespace

void MirrorViews::reflect(gs::Reflector<MirrorViews>& r) {
  r.field("cameras", &MirrorViews::cameras)
      .field("controls", &MirrorViews::controls)
      .field("leftMirror", &MirrorViews::leftMirror)
      .field("rightMirror", &MirrorViews::rightMirror)
      .field("interiorMirror", &MirrorViews::interiorMirror)
      .field("mirrorStrip", &MirrorViews::mirrorStrip)
      .field("rearView", &MirrorViews::rearView)
      .field("mirrorsOn", &MirrorViews::mirrorsOn)
      .field("reversing", &MirrorViews::reversing);
}

// The gears R and D decide at once; neutral falls through to the same pedal tests as automatic.
// Between the thresholds the old state stands, so a bus rolling back at throttle 0 still counts as
// reversing, while one rolling forward at 0.6 m/s does not.
bool MirrorViews::reversingNext(bool was, GearSource::Gear gear, float throttle, float forwardSpeed) {
  if (gear == GearSource::Gear::reverse) return true;
  if (gear == GearSource::Gear::drive) return false;
  if (throttle < -0.05f) return true;
  if (throttle > 0.05f || forwardSpeed > 0.5f) return false;
  return was;
}

gs::Vec3 MirrorViews::pathPoint(float halfWidth, float rearZ, float wheelbase, float steerDeg, float side,
                                float back) {
  const gs::Vec3 p{side * halfWidth, 0, rearZ};
  const float t = std::tan(glm::radians(steerDeg));
  // Nearly straight wheels would put the turning centre at infinity (a division by zero at 0), so
  // the path is a straight line.
  if (std::abs(t) < 1e-3f) return p - gs::Vec3(0, 0, back);
  // The rear axle turns about a point level with it, wheelbase / tan(steer) to the side; going
  // back by `back` turns the bus about it the other way round.
  const float radius = wheelbase / t, axleZ = -wheelbase * 0.5f;
  // The bus's origin is taken as midway between the axles. With wheelbase 6 and steer 45 the
  // radius is 6 and the centre (6, 0, -3); from a rear edge at z -5, the middle point 3 m back
  // turns by -0.5 rad to about (1.7, 0, -7.6), curving right. A left steer makes the radius
  // negative, which mirrors the result.
  const gs::Vec3 centre{radius, 0, axleZ};
  const float a = -back / radius;
  const gs::Vec3 d = p - centre;
  return centre + gs::Vec3(d.x * std::cos(a) + d.z * std::sin(a), 0, -d.x * std::sin(a) + d.z * std::cos(a));
}

void MirrorViews::start() {
  mirrorsOn = Keys::savedMirrors();
  buildGuides();
  for (auto* frame :
       {leftMirror.get(), rightMirror.get(), interiorMirror.get(), mirrorStrip.get(), rearView.get()})
    if (frame) frame->setActive(false);
}

// guides_ is filled in the order of kGuides, and updateGuides relies on that to pair each line
// with its entry by index.
void MirrorViews::buildGuides() {
  auto* holder = engine().createObject("GuideLines", &object());
  for (const Guide& g : kGuides) {
    auto* line = engine().createObject("Guide", holder)->addComponent<gs::LineRenderer>();
    line->flat = true;
    line->lift = 0.02f;
    line->onTop = true;  // painted over the picture, whatever kerb or marking lies under them
    line->color = g.colour;
    line->setWidth(g.width, g.width);
    line->layer = kGuideLayer;
    line->visible = false;
    guides_.push_back(line);
  }
}

// Returns null when the bus lacks the mount, so callers must check. A camera already on the mount
// is reused, so attaching the same bus again adds no second one.
gs::Camera* MirrorViews::addCamera(gs::SceneObject* bus, const char* mount, int texture) {
  gs::SceneObject* at = bus->findChild(std::string(mountsName) + "/" + mount);
  if (!at) return nullptr;
  auto* cam = at->getComponent<gs::Camera>();
  if (!cam) cam = at->addComponent<gs::Camera>();
  cam->renderTargetId = texture;
  cam->nearClip = 0.1f;
  cam->depth = -1;
  cam->shadows = false;
  cam->rain = false;
  // Never the minimap's route line; the guide lines only in the rear view.
  cam->cullingMask = ~(1 << GPSSystem::kRouteLayer);
  if (texture != kRearTexture) cam->cullingMask &= ~(1 << kGuideLayer);
  // Off until lateUpdate finds its frame on the screen.
  cam->setEnabled(false);
  return cam;
}

// Values the new bus does not supply (wheelbase, rear edge, half width) keep their previous ones.
// The centre camera gets no look here, since lateUpdate picks it by view.
void MirrorViews::attach(gs::SceneObject* bus) {
  bus_ = bus;
  left_ = addCamera(bus, leftMount, kLeftTexture);
  right_ = addCamera(bus, rightMount, kRightTexture);
  centre_ = addCamera(bus, centreMount, kCentreTexture);
  rear_ = addCamera(bus, rearMount, kRearTexture);
  if (left_) apply(*left_, kWing);
  if (right_) apply(*right_, kWing), right_->refreshPhase = 1;
  if (rear_) apply(*rear_, kRear);
  // Cleared first, so that a bus without a beeper does not keep sounding the former bus's.
  beeper_ = nullptr;
  if (auto* b = bus->findChild(beeperPath)) beeper_ = b->getComponent<gs::AudioSource>();
  if (auto* vp = bus->getComponent<gs::VehiclePhysics>()) wheelbase_ = vp->wheelbase;
  if (gs::SceneObject* rear = bus->findChild(std::string(mountsName) + "/" + rearMount))
    rearZ_ = rear->localPosition().z;
  // The mirror glass stands out from the body, so 0.25 m comes off: a mount at x -1.45 gives 1.2.
  // The floor of 0.5 keeps the guide edges apart.
  if (gs::SceneObject* l = bus->findChild(std::string(mountsName) + "/" + leftMount))
    halfWidth_ = std::max(std::abs(l->localPosition().x) - 0.25f, 0.5f);
  // A new bus starts as not reversing, so if it is already in reverse, lateUpdate sees a change
  // and starts its beeper.
  reversing = false;
}

GearSource::Gear MirrorViews::gear() const {
  // GearSource is not a component type, so it is found by casting each component; with none, the
  // gearbox counts as automatic.
  if (controls)
    for (const auto& c : controls->components())
      if (auto* g = dynamic_cast<const GearSource*>(c.get())) return g->currentGear();
  return GearSource::Gear::automatic;
}

// Either pointer may be null; a camera without a frame is turned off. The setters are called only
// on a change.
void MirrorViews::show(gs::SceneObject* frame, gs::Camera* cam, bool on) {
  if (frame && frame->activeSelf() != on) frame->setActive(on);
  // A view draws only while its picture is on the screen (the full-screen map hides the HUD).
  const bool drawn = on && frame && frame->activeInHierarchy();
  if (cam && cam->enabled() != drawn) cam->setEnabled(drawn);
}

void MirrorViews::lateUpdate() {
  gs::SceneObject* bus = cameras ? cameras->subject() : nullptr;
  if (!bus) return;
  if (bus != bus_.get()) attach(bus);
  const auto* vp = bus->getComponent<gs::VehiclePhysics>();
  const bool was = reversing;
  if (vp) reversing = reversingNext(reversing, gear(), vp->throttleInput, vp->forwardSpeed());
  // Acts only on a change, so the sound is not restarted each frame. It follows the reversing
  // state alone, whatever the view.
  if (beeper_ && reversing != was) reversing ? beeper_->play() : beeper_->stop();

  const std::string view = cameras->viewName();
  const bool cockpit = view == "cockpit", chase = view == "chase" || view == "near";
  const bool rear = reversing && (cockpit || chase || view == "top");
  show(leftMirror.get(), left_.get(), mirrorsOn && cockpit);
  show(rightMirror.get(), right_.get(), mirrorsOn && cockpit);
  // The interior mirror and the strip share the camera over the back of the roof.
  if (centre_) apply(*centre_, cockpit ? kInterior : kStrip);
  // The rear view takes the place of the interior mirror and the strip, but the wing mirrors stay.
  const bool interior = mirrorsOn && cockpit && !rear, strip = mirrorsOn && chase && !rear;
  // No camera is passed for these two: they share centre_, and hiding the strip would turn off the
  // camera the interior mirror had just turned on. It is switched once below, from whichever frame
  // the view uses.
  show(interiorMirror.get(), nullptr, interior);
  show(mirrorStrip.get(), nullptr, strip);
  gs::SceneObject* centreFrame = cockpit ? interiorMirror.get() : mirrorStrip.get();
  const bool centreDrawn = (interior || strip) && centreFrame && centreFrame->activeInHierarchy();
  if (centre_ && centre_->enabled() != centreDrawn) centre_->setEnabled(centreDrawn);
  show(rearView.get(), rear_.get(), rear);
  // Must follow the rear view's show call, which settles whether that camera draws this frame.
  updateGuides(rear_ && rear_->enabled());
}

void MirrorViews::updateGuides(bool on) {
  const auto* vp = bus_ ? bus_->getComponent<gs::VehiclePhysics>() : nullptr;
  for (size_t i = 0; i < guides_.size(); ++i) {
    gs::LineRenderer* line = guides_[i].get();
    if (!line) continue;
    // Without vehicle physics there is no steering angle to bend the lines by, so they stay
    // hidden.
    line->visible = on && vp;
    if (!line->visible) continue;
    const Guide& g = kGuides[i];
    const gs::Vec3 origin = bus_->position();
    const gs::Quat turn = bus_->rotation();
    line->setPositionCount(kGuidePoints);
    for (int k = 0; k < kGuidePoints; ++k) {
      const float f = static_cast<float>(k) / (kGuidePoints - 1);
      // Points are worked out in the bus's frame, then turned and moved into the world. A
      // crossbar's points share one distance back, hence one turn, so it stays straight and square
      // to the curved path.
      const gs::Vec3 local = pathPoint(halfWidth_, rearZ_, wheelbase_, vp->steeringAngle,
                                       gs::lerpf(g.side0, g.side1, f), gs::lerpf(g.back0, g.back1, f));
      line->setPosition(k, origin + turn * local);
    }
  }
}

// Tests the whole hierarchy, so a frame that is on under a hidden HUD is not listed.
std::vector<std::string> MirrorViews::viewsOn() const {
  std::vector<std::string> on;
  const std::pair<const gs::Ref<gs::SceneObject>*, const char*> frames[] = {{&leftMirror, "left"},
                                                                            {&rightMirror, "right"},
                                                                            {&interiorMirror, "interior"},
                                                                            {&mirrorStrip, "strip"},
                                                                            {&rearView, "rear"}};
  for (auto& [frame, name] : frames)
    if (*frame && (*frame)->activeInHierarchy()) on.push_back(name);
  return on;
}
