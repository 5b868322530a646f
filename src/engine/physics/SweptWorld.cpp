#include "engine/physics/SweptWorld.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

namespace engine {
namespace {

// The closest hit of one body's sweep, with the objects and hits Bullet's continuous collision
// leaves out: the body itself, pairs kept apart by their filters or the dispatcher, objects
// without contact response, and hits the body moves away from (or only grazes by the allowed
// penetration).
class ClosestNotMe : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  ClosestNotMe(btCollisionObject& me, const btVector3& from, const btVector3& to,
               btOverlappingPairCache& pairs, btDispatcher& dispatcher, btScalar allowedPenetration)
      : ClosestConvexResultCallback(from, to),
        me_(me),
        pairs_(pairs),
        dispatcher_(dispatcher),
        allowedPenetration_(allowedPenetration) {
    m_collisionFilterGroup = me.getBroadphaseHandle()->m_collisionFilterGroup;
    m_collisionFilterMask = me.getBroadphaseHandle()->m_collisionFilterMask;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == &me_ || !ClosestConvexResultCallback::needsCollision(proxy))
      return false;
    if (pairs_.getOverlapFilterCallback() &&
        !pairs_.needsBroadphaseCollision(proxy, me_.getBroadphaseHandle()))
      return false;
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return dispatcher_.needsCollision(&me_, other) && dispatcher_.needsResponse(&me_, other);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                           bool normalInWorld) override {
    if (result.m_hitCollisionObject == &me_ || !result.m_hitCollisionObject->hasContactResponse())
      return 1;
    if (result.m_hitNormalLocal.dot(m_convexToWorld - m_convexFromWorld) >= -allowedPenetration_)
      return 1;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorld);
  }

 private:
  btCollisionObject& me_;
  btOverlappingPairCache& pairs_;
  btDispatcher& dispatcher_;
  btScalar allowedPenetration_;
};

}  // namespace

bool SweptWorld::sweeps(btRigidBody& body, btScalar step, btTransform& predicted) const {
  body.predictIntegratedTransform(step, predicted);
  const btScalar motion = (predicted.getOrigin() - body.getWorldTransform().getOrigin()).length2();
  return getDispatchInfo().m_useContinuous && body.getCcdSquareMotionThreshold() != 0 &&
         body.getCcdSquareMotionThreshold() < motion && body.getCollisionShape()->isConvex();
}

SweptWorld::Hit SweptWorld::sweepHit(btRigidBody& body, const btTransform& predicted) {
  ClosestNotMe result(body, body.getWorldTransform().getOrigin(), predicted.getOrigin(),
                      *getBroadphase()->getOverlappingPairCache(), *getDispatcher(),
                      getDispatchInfo().m_allowedCcdPenetration);
  const btSphereShape sphere(body.getCcdSweptSphereRadius());
  btTransform to = predicted;
  to.setBasis(body.getWorldTransform().getBasis());  // a sphere: only the path counts
  sweeper_.sweep(body, sphere, body.getWorldTransform(), to, result);
  if (!result.hasHit() || !(result.m_closestHitFraction < 1)) return {};
  return {result.m_hitCollisionObject, result.m_closestHitFraction, result.m_hitNormalWorld};
}

// A contact point ahead of each fast body, where its sweep meets something, so that the solver
// slows it before it gets there.
void SweptWorld::createPredictiveContacts(btScalar step) {
  releasePredictiveContacts();
  sweeper_.sweepsBegin();
  btTransform predicted;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    body.setHitFraction(1);
    if (!body.isActive() || body.isStaticOrKinematicObject() || !sweeps(body, step, predicted))
      continue;
    const Hit hit = sweepHit(body, predicted);
    if (!hit.object) continue;
    const btVector3 ahead =
        (predicted.getOrigin() - body.getWorldTransform().getOrigin()) * hit.fraction;
    btPersistentManifold* manifold = m_dispatcher1->getNewManifold(&body, hit.object);
    m_predictiveManifolds.push_back(manifold);
    const btVector3 pointB = body.getWorldTransform().getOrigin() + ahead;
    btManifoldPoint point(btVector3(0, 0, 0), hit.object->getWorldTransform().inverse() * pointB,
                          hit.normal, ahead.dot(-hit.normal));
    btManifoldPoint& added = manifold->getContactPoint(manifold->addManifoldPoint(point, true));
    added.m_combinedRestitution = 0;
    added.m_combinedFriction = gCalculateCombinedFrictionCallback(&body, hit.object);
    added.m_positionWorldOnA = body.getWorldTransform().getOrigin();
    added.m_positionWorldOnB = pointB;
  }
}

// Each body moves by its velocity, a fast one only as far as its sweep's first hit; the contact
// there is resolved in the next step.
void SweptWorld::integrateTransforms(btScalar step) {
  sweeper_.sweepsBegin();
  btTransform predicted;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    body.setHitFraction(1);
    if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
    if (sweeps(body, step, predicted)) {
      if (const Hit hit = sweepHit(body, predicted); hit.object) {
        body.setHitFraction(hit.fraction);
        body.predictIntegratedTransform(step * hit.fraction, predicted);
        body.setHitFraction(0);
      }
    }
    body.proceedToTransform(predicted);
  }
  // Bullet would now give predictive contacts their restitution if m_applySpeculativeContact-
  // Restitution were set; nothing here sets it.
}

}  // namespace engine
