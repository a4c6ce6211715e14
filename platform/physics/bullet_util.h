#pragma once
// Conversions between our maths types and Bullet's (platform-internal).
#include <btBulletDynamicsCommon.h>

#include "platform/core/math.h"

namespace gs {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

// What a Bullet collision object stands for (its user index); the id is in user index 2.
enum class BtKind { None = 0, Collider = 1, Body = 2 };

}  // namespace gs
