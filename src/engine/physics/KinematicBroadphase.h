// Bullet's broadphase, with the world's kinematic bodies kept out of its trees. A crowd of
// kinematic agents moves every step: each move took the agent's box out of the tree of moving
// boxes and put it back in, and each step's search of that tree against itself walked every pair
// of neighbouring agents only for the filter to turn it away, since kinematic bodies never pair
// with one another. Here such a body's box is a node of no tree. Each step, before Bullet's own
// search, every kinematic box looks for its pairs in Bullet's two trees (the bodies a step moves,
// and everything at rest), which hold few boxes in a crowd; the rest is Bullet's as it was. The
// boxes widen, the pairs enter the list and leave it by Bullet's rules, so the same pairs are
// found.
#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine {

class KinematicBroadphase : public btDbvtBroadphase {
 public:
  explicit KinematicBroadphase(btOverlappingPairCache* pairs) : btDbvtBroadphase(pairs) {}
  ~KinematicBroadphase() override;
  KinematicBroadphase(const KinematicBroadphase&) = delete;
  KinematicBroadphase& operator=(const KinematicBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& low, const btVector3& high, int shapeType,
                                 void* object, int group, int mask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
               const btVector3& low = btVector3(0, 0, 0),
               const btVector3& high = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& low, const btVector3& high,
                btBroadphaseAabbCallback& callback) override;
  void getBroadphaseAabb(btVector3& low, btVector3& high) const override;
  void resetPool(btDispatcher* dispatcher) override;
  // Bullet's collide() and setAabbForceUpdate(), which are not virtual, know nothing of the
  // kinematic boxes: the world calls neither, and nor must anything else.

 private:
  // A kinematic body's proxy: its box is `node`, which `leaf` points to as Bullet's code expects.
  struct Proxy : btDbvtProxy {
    Proxy(const btVector3& low, const btVector3& high, void* object, int group, int mask)
        : btDbvtProxy(low, high, object, group, mask) {}
    btDbvtNode node{};
    std::size_t index = 0;  // in `kinematic_`
  };
  // Marks a proxy as one of ours: Bullet's stages are 0 to STAGECOUNT.
  static constexpr int kKinematicStage = -1;

  static bool keptApart(const btCollisionObject& object, int group, int mask);
  // The proxy as one of ours, or nullptr for one in Bullet's trees.
  static Proxy* kinematicOf(btBroadphaseProxy* handle);
  void findKinematicPairs();

  std::vector<Proxy*> kinematic_;
  std::vector<Proxy*> spare_;  // freed proxies, reused so that a body re-added does not allocate
  btNodeStack stack_;
};

}  // namespace engine
