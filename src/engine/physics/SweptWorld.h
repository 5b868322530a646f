// Bullet's world, with the sweeps of continuous collision asked of the engine instead of Bullet's
// broadphase. A fast small body (a pellet) sweeps a sphere along its step twice: once for a
// contact ahead of it before the solver, once to stop its motion at what it would hit. Bullet
// walks its broadphase tree for each sweep and asks about every box on the way; a volley's pellets
// fly together and ignore one another, so nearly every box a pellet's sweep met was another
// pellet it was only going to skip. The sweeper finds the candidates its own way (nearest first,
// the ignored ones turned away before any question); the steps around the sweeps are Bullet's.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine {

class SweptWorld : public btDiscreteDynamicsWorld {
 public:
  class Sweeper {
   public:
    // Each of the step's two passes of sweeps is about to start: objects may have moved since
    // the last pass (or their broadphase boxes been brought up to date).
    virtual void sweepsBegin() = 0;
    // Tries `sphere` moving from `from` to `to` (same rotation) against every object it may
    // touch, as btCollisionWorld::convexSweepTest does: each object `result` needs, through
    // btCollisionWorld::objectQuerySingle. `mover` is the body that sweeps.
    virtual void sweep(const btCollisionObject& mover, const btSphereShape& sphere,
                       const btTransform& from, const btTransform& to,
                       btCollisionWorld::ConvexResultCallback& result) = 0;

   protected:
    ~Sweeper() = default;
  };

  SweptWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
             btConstraintSolver* solver, btCollisionConfiguration* configuration, Sweeper& sweeper)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), sweeper_(sweeper) {}

 protected:
  void createPredictiveContacts(btScalar step) override;
  void integrateTransforms(btScalar step) override;

 private:
  // Whether `body` moves far enough this step to sweep, and where it would get to.
  bool sweeps(btRigidBody& body, btScalar step, btTransform& predicted) const;
  // The closest hit of the body's sweep to `predicted`, as Bullet's continuous collision takes
  // it: not itself, not an object without contact response, not one it moves away from.
  struct Hit {
    const btCollisionObject* object = nullptr;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
  };
  Hit sweepHit(btRigidBody& body, const btTransform& predicted);

  Sweeper& sweeper_;
};

}  // namespace engine
