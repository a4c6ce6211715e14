// The town's people: a humanoid rig with a few boxes on each bone. The boxes of one bone and
// outfit are one shared mesh (so every person draws instanced); the renderer's tint gives each
// person their skin, shirt and trousers, and the details (hair, caps, helmets, eyes, collars,
// pockets, belts, boots) are shades baked into the mesh that read under any tint.
#include <map>
#include <utility>

#include "game/world/TownBuilderParts.h"
#include "platform/anim/animator.h"
#include "platform/anim/humanoid.h"
#include "platform/render/mesh_renderer.h"

namespace townbuild {
namespace {

// Metres beyond which a person is not drawn: under ten pixels tall there, and in the fog.
constexpr float kPersonDrawDistance = 150;

enum class Part { Skin, Top, Legs, Boots };

Part partOf(const std::string& bone) {
  if (bone == "head" || bone == "neck" || bone.rfind("hand", 0) == 0) return Part::Skin;
  if (bone.rfind("foot", 0) == 0) return Part::Boots;
  if (bone == "hips" || bone.rfind("thigh", 0) == 0 || bone.rfind("shin", 0) == 0) return Part::Legs;
  return Part::Top;
}

// Shades multiplied by the tint: darker cloth, a near-black, a light trim.
const Vec4 kShade{0.72f, 0.72f, 0.72f, 1}, kBlack{0.12f, 0.12f, 0.12f, 1}, kTrim{1.15f, 1.15f, 1.12f, 1};

struct Boxes {
  gs::MeshData m;
  void add(const Vec3& size, const Vec3& at, const Vec4& c = Vec4(1)) {
    m.append(gs::mesh::box(size, c), glm::translate(gs::Mat4(1), at));
  }
};

// What sits on the head: hair for passengers, a helmet for soldiers, a peaked cap for the driver.
void head(Boxes& b, Outfit outfit) {
  b.add({0.19f, 0.23f, 0.2f}, {0, 0.12f, 0.01f});
  for (float x : {-0.045f, 0.045f}) b.add({0.035f, 0.022f, 0.012f}, {x, 0.14f, 0.112f}, kBlack);  // eyes
  b.add({0.03f, 0.05f, 0.03f}, {0, 0.1f, 0.118f});                                                // nose
  const Vec4 hair{0.28f, 0.2f, 0.14f, 1}, olive{0.55f, 0.66f, 0.42f, 1}, navy{0.35f, 0.42f, 0.62f, 1};
  switch (outfit) {
    case Outfit::Passenger:
      b.add({0.205f, 0.06f, 0.215f}, {0, 0.235f, 0.0f}, hair);
      b.add({0.205f, 0.16f, 0.05f}, {0, 0.17f, -0.085f}, hair);
      break;
    case Outfit::Soldier:
      b.add({0.24f, 0.09f, 0.25f}, {0, 0.25f, 0.0f}, olive);
      b.add({0.27f, 0.025f, 0.28f}, {0, 0.205f, 0.0f}, olive * kShade);  // the helmet's brim
      break;
    case Outfit::Driver:
      b.add({0.215f, 0.07f, 0.225f}, {0, 0.25f, 0.0f}, navy);
      b.add({0.17f, 0.02f, 0.08f}, {0, 0.222f, 0.13f}, kBlack);  // the visor
      break;
  }
}

// The chest: a collar, breast pockets and a rifle sling on soldiers, a tie on the driver.
void chest(Boxes& b, Outfit outfit) {
  b.add({0.42f, 0.26f, 0.22f}, {0, 0.12f, 0});
  b.add({0.18f, 0.04f, 0.14f}, {0, 0.25f, 0.01f}, kTrim);
  if (outfit == Outfit::Soldier) {
    for (float x : {-0.1f, 0.1f}) b.add({0.09f, 0.08f, 0.012f}, {x, 0.15f, 0.114f}, kShade);
    gs::Mat4 sling = glm::translate(gs::Mat4(1), Vec3(0, 0.12f, 0.116f)) *
                     glm::rotate(gs::Mat4(1), glm::radians(38.0f), Vec3(0, 0, 1));
    b.m.append(gs::mesh::box({0.04f, 0.42f, 0.01f}, kBlack), sling);
  }
  if (outfit == Outfit::Driver) b.add({0.04f, 0.16f, 0.012f}, {0, 0.15f, 0.114f}, kBlack);
}

gs::MeshData boneBoxes(const gs::HumanoidBone& bone, Outfit outfit) {
  Boxes b;
  const std::string n = bone.name;
  if (n == "head") {
    head(b, outfit);
  } else if (n == "chest") {
    chest(b, outfit);
  } else if (n == "hips") {
    b.add(bone.boxSize, bone.boxCenter);
    b.add({0.35f, 0.05f, 0.21f}, {0, 0.07f, 0}, kBlack);  // the belt
    if (outfit == Outfit::Soldier) b.add({0.06f, 0.04f, 0.012f}, {0, 0.07f, 0.108f}, {2, 1.8f, 1, 1});
  } else if (n.rfind("shin", 0) == 0 && outfit == Outfit::Soldier) {
    b.add(bone.boxSize, bone.boxCenter);
    b.add({0.13f, 0.16f, 0.13f}, {0, -0.37f, 0}, kBlack);  // the boots' tops
  } else if (n.rfind("upperArm", 0) == 0 || n.rfind("thigh", 0) == 0) {
    // A little fuller than the bone's box, so limbs read at a distance.
    b.add(bone.boxSize * Vec3(1.12f, 1, 1.12f), bone.boxCenter);
  } else {
    b.add(bone.boxSize, bone.boxCenter);
  }
  b.m.recomputeBounds();
  return std::move(b.m);
}

gs::MeshPtr boneMesh(const gs::HumanoidBone& bone, Outfit outfit) {
  static std::map<std::pair<std::string, Outfit>, gs::MeshPtr> cache;
  auto& m = cache[{bone.name, outfit}];
  if (!m) m = std::make_shared<gs::MeshData>(boneBoxes(bone, outfit));
  return m;
}

Vec4 outfitColour(Outfit outfit, Part part, int variant) {
  static const Vec4 skins[] = {{0.80f, 0.62f, 0.47f, 1}, {0.62f, 0.45f, 0.32f, 1}, {0.90f, 0.74f, 0.60f, 1}};
  static const Vec4 shirts[] = {{0.78f, 0.76f, 0.7f, 1},
                                {0.55f, 0.48f, 0.33f, 1},
                                {0.32f, 0.42f, 0.58f, 1},
                                {0.62f, 0.3f, 0.26f, 1},
                                {0.45f, 0.52f, 0.34f, 1}};
  static const Vec4 trousers[] = {{0.3f, 0.3f, 0.34f, 1}, {0.42f, 0.36f, 0.27f, 1}, {0.22f, 0.25f, 0.32f, 1}};
  if (part == Part::Skin) return skins[variant % 3];
  if (part == Part::Boots) return {0.16f, 0.13f, 0.1f, 1};
  switch (outfit) {
    case Outfit::Soldier:
      return part == Part::Top ? Vec4(0.36f, 0.42f, 0.24f, 1) : Vec4(0.3f, 0.35f, 0.2f, 1);
    case Outfit::Driver:
      return part == Part::Top ? Vec4(0.5f, 0.58f, 0.72f, 1) : Vec4(0.2f, 0.22f, 0.28f, 1);
    case Outfit::Passenger:
      break;
  }
  return part == Part::Top ? shirts[variant % 5] : trousers[variant % 3];
}

}  // namespace

SceneObject* buildPerson(gs::Engine& engine, SceneObject* parent, const std::string& name, Outfit outfit,
                         const std::string& controller, int variant) {
  auto* root = engine.createObject(name, parent);
  gs::buildHumanoidRig(engine, root, [&](SceneObject* bone, const std::string& boneName) {
    const auto* b = gs::humanoidBone(boneName);
    if (!b) return;
    auto* r = bone->addComponent<gs::MeshRenderer>();
    r->mesh = boneMesh(*b, outfit);
    r->color = outfitColour(outfit, partOf(boneName), variant);
    r->maxDistance = kPersonDrawDistance;
  });
  auto* anim = root->addComponent<gs::Animator>();
  if (const auto* c = gs::AnimatorController::find(controller)) anim->setController(*c);
  return root;
}

}  // namespace townbuild
