#include "platform/physics/ray_grid.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

namespace gs {

RayGridBroadphase::Range RayGridBroadphase::rangeOf(const btVector3& lo, const btVector3& hi) {
  auto cell = [](btScalar v) {
    return static_cast<int>(std::clamp(std::floor(v / kCell), btScalar(-1e6), btScalar(1e6)));
  };
  Range r;
  if (!(lo.x() <= hi.x() && lo.z() <= hi.z())) return r;  // also a box with NaN in it
  r.x0 = cell(lo.x());
  r.z0 = cell(lo.z());
  r.x1 = cell(hi.x());
  r.z1 = cell(hi.z());
  return r;
}

uint64_t RayGridBroadphase::cellKey(int x, int z) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
}

RayGridBroadphase::Slot& RayGridBroadphase::slotOf(const btBroadphaseProxy* p) {
  const size_t id = static_cast<size_t>(p->getUid());
  if (id >= slots_.size()) slots_.resize(std::max(id + 1, slots_.size() * 2));
  return slots_[id];
}

// Files the proxy under the cells of its tree box, which holds every box it takes until its next
// setAabb (Bullet only ever shrinks it in between, when it moves the proxy to its fixed tree).
void RayGridBroadphase::place(btDbvtProxy* p) {
  Slot& s = slotOf(p);
  const btVector3& lo = p->leaf->volume.Mins();
  const btVector3& hi = p->leaf->volume.Maxs();
  // Most moves stay inside the cells the proxy is filed under, which still hold it (a cell is a
  // power of two metres wide, so these compare as the cells' own division does).
  if (s.live && !s.wide && lo.x() >= s.range.x0 * kCell && lo.z() >= s.range.z0 * kCell &&
      hi.x() < (s.range.x1 + 1) * kCell && hi.z() < (s.range.z1 + 1) * kCell)
    return;
  const Range r = rangeOf(lo, hi);
  const bool wide = r.x1 < r.x0 || static_cast<int64_t>(r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1) > kMaxCells;
  if (s.live && s.wide == wide && (wide || s.range == r)) return;
  if (s.live) unplace(p);
  s.live = true;
  s.wide = wide;
  s.range = r;
  if (wide) {
    wide_.push_back(p);
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x)
    for (int z = r.z0; z <= r.z1; ++z) cells_[cellKey(x, z)].push_back(p);
}

void RayGridBroadphase::unplace(btDbvtProxy* p) {
  Slot& s = slotOf(p);
  if (!s.live) return;
  s.live = false;
  if (s.wide) {
    std::erase(wide_, p);
    return;
  }
  for (int x = s.range.x0; x <= s.range.x1; ++x)
    for (int z = s.range.z0; z <= s.range.z1; ++z) {
      auto it = cells_.find(cellKey(x, z));
      if (it == cells_.end()) continue;
      std::erase(it->second, p);
      if (it->second.empty()) cells_.erase(it);
    }
}

btBroadphaseProxy* RayGridBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                  int shapeType, void* userPtr, int collisionFilterGroup,
                                                  int collisionFilterMask, btDispatcher* dispatcher) {
  btBroadphaseProxy* p = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                                       collisionFilterGroup, collisionFilterMask, dispatcher);
  place(static_cast<btDbvtProxy*>(p));
  return p;
}

void RayGridBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  unplace(static_cast<btDbvtProxy*>(proxy));
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void RayGridBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* dispatcher) {
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
  place(static_cast<btDbvtProxy*>(proxy));
}

// The test Bullet's tree walk makes at a leaf, on the same numbers.
void RayGridBroadphase::look(btDbvtProxy* p, const btVector3& from, btBroadphaseRayCallback& cb,
                             const btVector3& aabbMin, const btVector3& aabbMax) {
  Slot& s = slotOf(p);
  if (s.seen == ray_) return;
  s.seen = ray_;
  const btVector3 bounds[2] = {p->leaf->volume.Mins() - aabbMax, p->leaf->volume.Maxs() - aabbMin};
  btScalar tmin = 1;
  if (btRayAabb2(from, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0, cb.m_lambda_max)) cb.process(p);
}

void RayGridBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& cb,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
  btVector3 lo = rayFrom, hi = rayFrom;
  lo.setMin(rayTo);
  hi.setMax(rayTo);
  const Range r = rangeOf(lo + aabbMin, hi + aabbMax);
  if (r.x1 < r.x0 || static_cast<int64_t>(r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1) > kMaxRayCells) {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, cb, aabbMin, aabbMax);
    return;
  }
  if (++ray_ == 0) {  // the stamps came round: none may look seen
    for (Slot& s : slots_) s.seen = 0;
    ray_ = 1;
  }
  // The wide ones may leave the list meanwhile (a callback cannot remove objects, but be safe).
  for (size_t i = 0; i < wide_.size(); ++i) look(wide_[i], rayFrom, cb, aabbMin, aabbMax);
  for (int x = r.x0; x <= r.x1; ++x)
    for (int z = r.z0; z <= r.z1; ++z) {
      auto it = cells_.find(cellKey(x, z));
      if (it == cells_.end()) continue;
      const std::vector<btDbvtProxy*>& list = it->second;
      for (size_t i = 0; i < list.size(); ++i) look(list[i], rayFrom, cb, aabbMin, aabbMax);
    }
}

}  // namespace gs
