#pragma once
// Internal to platform/physics: Bullet's broadphase, with rays (and sweeps) answered from a grid
// of cells over the ground instead of a walk down its trees. With the town's thousands of
// colliders in the trees a short wheel ray visited about a hundred nodes; the grid gives it the
// few colliders of the cells it crosses. A ray is handed exactly the colliders the trees would
// hand it (the same test on the same boxes), in another order, which only matters to two hits at
// the same distance.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gs {

class RayGridBroadphase : public btDbvtBroadphase {
 public:
  static constexpr float kCell = 16;      // metres, on x and z
  static constexpr int kMaxCells = 4096;  // a box over more cells is tested on every ray
  // A ray whose box spans more cells than this goes down Bullet's own trees.
  static constexpr int kMaxRayCells = 256;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0),
               const btVector3& aabbMax = btVector3(0, 0, 0)) override;

 private:
  struct Range {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // cells, inclusive; empty when x1 < x0
    bool operator==(const Range&) const = default;
  };
  struct Slot {
    Range range;
    bool wide = false;  // in wide_ rather than in cells
    bool live = false;
    uint32_t seen = 0;  // the ray that last looked at it
  };
  static Range rangeOf(const btVector3& lo, const btVector3& hi);
  static uint64_t cellKey(int x, int z);
  Slot& slotOf(const btBroadphaseProxy* p);
  void place(btDbvtProxy* p);
  void unplace(btDbvtProxy* p);
  void look(btDbvtProxy* p, const btVector3& from, btBroadphaseRayCallback& cb, const btVector3& aabbMin,
            const btVector3& aabbMax);

  std::vector<Slot> slots_;  // by the proxy's unique id
  std::unordered_map<uint64_t, std::vector<btDbvtProxy*>> cells_;
  std::vector<btDbvtProxy*> wide_;
  uint32_t ray_ = 0;
};

}  // namespace gs
