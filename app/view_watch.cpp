/*
 * Counts the cars, people and buildings in the main camera's view from geometry alone. viewReport
 * picks the camera, builds a View from it at a fixed window shape and puts every candidate through
 * View::sees as a sphere. What stands in between isn't considered, so a car behind a building
 * counts too.
 */
#include "app/view_watch.h"

#include "game/content/TownData.h"
#include "game/world/TownBuilder.h"
#include "platform/movers/route_mover.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/render_math.h"

namespace gs::app {
namespace {

// The window's shape by default; a headless run has no window, so it counts the same view.
constexpr float kAspect = 1280.0f / 720.0f;

// The drawing camera of the scene: perspective, into the window, lowest depth.
const Camera* mainCamera(const Engine& engine) {
  const Camera* best = nullptr;
  for (const Component* c : engine.findAllActive("Camera")) {
    const auto* cam = static_cast<const Camera*>(c);
    if (cam->orthographic || cam->renderTargetId >= 0) continue;
    // At equal depth the camera found first stays.
    if (!best || cam->depth < best->depth) best = cam;
  }
  return best;
}

struct View {
  Frustum frustum;
  Vec3 eye;
  bool sees(const Vec3& centre, float radius) const {
    // Measures to the sphere's near side: a centre 152 m away with radius 2.6 is 149.4 m off and
    // counts.
    return glm::distance(centre, eye) - radius <= kViewMetres && frustum.intersectsSphere(centre, radius);
  }
};

// A car faster than a walk: a route car by its mover, a kit car by its body.
constexpr float kMovingSpeed = 1;  // m/s
bool moving(const SceneObject& car) {
  // Where there is a route mover it alone decides; the body's velocity isn't asked.
  if (const auto* m = car.getComponent<RouteMover>()) return m->currentSpeed() > kMovingSpeed;
  const auto* body = car.getComponent<RigidBody>();
  return body && glm::length(body->velocity()) > kMovingSpeed;
}

// An object with several matching components in a row counts once, through last. The sphere's
// centre is raised by half its radius.
int countSeen(const Engine& engine, const View& view, const char* type, float radius,
              const char* needsChild = nullptr, bool movingOnly = false) {
  int n = 0;
  const SceneObject* last = nullptr;
  for (const Component* c : engine.findAllActive(type)) {
    const SceneObject* o = &c->object();
    if (o == last || (needsChild && !o->findChild(needsChild)) || (movingOnly && !moving(*o))) continue;
    last = o;
    n += view.sees(o->position() + Vec3(0, radius * 0.5f, 0), radius);
  }
  return n;
}

}  // namespace

Value viewReport(const Engine& engine) {
  const Camera* cam = mainCamera(engine);
  if (!cam) return Value();
  const SceneObject& o = cam->object();
  View view;
  view.eye = o.position();
  // Reaches 50 m past kViewMetres, so the distance test sets the limit unless the camera's own far
  // clip is nearer.
  float farClip = std::min(cam->farClip, kViewMetres + 50);
  view.frustum = frustumFromMatrix(perspectiveMatrix(cam->fieldOfView, kAspect, cam->nearClip, farClip) *
                                   viewMatrix(o.position(), o.rotation()));
  Value v = Value::object();
  v["cars"] =
      countSeen(engine, view, "TrafficCars", 2.6f) + countSeen(engine, view, "TrafficControler", 2.6f);
  v["movingCars"] = countSeen(engine, view, "TrafficCars", 2.6f, nullptr, true) +
                    countSeen(engine, view, "TrafficControler", 2.6f, nullptr, true);
  v["people"] = countSeen(engine, view, "Animator", 0.9f, "hips");
  // The sphere has half the box's diagonal as radius: 10 by 10 and 20 high gives about 12.2,
  // centred at height 10. Without town data the count stays 0.
  int buildings = 0;
  if (const TownData* town = townData())
    for (const Building& b : town->buildings)
      buildings += view.sees(Vec3(b.pos.x, b.height * 0.5f, b.pos.y),
                             0.5f * glm::length(Vec3(b.size.x, b.height, b.size.y)));
  v["buildings"] = buildings;
  return v;
}

}  // namespace gs::app
