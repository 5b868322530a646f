#include "engine/physics/KinematicBroadphase.h"

namespace engine {

KinematicBroadphase::~KinematicBroadphase() {
  for (Proxy* proxy : kinematic_) delete proxy;
  for (Proxy* proxy : spare_) delete proxy;
}

// Bullet files kinematic and static bodies under one group that their masks leave out, so two
// such bodies never pair and need not be searched against each other.
bool KinematicBroadphase::keptApart(const btCollisionObject& object, int group, int mask) {
  return object.isKinematicObject() && group == btBroadphaseProxy::StaticFilter &&
         !(mask & btBroadphaseProxy::StaticFilter);
}

btBroadphaseProxy* KinematicBroadphase::createProxy(const btVector3& low, const btVector3& high,
                                                    int shapeType, void* object, int group,
                                                    int mask, btDispatcher* dispatcher) {
  if (!keptApart(*static_cast<const btCollisionObject*>(object), group, mask))
    return btDbvtBroadphase::createProxy(low, high, shapeType, object, group, mask, dispatcher);
  Proxy* proxy;
  if (spare_.empty()) {
    proxy = new Proxy(low, high, object, group, mask);
  } else {
    proxy = spare_.back();
    spare_.pop_back();
    *proxy = Proxy(low, high, object, group, mask);
  }
  // Ids come from Bullet's own count, so that every object keeps the id it had in Bullet's tree
  // (the pair list orders and hashes pairs by them).
  proxy->m_uniqueId = ++m_gid;
  proxy->stage = kKinematicStage;
  proxy->node.volume = btDbvtVolume::FromMM(low, high);
  proxy->node.parent = nullptr;
  proxy->node.childs[1] = nullptr;  // a leaf
  proxy->node.data = proxy;
  proxy->leaf = &proxy->node;
  proxy->index = kinematic_.size();
  kinematic_.push_back(proxy);
  return proxy;
}

KinematicBroadphase::Proxy* KinematicBroadphase::kinematicOf(btBroadphaseProxy* handle) {
  auto* proxy = static_cast<btDbvtProxy*>(handle);
  return proxy->stage == kKinematicStage ? static_cast<Proxy*>(proxy) : nullptr;
}

void KinematicBroadphase::destroyProxy(btBroadphaseProxy* handle, btDispatcher* dispatcher) {
  Proxy* proxy = kinematicOf(handle);
  if (!proxy) return btDbvtBroadphase::destroyProxy(handle, dispatcher);
  Proxy* last = kinematic_.back();
  kinematic_[proxy->index] = last;
  last->index = proxy->index;
  kinematic_.pop_back();
  m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  spare_.push_back(proxy);
  m_needcleanup = true;
}

void KinematicBroadphase::setAabb(btBroadphaseProxy* handle, const btVector3& low,
                                  const btVector3& high, btDispatcher* dispatcher) {
  Proxy* proxy = kinematicOf(handle);
  if (!proxy) return btDbvtBroadphase::setAabb(handle, low, high, dispatcher);
  // Bullet's rule for a box in its tree of moving ones: a box still inside the one it keeps leaves
  // it be; one that left it but still overlaps it is widened by the velocity prediction (in the
  // direction it moved); one that jumped clear is taken as it is.
  btDbvtVolume box = btDbvtVolume::FromMM(low, high);
  btDbvtVolume& kept = proxy->node.volume;
  if (Intersect(kept, box)) {
    if (!kept.Contain(box)) {
      const btVector3 delta = low - proxy->m_aabbMin;
      btVector3 velocity((proxy->m_aabbMax - proxy->m_aabbMin) / 2 * m_prediction);
      for (int i = 0; i < 3; ++i)
        if (delta[i] < 0) velocity[i] = -velocity[i];
      box.SignedExpand(velocity);
      kept = box;
      m_needcleanup = true;
    }
  } else {
    kept = box;
    m_needcleanup = true;
  }
  proxy->m_aabbMin = low;
  proxy->m_aabbMax = high;
}

void KinematicBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // First, so that the pairs found count towards how much of the list Bullet's clean-up pass
  // looks through, as they did when these boxes were in its tree.
  findKinematicPairs();
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void KinematicBroadphase::findKinematicPairs() {
  struct Finder : btDbvt::ICollide {
    KinematicBroadphase* broadphase = nullptr;
    Proxy* kinematic = nullptr;
    void Process(const btDbvtNode* leaf) override {
      broadphase->m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(leaf->data), kinematic);
      ++broadphase->m_newpairs;
    }
  } finder;
  finder.broadphase = this;
  for (Proxy* proxy : kinematic_) {
    finder.kinematic = proxy;
    for (const btDbvt& tree : m_sets)
      tree.collideTVNoStackAlloc(tree.m_root, proxy->node.volume, stack_, finder);
  }
}

void KinematicBroadphase::rayTest(const btVector3& from, const btVector3& to,
                                  btBroadphaseRayCallback& callback, const btVector3& low,
                                  const btVector3& high) {
  btDbvtBroadphase::rayTest(from, to, callback, low, high);
  // As Bullet's trees test their leaves: the box grown by the ray's own. One box after another:
  // the engine's rays and sweeps walk a tree of their own, and nothing asks this per frame.
  for (Proxy* proxy : kinematic_) {
    btVector3 bounds[2] = {proxy->node.volume.Mins() - high, proxy->node.volume.Maxs() - low};
    btScalar along = 0;
    if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, along, 0,
                   callback.m_lambda_max))
      callback.process(proxy);
  }
}

void KinematicBroadphase::aabbTest(const btVector3& low, const btVector3& high,
                                   btBroadphaseAabbCallback& callback) {
  btDbvtBroadphase::aabbTest(low, high, callback);
  const btDbvtVolume box = btDbvtVolume::FromMM(low, high);
  for (Proxy* proxy : kinematic_)
    if (Intersect(proxy->node.volume, box)) callback.process(proxy);
}

void KinematicBroadphase::getBroadphaseAabb(btVector3& low, btVector3& high) const {
  btDbvtVolume bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);  // when there is nothing
  bool any = false;
  auto take = [&](const btDbvtVolume& volume) {
    if (any)
      Merge(bounds, volume, bounds);
    else
      bounds = volume;
    any = true;
  };
  for (const btDbvt& tree : m_sets)
    if (!tree.empty()) take(tree.m_root->volume);
  for (const Proxy* proxy : kinematic_) take(proxy->node.volume);
  low = bounds.Mins();
  high = bounds.Maxs();
}

void KinematicBroadphase::resetPool(btDispatcher* dispatcher) {
  // Bullet's starts its ids again from nothing, which our proxies' ids would then clash with.
  if (kinematic_.empty()) btDbvtBroadphase::resetPool(dispatcher);
}

}  // namespace engine
