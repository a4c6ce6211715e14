#pragma once
// A blocky humanoid: a bone hierarchy of scene objects with fixed names, 1.8 m tall with its feet
// on the parent's origin, and the procedural clips that pose it.
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/core/math.h"

namespace gs {

class Engine;
class SceneObject;

struct HumanoidBone {
  const char* name;
  const char* parent;  // nullptr for the hips
  Vec3 offset;         // rest position in the parent, m
  Vec3 boxSize;        // a box that suits the bone, m
  Vec3 boxCenter;      // where that box sits in the bone, m
};

// hips, spine, chest, neck, head, upperArm.L/R, forearm.L/R, hand.L/R, thigh.L/R, shin.L/R, foot.L/R.
const std::vector<HumanoidBone>& humanoidBones();
const HumanoidBone* humanoidBone(const std::string& name);

using BoneCallback = std::function<void(SceneObject* bone, const std::string& name)>;
// Builds the rig below parent (the hips are its child) and calls onBone for every bone, parents
// first, so a builder can hang boxes on them. Returns the hips.
SceneObject* buildHumanoidRig(Engine& engine, SceneObject* parent, const BoneCallback& onBone = {});

// The rest pose of every bone (what a clip leaves alone is at rest).
Pose humanoidRestPose();
// idle, walk, sit, standUp, salute, march, fallDead (the library holds them from the start).
std::vector<AnimClip> humanoidClips();

}  // namespace gs
