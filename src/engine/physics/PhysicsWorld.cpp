#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/ComponentTable.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/Slots.h"
#include "engine/physics/IgnoredPairs.h"
#include "engine/physics/KinematicBroadphase.h"
#include "engine/physics/ObjMesh.h"
#include "engine/physics/PhysicsAccess.h"
#include "engine/physics/SweptWorld.h"
#include "host/Log.h"

namespace engine {

namespace {

// A manifold point counts as touching within this distance (m): Bullet keeps points that lie
// inside its contact margin but do not touch yet.
constexpr float kTouchDistance = 0.01f;
// Triggers report only a real overlap.
constexpr float kOverlapDistance = 0.0f;

enum OwnerKind : int { kOwnerBody = 1, kOwnerCollider = 2 };

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat gl(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
btTransform bt(glm::vec3 p, glm::quat q) { return btTransform(bt(q), bt(p)); }

// The product of the local scales up the hierarchy. Taken from the rotated world matrix instead,
// a turning body's scale comes out as 0.99999994 one step and 1 the next, and every such change
// rebuilds its shape and drops its resting contacts.
glm::vec3 worldScale(const ObjectTable& objects, std::uint32_t index) {
  glm::vec3 scale(1.0f);
  for (std::uint32_t at = index; at != kNoSlot; at = objects.slot(at).parent)
    scale *= objects.slot(at).localScale;
  return scale;
}

// Where a ray first enters a primitive shape, worked out in the shape's own frame: the distance
// `t` along the unit direction `d` from `o` (at most `reach`) and the outward normal there.
// Closed forms instead of Bullet's general convex cast (an iterative GJK per shape the ray's box
// crosses), which made a 60 m ray cost several microseconds in a walled level. A ray that starts
// inside the shape does not hit it, as with Bullet's own casts.
bool raySphere(const btVector3& o, const btVector3& d, btScalar r, btScalar reach, btScalar& t,
               btVector3& n) {
  const btScalar b = o.dot(d);
  const btScalar c = o.length2() - r * r;
  if (c <= 0 || b > 0) return false;  // inside, or outside and going away
  const btScalar disc = b * b - c;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  if (t > reach) return false;
  n = (o + d * t) / r;
  return true;
}

// A capsule upright along y: a segment from −halfHeight to +halfHeight grown by `r`.
bool rayCapsule(const btVector3& o, const btVector3& d, btScalar r, btScalar halfHeight,
                btScalar reach, btScalar& t, btVector3& n) {
  const btVector3 nearestOnAxis(0, std::clamp(o.y(), -halfHeight, halfHeight), 0);
  if ((o - nearestOnAxis).length2() <= r * r) return false;  // inside
  bool hit = false;
  // The side: the infinite cylinder, where it lies between the two half-spheres.
  const btScalar a = d.x() * d.x() + d.z() * d.z();
  if (a > 1e-12f) {
    const btScalar b = o.x() * d.x() + o.z() * d.z();
    const btScalar c = o.x() * o.x() + o.z() * o.z() - r * r;
    const btScalar disc = b * b - a * c;
    if (disc >= 0) {
      const btScalar side = (-b - std::sqrt(disc)) / a;
      const btScalar y = o.y() + d.y() * side;
      if (side >= 0 && side <= reach && std::abs(y) <= halfHeight) {
        t = side;
        n = btVector3(o.x() + d.x() * side, 0, o.z() + d.z() * side) / r;
        hit = true;
      }
    }
  }
  // The ends: the first entry into the union is the first entry into one of its parts.
  for (const btScalar end : {halfHeight, -halfHeight}) {
    const btVector3 centre(0, end, 0);
    btScalar capT;
    btVector3 capN;
    if (raySphere(o - centre, d, r, reach, capT, capN) && (!hit || capT < t)) {
      t = capT;
      n = capN;
      hit = true;
    }
  }
  return hit;
}

bool rayBox(const btVector3& o, const btVector3& d, const btVector3& half, btScalar reach,
            btScalar& t, btVector3& n) {
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    btScalar near = (-half[i] - o[i]) / d[i], far = (half[i] - o[i]) / d[i];
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      axis = i;
    }
    leave = std::min(leave, far);
  }
  if (axis < 0 || enter > leave || enter < 0 || enter > reach) return false;  // enter < 0: inside
  t = enter;
  n = btVector3(0, 0, 0);
  n[axis] = d[axis] > 0 ? -1 : 1;
  return true;
}

// What a collider's shape depends on; a change means a new shape.
struct ShapeKey {
  int kind = 0;  // 1 box, 2 capsule, 3 sphere, 4 mesh
  glm::vec3 size{0.0f};
  glm::vec3 center{0.0f};
  glm::vec3 scale{1.0f};
  std::string mesh;
  bool operator==(const ShapeKey&) const = default;
};

// A collision object's name among the ignored pairs: its body's or collider's slot.
std::uint32_t ignoreId(const btCollisionObject& object) {
  return static_cast<std::uint32_t>(object.getUserIndex()) << 1 |
         (object.getUserIndex2() == kOwnerCollider ? 1u : 0u);
}

// Bullet's dispatcher, with the pairs made to ignore each other looked up in one hash probe
// instead of a search through each object's own list. Continuous collision's sweeps ask it too.
class IgnoringDispatcher : public btCollisionDispatcher {
 public:
  IgnoringDispatcher(btCollisionConfiguration* configuration, const IgnoredPairs& ignored)
      : btCollisionDispatcher(configuration), ignored_(ignored) {}
  // The ignored pairs first: in a volley nearly every pair asked about is two of its spheres,
  // and the matrix answers that sooner than Bullet's own checks (both only read).
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return !ignored_.contains(ignoreId(*a), ignoreId(*b)) &&
           btCollisionDispatcher::needsCollision(a, b);
  }

 private:
  const IgnoredPairs& ignored_;
};

// The broadphase's filter, with the pairs that ignore each other turned away as well: they never
// enter its pair list, just as pairs kept apart by collision groups do not. A volley's pellets
// fly together in thousands of such pairs; in the list they were looked up again and skipped
// every step. Continuous collision's sweeps ask the filter first too. A pair made to ignore
// each other while it is in the list stays there until the broadphase drops it, skipped by
// the dispatcher meanwhile.
class IgnoringFilter : public btOverlapFilterCallback {
 public:
  explicit IgnoringFilter(const IgnoredPairs& ignored) : ignored_(ignored) {}

  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    // Bullet's own test, when no filter is set.
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    return !ignored_.contains(ignoreId(*static_cast<const btCollisionObject*>(a->m_clientObject)),
                              ignoreId(*static_cast<const btCollisionObject*>(b->m_clientObject)));
  }

 private:
  const IgnoredPairs& ignored_;
};

// Bullet's pair list, where an object that leaves the world goes through the whole list twice:
// once to free its pairs' algorithms, once more to take its pairs out. When a volley's spheres
// were all paired with one another that list was thousands long, and each sphere that left
// walked it twice. The first walk is kept and notes where the object's pairs lie; the second then
// goes to those places only, taking the pairs out in the very order the full walk did (each one
// taken out moves the list's last pair into its place), so that the pairs that stay keep their
// order.
class PairCache : public btHashedOverlappingPairCache {
 public:
  PairCache() { places_.reserve(1024); }

  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    places_.clear();
    for (int i = 0; i < pairs.size(); ++i) {
      btBroadphasePair& pair = pairs[i];
      if (pair.m_pProxy0 != proxy && pair.m_pProxy1 != proxy) continue;
      cleanOverlappingPair(pair, dispatcher);
      places_.push_back(i);
    }
    cleaned_ = proxy;
    cleanedCount_ = pairs.size();
  }

  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                             btDispatcher* dispatcher) override {
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    // Only straight after the first walk over the same list; otherwise the full walk.
    if (proxy != cleaned_ || pairs.size() != cleanedCount_) {
      cleaned_ = nullptr;
      return btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
    }
    cleaned_ = nullptr;
    // places_[front, back) are the object's pairs still in the list, ascending.
    std::size_t front = 0, back = places_.size();
    while (front < back) {
      const int at = places_[front];
      const int last = pairs.size() - 1;
      const btBroadphasePair& pair = pairs[at];
      removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
      if (at == last) {
        ++front;  // it was the last one itself
      } else if (places_[back - 1] == last) {
        --back;  // another of its pairs moved into `at`: taken out next
      } else {
        ++front;
      }
    }
  }

 private:
  std::vector<int> places_;
  const btBroadphaseProxy* cleaned_ = nullptr;
  int cleanedCount_ = 0;
};

// A shape as the ray test solves it in closed form: spheres, upright capsules and boxes; other
// shapes are left to Bullet.
struct RayShape {
  enum Kind : std::uint8_t { Sphere, Capsule, Box, Other } kind = Other;
  btVector3 size{0, 0, 0};  // sphere: radius; capsule: radius, half height; box: half extents
};

RayShape rayShape(const btCollisionShape* shape) {
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return {RayShape::Sphere, {static_cast<const btSphereShape*>(shape)->getRadius(), 0, 0}};
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      if (capsule->getUpAxis() != 1) return {};  // ours are always upright
      return {RayShape::Capsule, {capsule->getRadius(), capsule->getHalfHeight(), 0}};
    }
    case BOX_SHAPE_PROXYTYPE:
      return {RayShape::Box, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()};
    default:
      return {};
  }
}

// Whether rays see an object in the broadphase: triggers they pass through, and the filter is
// the one of Bullet's ray callbacks (the default group, every mask).
bool seenByRays(const btCollisionObject& object) {
  const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
  return !(object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
         (proxy->m_collisionFilterGroup & btBroadphaseProxy::AllFilter) != 0 &&
         (proxy->m_collisionFilterMask & btBroadphaseProxy::DefaultFilter) != 0;
}

// A ray's test against a box: where it enters, if it does before `reach`. No branch but the
// last: a ray's boxes are entered and missed in no order a predictor learns, and the tree is
// small enough that the tests, not the loads, are what costs. With SSE the three axes go
// together; the values are the same as one axis after another, since only subtractions,
// products, minima and maxima of the same numbers are taken. A sphere's sweep tests the boxes
// grown by its radius, `grow`, which for a ray is 0.
class RaySlabs {
 public:
  RaySlabs(const btVector3& from, const btVector3& inverse, btScalar grow = 0) {
#if defined(__SSE2__)
    low_ = _mm_setr_ps(from.x() + grow, from.y() + grow, from.z() + grow, 0.0f);
    high_ = _mm_setr_ps(from.x() - grow, from.y() - grow, from.z() - grow, 0.0f);
    inverse_ = _mm_setr_ps(inverse.x(), inverse.y(), inverse.z(), 0.0f);
    lowXY_ = _mm_setr_ps(from.x() + grow, from.x() + grow, from.y() + grow, from.y() + grow);
    highXY_ = _mm_setr_ps(from.x() - grow, from.x() - grow, from.y() - grow, from.y() - grow);
    inverseXY_ = _mm_setr_ps(inverse.x(), inverse.x(), inverse.y(), inverse.y());
    lowZ_ = _mm_setr_ps(from.z() + grow, from.z() + grow, 0.0f, 0.0f);
    highZ_ = _mm_setr_ps(from.z() - grow, from.z() - grow, 0.0f, 0.0f);
    inverseZ_ = _mm_setr_ps(inverse.z(), inverse.z(), 0.0f, 0.0f);
#else
    for (int i = 0; i < 3; ++i) {
      low_[i] = from[i] + grow;
      high_[i] = from[i] - grow;
      inverse_[i] = inverse[i];
    }
#endif
  }

  // `low` and `high` are followed by one more 4-byte field each, which is read and ignored.
  bool enter(const float* low, const float* high, btScalar reach, btScalar& t) const {
#if defined(__SSE2__)
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    // The fourth lane is 0 in both boxes and in the ray, so it enters at 0.
    const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_and_ps(_mm_loadu_ps(low), xyz), low_), inverse_);
    const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_and_ps(_mm_loadu_ps(high), xyz), high_), inverse_);
    __m128 in = _mm_max_ps(_mm_min_ps(a, b), _mm_setzero_ps());
    // ... and its leaving is the reach.
    __m128 out =
        _mm_or_ps(_mm_and_ps(_mm_max_ps(a, b), xyz), _mm_andnot_ps(xyz, _mm_set1_ps(reach)));
    in = _mm_max_ps(in, _mm_movehl_ps(in, in));
    in = _mm_max_ss(in, _mm_shuffle_ps(in, in, 1));
    out = _mm_min_ps(out, _mm_movehl_ps(out, out));
    out = _mm_min_ss(out, _mm_shuffle_ps(out, out, 1));
    t = _mm_cvtss_f32(in);
    return _mm_comile_ss(in, out);
#else
    btScalar in = 0, out = reach;
    for (int i = 0; i < 3; ++i) {
      const btScalar a = (low[i] - low_[i]) * inverse_[i];
      const btScalar b = (high[i] - high_[i]) * inverse_[i];
      in = std::max(in, std::min(a, b));
      out = std::min(out, std::max(a, b));
    }
    t = in;
    return in <= out;
#endif
  }

  // Two boxes side by side, as a node's children lie (each its low corner, 4 bytes, its high
  // corner, 4 bytes): bit 0 set when the ray enters the first, bit 1 the second, with where in
  // `ta` and `tb`. The values are enter()'s for each, with the work of one.
  int enterPair(const float* first, btScalar reach, btScalar& ta, btScalar& tb) const {
#if defined(__SSE2__)
    // Per box: the low corner and one more field, then the high corner and one more.
    const __m128 lowA = _mm_loadu_ps(first), highA = _mm_loadu_ps(first + 4);
    const __m128 lowB = _mm_loadu_ps(first + 8), highB = _mm_loadu_ps(first + 12);
    // Axis by axis, the first box's value beside the second's: x and y in one, z in another
    // (its two other lanes 0, as in the ray's).
    const __m128 zOnly = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
    const __m128 aXY = _mm_mul_ps(_mm_sub_ps(_mm_unpacklo_ps(lowA, lowB), lowXY_), inverseXY_);
    const __m128 bXY = _mm_mul_ps(_mm_sub_ps(_mm_unpacklo_ps(highA, highB), highXY_), inverseXY_);
    const __m128 aZ =
        _mm_mul_ps(_mm_sub_ps(_mm_and_ps(_mm_unpackhi_ps(lowA, lowB), zOnly), lowZ_), inverseZ_);
    const __m128 bZ =
        _mm_mul_ps(_mm_sub_ps(_mm_and_ps(_mm_unpackhi_ps(highA, highB), zOnly), highZ_), inverseZ_);
    const __m128 inXY = _mm_min_ps(aXY, bXY), outXY = _mm_max_ps(aXY, bXY);
    __m128 in = _mm_max_ps(_mm_max_ps(inXY, _mm_movehl_ps(inXY, inXY)), _mm_min_ps(aZ, bZ));
    in = _mm_max_ps(in, _mm_setzero_ps());
    __m128 out = _mm_min_ps(_mm_min_ps(outXY, _mm_movehl_ps(outXY, outXY)), _mm_max_ps(aZ, bZ));
    out = _mm_min_ps(out, _mm_set1_ps(reach));
    alignas(16) float at[4];
    _mm_store_ps(at, in);
    ta = at[0];
    tb = at[1];
    return _mm_movemask_ps(_mm_cmple_ps(in, out)) & 3;
#else
    const bool a = enter(first, first + 4, reach, ta);
    const bool b = enter(first + 8, first + 12, reach, tb);
    return (a ? 1 : 0) | (b ? 2 : 0);
#endif
  }

 private:
  // The ray's start, less the growth for the low corners and plus it for the high ones.
#if defined(__SSE2__)
  __m128 low_, high_, inverse_;
  // The same, two boxes at a time: x and x, y and y; z and z.
  __m128 lowXY_, highXY_, inverseXY_, lowZ_, highZ_, inverseZ_;
#else
  btScalar low_[3], high_[3], inverse_[3];
#endif
};

}  // namespace

struct PhysicsWorld::Impl : SweptWorld::Sweeper {
  struct ColliderRec {
    host::Collider* collider = nullptr;
    host::Object object;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    std::unique_ptr<btTriangleInfoMap> edges;  // smooths contacts across a mesh's inner edges
    std::unique_ptr<btCollisionObject> own;    // static and trigger colliders: their own object
    ShapeKey key;
    int kind = 0;            // ShapeKey::kind of its component, fixed from its creation
    std::uint32_t body = 0;  // the body slot it moves with, 0 for none
    bool active = false;     // counted in its body's shape or in the world
    bool failed = false;     // its shape could not be made for `key` (logged once)
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  struct BodyRec {
    host::Rigidbody* rigidbody = nullptr;
    host::Object object;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;  // stands in while the body has no collider: it falls but touches nothing
    std::unique_ptr<btRigidBody> body;
    std::vector<std::uint32_t> children;  // collider slot of each compound child
    // Every collider whose `body` is this one, by slot: a rebuild looks at these only instead of
    // at every collider, which cost a pass over all of them for each pooled object that came
    // back or left.
    std::vector<std::uint32_t> members;
    bool inWorld = false;
    bool shapeDirty = true;
    // Settings as last applied.
    float mass = -1, drag = -1, angularDrag = -1, step = -1;
    bool useGravity = true, isKinematic = false;
    int constraints = -1;
    // The pose last written to the object (or taken from it); a different pose is a teleport.
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    PhysicsPose previous, current;
  };
  struct Report {
    std::uint32_t colliderA, colliderB;
    std::size_t firstPoint, pointCount;  // in `points`, seen from A
    enum Kind : std::uint8_t { Enter, Stay, Trigger } kind;
  };

  explicit Impl(Engine& engine)
      : engine(engine),
        dispatcher(&configuration, ignored),
        broadphase(&pairCache),
        world(&dispatcher, &broadphase, &solver, &configuration, *this) {
    world.setGravity(bt(engine.sceneSettings().gravity));
    pairCache.setOverlapFilterCallback(&filter);
    // A moved box is only marked in its tree; the pairs of all moved boxes are then found in one
    // pass of tree against tree when the step gathers its pairs. Searching both trees for each
    // box as it moves made a crowd of kinematic agents cost a tenth of the frame.
    broadphase.m_deferedcollide = true;
    // Room for a busy scene from the start, so the buffers reused every step do not first grow
    // in the middle of play.
    touching.reserve(512);
    touchingNow.reserve(512);
    sweptRows.reserve(IgnoredPairs::kMostWordsPerRow);
    receivers.reserve(32);
    rayStack.reserve(128);
  }

  Engine& engine;
  btDefaultCollisionConfiguration configuration;
  IgnoredPairs ignored;  // before the dispatcher, which reads it
  IgnoringDispatcher dispatcher;
  IgnoringFilter filter{ignored};
  PairCache pairCache;  // before the broadphase, which keeps its pairs in it
  KinematicBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SweptWorld world;

  std::vector<std::unique_ptr<ColliderRec>> colliders{1};  // slot 0 stays empty
  std::vector<std::unique_ptr<BodyRec>> bodies{1};
  std::vector<std::uint32_t> freeColliders, freeBodies;
  // A collider made since the last sync: a ray cast before the next step joins it first, so the
  // level is there for the very first physics step's probes.
  bool collidersAdded = false;

  // Touching pairs of the last step, by collider slots (smaller first), sorted. Sorted vectors
  // rather than a set: a set made and freed one node per touching pair every step.
  using Pair = std::pair<std::uint32_t, std::uint32_t>;
  std::vector<Pair> touching, touchingNow;
  struct RawPoint {
    std::uint32_t a, b;
    std::uint32_t order;  // in the manifolds, so that sorting keeps each pair's points in order
    bool trigger;
    host::ContactPoint point;  // seen from a
  };
  std::vector<RawPoint> raw;
  std::vector<Report> reports;
  std::vector<host::ContactPoint> points, flipped;
  // What reportContacts() delivers from, and the receiving object's components while one report
  // is delivered: handlers may change the originals. Kept here so that no step allocates them.
  std::vector<Report> delivering;
  std::vector<host::ContactPoint> deliveringPoints;
  std::vector<host::Component*> receivers;

  // Rays walk a tree of their own over the world's collision objects, brought up to date by the
  // first ray after anything moved. Bullet's trees hold each object in a box widened for the pair
  // search and turned with it (a yawing upright capsule came out up to 1.4 times as wide), and
  // after many kinematic moves their nodes lie all over the heap: in a crowd a ray entered half
  // as many boxes again as it needed to, each a cache miss. Here a box is the shape's own where
  // that lies within Bullet's (where it does not, the object moved since its box was last
  // updated, and Bullet's box is kept so that rays find what they found before), and the nodes
  // lie in one array, the two children of a node side by side.
  struct RayTreeNode {
    float low[3];
    std::int32_t child;  // the first of two, side by side; -1 for a leaf
    float high[3];
    std::int32_t object;  // a leaf's, in `rayLeaves`
  };
  static_assert(sizeof(RayTreeNode) == 32, "a box's corners are read four floats at a time");
  struct RayItem {
    btVector3 low, high;
    btCollisionObject* object;
  };
  // A leaf holds what the ray test needs of its object, taken as the tree is built or brought up
  // to date: a ray that reached a leaf through the object, its shape and its compound's child
  // missed the cache at nearly every step, which in a crowd cost more than the boxes.
  struct RayLeaf {
    btTransform pose;  // the shape's in the world (a one-child compound's child's)
    RayShape shape;    // Other: tried through the object
    btCollisionObject* object = nullptr;  // Bullet's queries take it as it is
    int child = -1;     // the compound child `shape` is, -1 for the object's own shape
    bool seen = false;  // seenByRays
  };
  std::vector<RayTreeNode> rayTree;
  std::vector<RayItem> rayItems;
  std::vector<RayLeaf> rayLeaves;
  bool rayTreeStale = true;     // something moved
  bool rayTreeStepped = false;  // only the bodies a step moves have moved
  bool rayTreeRebuild = true;   // an object joined or left the world, or changed its shape
  int rayTreeRefits = 0;        // since the last build
  // The tree holds what a world step leaves where it is (static and kinematic objects) under one
  // child of the root and the bodies it moves under the other, so that after a step only their
  // side is brought up to date: the step's own sweeps have just done the rest. The moving side's
  // node (-1 for none) has its descendants from `rayTreeMovingFirst` to the end of the array.
  std::int32_t rayTreeMoving = -1;
  std::size_t rayTreeMovingFirst = 0;
  // Within the moving side, the bodies that sweep their motion and take part in ignored pairs
  // (a volley's pellets) have a node of their own (-1 for none), and their rows of the ignored
  // pairs' matrix are marked in `sweptRows`. A pellet's sweep that ignores every one of them
  // (its whole volley, a pool that ignores itself) does not enter that node.
  std::int32_t rayTreeSwept = -1;
  std::vector<std::uint64_t> sweptRows;

  // The boxes a ray enters, nearest first, with the ray cut back to the closest hit so far: a
  // box entered beyond that hit cannot hold a closer one. `visit` tries one proxy's shapes and
  // returns the distance of the closest hit yet.
  struct RayNode {
    std::int32_t node;
    btScalar enter;
  };
  std::vector<RayNode> rayStack;

  // A shape's box where it is: a capsule's is its segment's grown by the radius (Bullet turns
  // the upright box instead); others are Bullet's own.
  static void tightBounds(const btCollisionShape* shape, const btTransform& pose, btVector3& low,
                          btVector3& high) {
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      if (compound->getNumChildShapes() == 0) return shape->getAabb(pose, low, high);
      low.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
      high = -low;
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        btVector3 childLow, childHigh;
        tightBounds(compound->getChildShape(i), pose * compound->getChildTransform(i), childLow,
                    childHigh);
        low.setMin(childLow);
        high.setMax(childHigh);
      }
      return;
    }
    if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      const btScalar r = capsule->getRadius();
      const btVector3 extent =
          pose.getBasis().getColumn(capsule->getUpAxis()).absolute() * capsule->getHalfHeight() +
          btVector3(r, r, r);
      low = pose.getOrigin() - extent;
      high = pose.getOrigin() + extent;
      return;
    }
    shape->getAabb(pose, low, high);
  }

  // What a leaf holds of its object, as the object is now.
  static void takeLeaf(RayLeaf& leaf) {
    const btCollisionObject& object = *leaf.object;
    leaf.seen = seenByRays(object);
    const btCollisionShape* shape = object.getCollisionShape();
    leaf.pose = object.getWorldTransform();
    leaf.child = -1;
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      if (compound->getNumChildShapes() != 1) {
        leaf.shape = {};
        return;
      }
      leaf.child = 0;
      shape = compound->getChildShape(0);
      leaf.pose = leaf.pose * compound->getChildTransform(0);
    }
    leaf.shape = rayShape(shape);
  }

  // The box a ray tests an object by; false for one not in the broadphase.
  static bool rayBounds(const btCollisionObject& object, btVector3& low, btVector3& high) {
    const auto* proxy = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
    if (!proxy || !proxy->leaf) return false;
    const btDbvtVolume& wide = proxy->leaf->volume;
    tightBounds(object.getCollisionShape(), object.getWorldTransform(), low, high);
    // Rounding in the closed-form tests must not fall outside the box.
    const btVector3 pad(1e-3f, 1e-3f, 1e-3f);
    low -= pad;
    high += pad;
    if (!(low.x() >= wide.Mins().x() && low.y() >= wide.Mins().y() && low.z() >= wide.Mins().z() &&
          high.x() <= wide.Maxs().x() && high.y() <= wide.Maxs().y() &&
          high.z() <= wide.Maxs().z())) {
      low = wide.Mins();
      high = wide.Maxs();
    }
    return true;
  }

  // Objects that only moved keep their places in the tree and its boxes are worked out again
  // from the leaves up; one that joined or left the world, and every so many steps the moves
  // themselves, make the tree anew. Nothing to do when nothing moved.
  void refreshRayTree() {
    constexpr int kRefitsPerBuild = 8;
    if (rayTreeRebuild) return buildRayTree();
    if (rayTreeStale) {
      if (++rayTreeRefits >= kRefitsPerBuild) return buildRayTree();
      rayTreeStale = rayTreeStepped = false;
      // Children come after their parent in the array: going backwards, each node's children
      // are done before it.
      for (std::size_t i = rayTree.size(); i-- > 0;)
        if (!refitRayNode(rayTree[i])) return buildRayTree();
      return;
    }
    if (!rayTreeStepped) return;
    rayTreeStepped = false;
    if (rayTreeMoving < 0) return;
    for (std::size_t i = rayTree.size(); i-- > rayTreeMovingFirst;)
      if (!refitRayNode(rayTree[i])) return buildRayTree();
    if (!refitRayNode(rayTree[rayTreeMoving])) return buildRayTree();
    if (rayTreeMoving != 0) refitRayNode(rayTree[0]);
  }

  // A node's box from its leaf's object or its children's boxes; false when the object has left
  // the broadphase.
  bool refitRayNode(RayTreeNode& node) {
    btVector3 low, high;
    if (node.child < 0) {
      RayLeaf& leaf = rayLeaves[node.object];
      if (!rayBounds(*leaf.object, low, high)) return false;
      takeLeaf(leaf);
    } else {
      const RayTreeNode& a = rayTree[node.child];
      const RayTreeNode& b = rayTree[node.child + 1];
      for (int k = 0; k < 3; ++k) {
        low[k] = std::min(a.low[k], b.low[k]);
        high[k] = std::max(a.high[k], b.high[k]);
      }
    }
    for (int k = 0; k < 3; ++k) {
      node.low[k] = low[k];
      node.high[k] = high[k];
    }
    return true;
  }

  void buildRayTree() {
    rayTreeStale = rayTreeStepped = rayTreeRebuild = false;
    rayTreeRefits = 0;
    rayTreeMoving = rayTreeSwept = -1;
    // Room for every object there can be, so that the tree never grows in the middle of play.
    const std::size_t room = colliders.size() + bodies.size();
    if (rayItems.capacity() < room) {
      rayItems.reserve(room);
      rayLeaves.reserve(room);
      rayTree.reserve(2 * room);
    }
    rayItems.clear();
    rayLeaves.clear();
    rayTree.clear();
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
      btCollisionObject* object = objects[i];
      btVector3 low, high;
      if (rayBounds(*object, low, high)) rayItems.push_back({low, high, object});
    }
    if (rayItems.empty()) return;
    auto cut = [&](auto begin, auto test) {
      return static_cast<std::int32_t>(std::partition(begin, rayItems.end(), test) -
                                       rayItems.begin());
    };
    const std::int32_t still = cut(rayItems.begin(), [](const RayItem& item) {
      return item.object->isStaticOrKinematicObject();
    });
    const std::int32_t swept = cut(rayItems.begin() + still, [&](const RayItem& item) {
      return !sweepsItsMotion(*item.object) || rowOf(*item.object) < 0;
    });
    const auto all = static_cast<std::int32_t>(rayItems.size());
    rayTree.push_back({});
    if (still == all) return splitRayTree(0, 0, all);
    std::int32_t moving = 0;
    if (still > 0) {
      rayTree[0].child = 1;
      rayTree[0].object = -1;
      rayTree.push_back({});
      rayTree.push_back({});
      splitRayTree(1, 0, still);
      moving = 2;
    }
    rayTreeMoving = moving;
    rayTreeMovingFirst = rayTree.size();
    if (swept == still || swept == all) {
      splitRayTree(moving, still, all);
      if (swept == still) rayTreeSwept = moving;
    } else {
      rayTreeSwept = splitRayNode(moving, still, swept, all) + 1;
      refitRayNode(rayTree[moving]);
    }
    if (moving != 0) refitRayNode(rayTree[0]);
    sweptRows.assign(ignored.wordsPerRow(), 0);  // within its room: no allocation
    for (std::int32_t i = swept; i < all; ++i) {
      const std::int32_t row = rowOf(*rayItems[i].object);
      sweptRows[row / 64] |= std::uint64_t(1) << (row % 64);
    }
  }

  std::int32_t rowOf(const btCollisionObject& object) const {
    return ignored.rowOf(ignoreId(object));
  }

  // A body whose step continuous collision sweeps.
  static bool sweepsItsMotion(const btCollisionObject& object) {
    const btRigidBody* body = btRigidBody::upcast(&object);
    return body && body->getCcdMotionThreshold() > 0;
  }

  // Whether `mover` ignores every body under the swept node (itself aside), as the tree was
  // built; the rows it reads are the matrix's as they are now.
  bool ignoresAllSwept(std::uint32_t moverId) const {
    if (rayTreeSwept < 0) return false;
    const std::int32_t own = ignored.rowOf(moverId);
    if (own < 0) return false;
    const std::uint64_t* row = ignored.rowWords(own);
    for (std::size_t w = 0; w < sweptRows.size(); ++w) {
      std::uint64_t others = sweptRows[w];
      if (static_cast<std::size_t>(own / 64) == w) others &= ~(std::uint64_t(1) << (own % 64));
      if (others & ~row[w]) return false;
    }
    return true;
  }

  // Node `node` over items [begin, end): halved at the middle of their centres along the widest
  // spread of them.
  void splitRayTree(std::int32_t node, std::int32_t begin, std::int32_t end) {
    btVector3 low = rayItems[begin].low, high = rayItems[begin].high;
    btVector3 centreLow = low + high, centreHigh = centreLow;  // centres, doubled
    for (std::int32_t i = begin + 1; i < end; ++i) {
      low.setMin(rayItems[i].low);
      high.setMax(rayItems[i].high);
      const btVector3 centre = rayItems[i].low + rayItems[i].high;
      centreLow.setMin(centre);
      centreHigh.setMax(centre);
    }
    for (int a = 0; a < 3; ++a) {
      rayTree[node].low[a] = low[a];
      rayTree[node].high[a] = high[a];
    }
    if (end - begin == 1) {
      rayTree[node].child = -1;
      rayTree[node].object = static_cast<std::int32_t>(rayLeaves.size());
      RayLeaf& leaf = rayLeaves.emplace_back();
      leaf.object = rayItems[begin].object;
      takeLeaf(leaf);
      return;
    }
    const int axis = (centreHigh - centreLow).maxAxis();
    const std::int32_t middle = begin + (end - begin) / 2;
    std::nth_element(rayItems.begin() + begin, rayItems.begin() + middle, rayItems.begin() + end,
                     [axis](const RayItem& x, const RayItem& y) {
                       return x.low[axis] + x.high[axis] < y.low[axis] + y.high[axis];
                     });
    splitRayNode(node, begin, middle, end);
  }

  // Gives node `node` two children, over items [begin, middle) and [middle, end); returns the
  // first. The node's own box is the caller's.
  std::int32_t splitRayNode(std::int32_t node, std::int32_t begin, std::int32_t middle,
                            std::int32_t end) {
    const auto child = static_cast<std::int32_t>(rayTree.size());
    rayTree.push_back({});
    rayTree.push_back({});
    rayTree[node].child = child;
    rayTree[node].object = -1;
    splitRayTree(child, begin, middle);
    splitRayTree(child + 1, middle, end);
    return child;
  }

  // `skip` is a node not entered (-1 for none).
  template <class Visit>
  void castNearestFirst(const btVector3& from, const btVector3& inverse, btScalar reach,
                        Visit&& visit, btScalar grow = 0, std::int32_t skip = -1) {
    refreshRayTree();
    if (rayTree.empty() || skip == 0) return;
    // Box entries and shape hits are worked out differently: a near tie is still tried.
    auto slack = [](btScalar at) { return at + 1e-4f + at * 1e-5f; };
    btScalar clip = reach;
    const RaySlabs slabs(from, inverse, grow);
    auto enter = [&](const RayTreeNode& node, btScalar& t) {
      return slabs.enter(node.low, node.high, slack(clip), t);
    };
    // Of two entered children the nearer is taken next and the farther waits on the stack.
    rayStack.clear();
    btScalar rootEnter = 0;
    if (!enter(rayTree[0], rootEnter)) return;
    std::int32_t at = 0;
    while (true) {
      const RayTreeNode& node = rayTree[at];
      if (node.child >= 0) {
        btScalar ta = 0, tb = 0;
        const int entered = slabs.enterPair(reinterpret_cast<const float*>(&rayTree[node.child]),
                                            slack(clip), ta, tb);
        const bool inA = (entered & 1) && node.child != skip;
        const bool inB = (entered & 2) && node.child + 1 != skip;
        if (inA && inB) {
          const bool aFirst = ta < tb;
          rayStack.push_back({aFirst ? node.child + 1 : node.child, aFirst ? tb : ta});
          at = aFirst ? node.child : node.child + 1;
          continue;
        }
        if (inA || inB) {
          at = inA ? node.child : node.child + 1;
          continue;
        }
      } else {
        clip = visit(rayLeaves[node.object]);
      }
      // The next waiting node the ray still reaches.
      while (true) {
        if (rayStack.empty()) return;
        const RayNode next = rayStack.back();
        rayStack.pop_back();
        if (next.enter <= slack(clip)) {
          at = next.node;
          break;
        }
      }
    }
  }

  // Continuous collision's sweeps (SweptWorld): the ray tree's boxes grown by the sphere's
  // radius, nearest first, the sweep cut back to the closest hit so far. A pair that ignores
  // each other is turned away before any of Bullet's questions: for a pellet, that is most of the
  // boxes on its way, the rest of its volley.
  void sweepsBegin() override { rayTreeStepped = true; }
  void sweep(const btCollisionObject& mover, const btSphereShape& sphere, const btTransform& from,
             const btTransform& to, btCollisionWorld::ConvexResultCallback& result) override {
    const btVector3 path = to.getOrigin() - from.getOrigin();
    const btScalar length = path.length();
    if (!(length > 0)) return;
    btVector3 inverse;
    for (int i = 0; i < 3; ++i) inverse[i] = path[i] == 0 ? BT_LARGE_FLOAT : length / path[i];
    const std::uint32_t moverId = ignoreId(mover);
    refreshRayTree();  // before the swept node is looked up
    castNearestFirst(
        from.getOrigin(), inverse, length,
        [&](const RayLeaf& leaf) {
          btCollisionObject* object = leaf.object;
          // A hit at the very start cannot be bettered: Bullet stops there too.
          if (object != &mover && result.m_closestHitFraction > 0 &&
              !ignored.contains(moverId, ignoreId(*object)) &&
              result.needsCollision(object->getBroadphaseHandle()))
            btCollisionWorld::objectQuerySingle(&sphere, from, to, object,
                                                object->getCollisionShape(),
                                                object->getWorldTransform(), result, 0);
          return result.m_closestHitFraction * length;
        },
        sphere.getRadius(), ignoresAllSwept(moverId) ? rayTreeSwept : -1);
  }

  ColliderRec* collider(std::uint32_t slot) {
    return slot < colliders.size() ? colliders[slot].get() : nullptr;
  }
  BodyRec* body(std::uint32_t slot) { return slot < bodies.size() ? bodies[slot].get() : nullptr; }

  template <class Rec>
  static std::uint32_t take(std::vector<std::unique_ptr<Rec>>& list,
                            std::vector<std::uint32_t>& free) {
    const std::uint32_t slot = takeSlot(list, free);
    list[slot] = std::make_unique<Rec>();
    return slot;
  }

  // The collider a collision object and compound child stand for.
  std::uint32_t colliderOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex2() == kOwnerCollider)
      return static_cast<std::uint32_t>(object->getUserIndex());
    if (object->getUserIndex2() != kOwnerBody) return 0;
    const BodyRec* rec = bodies[static_cast<std::size_t>(object->getUserIndex())].get();
    if (!rec || rec->children.empty()) return 0;
    if (rec->children.size() == 1) return rec->children[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(rec->children.size()))
      return rec->children[0];
    return rec->children[static_cast<std::size_t>(childIndex)];
  }

  std::uint32_t ownerBody(host::Object object) const {
    const ObjectTable& objects = engine.objects();
    for (host::Object at = object; at.generation() != 0;) {
      const ObjectData* data = objects.find(at);
      if (!data) return 0;
      for (host::Component* c : data->components)
        if (auto* rb = dynamic_cast<host::Rigidbody*>(c);
            rb && rb->alive() && host::PhysicsAccess::slot(*rb))
          return host::PhysicsAccess::slot(*rb);
      at = data->parent == kNoSlot ? host::Object{} : objects.handle(data->parent);
    }
    return 0;
  }

  // Which kind of collider a component is, found once: its type never changes, and the casts
  // cost more than the rest of a step's look at it.
  static int shapeKind(const host::Collider& collider) {
    if (dynamic_cast<const host::BoxCollider*>(&collider)) return 1;
    if (dynamic_cast<const host::CapsuleCollider*>(&collider)) return 2;
    if (dynamic_cast<const host::SphereCollider*>(&collider)) return 3;
    if (dynamic_cast<const host::MeshCollider*>(&collider)) return 4;
    return 0;
  }

  ShapeKey shapeKey(const ColliderRec& rec) const {
    ShapeKey key;
    key.scale = worldScale(engine.objects(), rec.object.index());
    key.kind = rec.kind;
    switch (rec.kind) {
      case 1: {
        const auto& box = static_cast<const host::BoxCollider&>(*rec.collider);
        key.size = box.size;
        key.center = box.center;
        break;
      }
      case 2: {
        const auto& capsule = static_cast<const host::CapsuleCollider&>(*rec.collider);
        key.size = {capsule.radius, capsule.height, 0};
        key.center = capsule.center;
        break;
      }
      case 3: {
        const auto& sphere = static_cast<const host::SphereCollider&>(*rec.collider);
        key.size = {sphere.radius, 0, 0};
        key.center = sphere.center;
        break;
      }
      case 4:
        key.mesh = static_cast<const host::MeshCollider&>(*rec.collider).mesh.path();
        break;
      default:
        break;
    }
    return key;
  }

  // A new shape for the key, centred on the collider's centre (the compound or the own object's
  // transform places the centre). nullptr when it cannot be made.
  std::unique_ptr<btCollisionShape> makeShape(ColliderRec& rec, const ShapeKey& key) {
    const glm::vec3 s = glm::max(glm::abs(key.scale), glm::vec3(1e-4f));
    switch (key.kind) {
      case 1:
        return std::make_unique<btBoxShape>(
            bt(glm::max(glm::abs(key.size) * s * 0.5f, glm::vec3(1e-3f))));
      case 2: {
        const float radius = std::max(1e-3f, std::abs(key.size.x) * std::max(s.x, s.z));
        const float height = std::abs(key.size.y) * s.y;
        // The capsule's straight part; a height below the two half-spheres is a sphere.
        return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
      }
      case 3:
        return std::make_unique<btSphereShape>(
            std::max(1e-3f, std::abs(key.size.x) * std::max({s.x, s.y, s.z})));
      case 4: {
        if (key.mesh.empty()) return nullptr;
        TriangleMesh mesh;
        std::string error;
        if (!loadObjMesh(engine.assetSearch().find(key.mesh), mesh, error)) {
          host::log::warning("mesh collider on \"" + rec.object.name() + "\": " + error);
          return nullptr;
        }
        rec.triangles = std::make_unique<btTriangleMesh>();
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
          rec.triangles->addTriangle(bt(mesh.vertices[mesh.indices[i]] * key.scale),
                                     bt(mesh.vertices[mesh.indices[i + 1]] * key.scale),
                                     bt(mesh.vertices[mesh.indices[i + 2]] * key.scale));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(rec.triangles.get(), true);
        // Without this, bodies sliding or resting across two triangles catch on the shared edge.
        rec.edges = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(shape.get(), rec.edges.get());
        return shape;
      }
      default:
        return nullptr;
    }
  }

  // World pose of the collider's centre.
  void colliderPose(const ColliderRec& rec, glm::vec3& position, glm::quat& rotation) const {
    const ObjectTable& objects = engine.objects();
    rotation = objects.worldRotation(rec.object.index());
    position = glm::vec3(objects.worldMatrix(rec.object.index()) * glm::vec4(rec.key.center, 1.0f));
  }

  // Bullet lets resting bodies sleep and does not wake them when what they rest on moves or
  // goes; a change to the static world wakes every body instead (cheap: a flag each).
  void wakeAll() {
    for (auto& rec : bodies)
      if (rec && rec->body && rec->inWorld) rec->body->activate(true);
  }

  // --- Before the step ------------------------------------------------------------------

  void syncColliders() {
    rayTreeStale = true;
    // Waking is the same whether asked once or for every collider that changed: it is done once,
    // after the pass, instead of a walk over every body for each pooled object in a volley.
    bool wake = false;
    const ObjectTable& objects = engine.objects();
    for (std::uint32_t slot = 1; slot < colliders.size(); ++slot) {
      ColliderRec* rec = colliders[slot].get();
      if (!rec) continue;
      host::Collider& c = *rec->collider;
      const bool wanted = objects.inPlay(c);
      const bool triggerChanged =
          rec->own && ((rec->own->getCollisionFlags() &
                        btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0) != c.isTrigger;
      // Out of play and already out of every body and the world (a pooled object waiting): the
      // rest finds nothing to do, and a pool of a thousand waits through every step.
      if (!wanted && !rec->active && !rec->failed && rec->body == 0 && !triggerChanged &&
          !(rec->own && rec->own->getBroadphaseHandle()))
        continue;
      const bool mesh = rec->kind == 4;
      // Triggers and meshes never join a body's compound: they keep an object of their own.
      const std::uint32_t owner = wanted && !c.isTrigger && !mesh ? ownerBody(rec->object) : 0;
      const ShapeKey key = wanted ? shapeKey(*rec) : rec->key;
      const bool ownWanted = wanted && owner == 0;
      const bool changed = key != rec->key || owner != rec->body ||
                           wanted != (rec->active || rec->failed) || triggerChanged;
      if (changed) {
        rayTreeRebuild = true;
        wake = true;
        if (BodyRec* old = body(rec->body)) old->shapeDirty = true;
        if (BodyRec* now = body(owner)) now->shapeDirty = true;
        if (rec->own && rec->own->getBroadphaseHandle())
          world.removeCollisionObject(rec->own.get());
        // An object that comes back (a pooled one) keeps its shape when nothing it depends on
        // changed; making it anew cost an allocation every time.
        const bool sameShape = key == rec->key && rec->shape;
        rec->key = key;
        moveToBody(slot, *rec, owner);
        rec->active = wanted;
        rec->failed = false;
        if (wanted && !sameShape) {
          rec->shape = makeShape(*rec, key);
          if (!rec->shape) {
            rec->active = false;
            rec->failed = true;
          }
        }
        if (ownWanted && rec->active) {
          if (!rec->own) {
            rec->own = std::make_unique<btCollisionObject>();
            rec->own->setUserIndex(static_cast<int>(slot));
            rec->own->setUserIndex2(kOwnerCollider);
          }
          rec->own->setCollisionShape(rec->shape.get());
          int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
          // A trigger that moves with its object is kinematic, so that static ones still see it.
          flags |= c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     btCollisionObject::CF_KINEMATIC_OBJECT
                               : btCollisionObject::CF_STATIC_OBJECT;
          rec->own->setCollisionFlags(flags);
          rec->own->setFriction(c.material.dynamicFriction);
          rec->own->setRestitution(c.material.bounciness);
          colliderPose(*rec, rec->lastPosition, rec->lastRotation);
          rec->own->setWorldTransform(bt(rec->lastPosition, rec->lastRotation));
          if (c.isTrigger) rec->own->setActivationState(DISABLE_DEACTIVATION);
          world.addCollisionObject(rec->own.get());
        }
        continue;
      }
      if (rec->own && rec->own->getBroadphaseHandle()) {
        glm::vec3 position;
        glm::quat rotation;
        colliderPose(*rec, position, rotation);
        if (position != rec->lastPosition || rotation != rec->lastRotation) {
          rec->lastPosition = position;
          rec->lastRotation = rotation;
          rec->own->setWorldTransform(bt(position, rotation));
          world.updateSingleAabb(rec->own.get());
          if (!c.isTrigger) wake = true;
        }
      }
    }
    if (wake) wakeAll();
  }

  void moveToBody(std::uint32_t slot, ColliderRec& rec, std::uint32_t owner) {
    if (owner == rec.body) return;
    if (BodyRec* old = body(rec.body)) std::erase(old->members, slot);
    rec.body = owner;
    if (BodyRec* now = body(owner))
      now->members.insert(std::lower_bound(now->members.begin(), now->members.end(), slot), slot);
  }

  void rebuildShape(std::uint32_t slot, BodyRec& rec) {
    rayTreeRebuild = true;
    rec.shapeDirty = false;
    // Emptied and filled again rather than made anew: a pooled object that comes back into
    // play rebuilds its body's shape, and a new compound was an allocation each time. A body in
    // the world is taken out and put back below, so no pair keeps the old children.
    while (rec.compound->getNumChildShapes() > 0)
      rec.compound->removeChildShapeByIndex(rec.compound->getNumChildShapes() - 1);
    rec.children.clear();
    const ObjectTable& objects = engine.objects();
    const glm::vec3 bodyPosition = objects.worldPosition(rec.object.index());
    const glm::quat bodyRotation = objects.worldRotation(rec.object.index());
    const glm::quat inverse = glm::inverse(bodyRotation);
    for (const std::uint32_t c : rec.members) {
      ColliderRec* collider = colliders[c].get();
      if (!collider->active || !collider->shape) continue;
      glm::vec3 position;
      glm::quat rotation;
      colliderPose(*collider, position, rotation);
      rec.compound->addChildShape(bt(inverse * (position - bodyPosition), inverse * rotation),
                                  collider->shape.get());
      rec.children.push_back(c);
    }
    rec.compound->recalculateLocalAabb();  // adding only ever grows the bounds
    if (rec.body) {
      // The common body — one collider, centred on the body — uses the collider's own shape:
      // box against box then gets Bullet's own box algorithm, which holds stacks steadier
      // than a compound around each box does.
      btCollisionShape* shape = &rec.empty;
      if (rec.children.size() == 1) {
        const btTransform& local = rec.compound->getChildTransform(0);
        const bool centred = local.getOrigin().length2() < 1e-12f &&
                             std::abs(std::abs(local.getRotation().w()) - 1.0f) < 1e-6f;
        shape = centred ? rec.compound->getChildShape(0) : rec.compound.get();
      } else if (!rec.children.empty()) {
        shape = rec.compound.get();
      }
      const bool wasInWorld = rec.inWorld;
      if (wasInWorld) world.removeRigidBody(rec.body.get());
      rec.body->setCollisionShape(shape);
      rec.mass = -1;  // inertia follows the new shape
      if (wasInWorld) world.addRigidBody(rec.body.get());
    }
    // Fast small bodies (bullets) sweep their motion instead of jumping through thin walls.
    if (rec.body && !rec.children.empty()) {
      btVector3 low, high;
      rec.compound->getAabb(btTransform::getIdentity(), low, high);
      const float smallest = std::min({high.x() - low.x(), high.y() - low.y(), high.z() - low.z()});
      rec.body->setCcdMotionThreshold(std::max(0.01f, smallest * 0.5f));
      rec.body->setCcdSweptSphereRadius(std::max(0.005f, smallest * 0.4f));
    }
  }

  void applySettings(BodyRec& rec, float step) {
    host::Rigidbody& rb = *rec.rigidbody;
    btRigidBody& body = *rec.body;
    const float mass = std::max(rb.mass, 1e-6f);
    if (mass != rec.mass || rb.isKinematic != rec.isKinematic) {
      btVector3 inertia(0, 0, 0);
      if (!rb.isKinematic && !rec.children.empty())
        body.getCollisionShape()->calculateLocalInertia(mass, inertia);
      body.setMassProps(rb.isKinematic ? 0.0f : mass, inertia);
      body.updateInertiaTensor();
      int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
      if (rb.isKinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setActivationState(DISABLE_DEACTIVATION);
      } else {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        body.forceActivationState(ACTIVE_TAG);
      }
      body.setCollisionFlags(flags);
      rec.mass = mass;
      rec.isKinematic = rb.isKinematic;
      if (rec.inWorld) {
        // A body that changes between kinematic and dynamic needs its broadphase filter renewed.
        world.removeRigidBody(&body);
        world.addRigidBody(&body);
        rayTreeRebuild = true;
      }
      rec.constraints = -1;
    }
    if (rb.useGravity != rec.useGravity || rec.step < 0) {
      body.setGravity(rb.useGravity ? world.getGravity() : btVector3(0, 0, 0));
      if (rb.useGravity)
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rec.useGravity = rb.useGravity;
      body.activate(true);
    }
    if (rb.drag != rec.drag || rb.angularDrag != rec.angularDrag || step != rec.step) {
      // Drag takes the share drag × step off the speed each step, as 1 / (1 + drag × step);
      // Bullet's damping d works as (1 − d)^step.
      auto damping = [step](float drag) {
        if (drag <= 0 || step <= 0) return 0.0f;
        const double keep = std::pow(1.0 / (1.0 + drag * step), 1.0 / step);
        return static_cast<float>(std::clamp(1.0 - keep, 0.0, 1.0));
      };
      body.setDamping(damping(rb.drag), damping(rb.angularDrag));
      rec.drag = rb.drag;
      rec.angularDrag = rb.angularDrag;
      rec.step = step;
    }
    int constraints = rb.constraints;
    if (rb.freezePosition) constraints |= host::kFreezePosition;
    if (rb.freezeRotation) constraints |= host::kFreezeRotation;
    if (constraints != rec.constraints) {
      auto axis = [&](int bit) { return (constraints & bit) ? 0.0f : 1.0f; };
      body.setLinearFactor(btVector3(axis(host::kFreezePositionX), axis(host::kFreezePositionY),
                                     axis(host::kFreezePositionZ)));
      body.setAngularFactor(btVector3(axis(host::kFreezeRotationX), axis(host::kFreezeRotationY),
                                      axis(host::kFreezeRotationZ)));
      rec.constraints = constraints;
    }
    // Bullet's factors hold back forces and contacts but not a velocity set outright (a
    // controller does that every step): a frozen axis does not move however it was pushed.
    if (constraints != host::kFreezeNone) {
      body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
      body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    }
  }

  // The Bullet body exists from the component's creation on, so that a velocity set before
  // the first step is kept; it joins the world in the next step.
  void makeBody(std::uint32_t slot, BodyRec& rec) {
    const ObjectTable& objects = engine.objects();
    rec.compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &rec.empty);
    rec.body = std::make_unique<btRigidBody>(info);
    rec.body->setUserIndex(static_cast<int>(slot));
    rec.body->setUserIndex2(kOwnerBody);
    rec.lastPosition = objects.worldPosition(rec.object.index());
    rec.lastRotation = objects.worldRotation(rec.object.index());
    rec.body->setWorldTransform(bt(rec.lastPosition, rec.lastRotation));
    rec.previous = rec.current = {rec.lastPosition, rec.lastRotation};
  }

  void syncBodies(float step) {
    rayTreeStale = true;
    const ObjectTable& objects = engine.objects();
    for (std::uint32_t slot = 1; slot < bodies.size(); ++slot) {
      BodyRec* rec = bodies[slot].get();
      if (!rec) continue;
      host::Rigidbody& rb = *rec->rigidbody;
      const bool wanted = objects.inPlay(rb);
      // The compound may still name shapes of colliders that changed: rebuild before Bullet
      // looks at it again. A body that leaves goes first, so that the rebuild does not take it
      // out and put it back once more.
      if (!wanted && rec->inWorld) {
        world.removeRigidBody(rec->body.get());
        rec->inWorld = false;
        rayTreeRebuild = true;
      }
      if (rec->shapeDirty) rebuildShape(slot, *rec);
      if (!wanted) continue;
      // Settings first, so that a body joining the world joins with its mass, kinematic flag
      // and broadphase filter right and is not taken out and put back at once.
      applySettings(*rec, step);
      if (!rec->inWorld) {
        world.addRigidBody(rec->body.get());
        rec->inWorld = true;
        rayTreeRebuild = true;
      }

      // An object moved by game code (or a kinematic body's transform) takes the body along.
      const glm::vec3 position = objects.worldPosition(rec->object.index());
      const glm::quat rotation = objects.worldRotation(rec->object.index());
      if (position != rec->lastPosition || rotation != rec->lastRotation) {
        const btTransform pose = bt(position, rotation);
        rec->body->setWorldTransform(pose);
        rec->body->setInterpolationWorldTransform(pose);
        if (!rb.isKinematic) rec->previous = rec->current = {position, rotation};
        rec->lastPosition = position;
        rec->lastRotation = rotation;
        rec->body->activate(true);
        world.updateSingleAabb(rec->body.get());
      }
      if (host::PhysicsAccess::pendingForce(rb) != glm::vec3(0.0f)) {
        if (!rb.isKinematic) {
          rec->body->applyCentralForce(bt(host::PhysicsAccess::pendingForce(rb)));
          rec->body->activate(true);
        }
        host::PhysicsAccess::pendingForce(rb) = glm::vec3(0.0f);
      }
    }
  }

  // Friction and bounce of every current contact point from the two colliders' materials as
  // they are now: the movement controller swaps its material while standing on the ground.
  void refreshMaterials() {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      for (int p = 0; p < manifold->getNumContacts(); ++p) {
        btManifoldPoint& point = manifold->getContactPoint(p);
        combinePoint(point, manifold->getBody0(), point.m_index0, manifold->getBody1(),
                     point.m_index1);
      }
    }
  }

  void combinePoint(btManifoldPoint& point, const btCollisionObject* a, int indexA,
                    const btCollisionObject* b, int indexB) {
    const ColliderRec* ca = collider(colliderOf(a, indexA));
    const ColliderRec* cb = collider(colliderOf(b, indexB));
    if (!ca || !cb) return;
    const host::PhysicsMaterial& ma = ca->collider->material;
    const host::PhysicsMaterial& mb = cb->collider->material;
    point.m_combinedFriction =
        host::combine(ma.dynamicFriction, mb.dynamicFriction,
                      host::combineMode(ma.frictionCombine, mb.frictionCombine));
    point.m_combinedRestitution = host::combine(
        ma.bounciness, mb.bounciness, host::combineMode(ma.bounceCombine, mb.bounceCombine));
  }

  // --- After the step -------------------------------------------------------------------

  void writeBack() {
    ObjectTable& objects = engine.objects();
    for (std::uint32_t slot = 1; slot < bodies.size(); ++slot) {
      BodyRec* rec = bodies[slot].get();
      if (!rec || !rec->inWorld || rec->rigidbody->isKinematic) continue;
      const btTransform& pose = rec->body->getWorldTransform();
      const glm::vec3 position = gl(pose.getOrigin());
      const glm::quat rotation = glm::normalize(gl(pose.getRotation()));
      objects.setWorldPosition(rec->object.index(), position);
      objects.setWorldRotation(rec->object.index(), rotation);
      // Read back what the table now holds, so that rounding through a parent is no teleport.
      rec->lastPosition = objects.worldPosition(rec->object.index());
      rec->lastRotation = objects.worldRotation(rec->object.index());
      rec->previous = rec->current;
      rec->current = {position, rotation};
    }
  }

  void collectContacts() {
    raw.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      const int n = manifold->getNumContacts();
      if (n == 0) continue;
      const btCollisionObject* a = manifold->getBody0();
      const btCollisionObject* b = manifold->getBody1();
      const bool trigger = (a->getCollisionFlags() | b->getCollisionFlags()) &
                           btCollisionObject::CF_NO_CONTACT_RESPONSE;
      const float limit = trigger ? kOverlapDistance : kTouchDistance;
      for (int p = 0; p < n; ++p) {
        const btManifoldPoint& point = manifold->getContactPoint(p);
        if (point.getDistance() > limit) continue;
        std::uint32_t ca = colliderOf(a, point.m_index0), cb = colliderOf(b, point.m_index1);
        if (ca == 0 || cb == 0 || ca == cb) continue;
        glm::vec3 normal = gl(point.m_normalWorldOnB);  // from B toward A
        if (ca > cb) {
          std::swap(ca, cb);
          normal = -normal;
        }
        const host::ContactPoint seen{gl(point.getPositionWorldOnB()), normal, point.getDistance()};
        raw.push_back({ca, cb, static_cast<std::uint32_t>(raw.size()), trigger, seen});
      }
    }
    // One manifold may hold several compound children's points, and one pair of colliders may
    // appear in one manifold only: group the points per pair. (std::stable_sort would allocate
    // a buffer every step; the order field keeps it stable instead.)
    std::sort(raw.begin(), raw.end(), [](const RawPoint& x, const RawPoint& y) {
      return std::tie(x.a, x.b, x.order) < std::tie(y.a, y.b, y.order);
    });
    touchingNow.clear();
    reports.clear();
    points.clear();
    for (std::size_t i = 0; i < raw.size();) {
      std::size_t j = i;
      const std::size_t first = points.size();
      while (j < raw.size() && raw[j].a == raw[i].a && raw[j].b == raw[i].b)
        points.push_back(raw[j++].point);
      const auto key = std::make_pair(raw[i].a, raw[i].b);
      touchingNow.push_back(key);  // in order: `raw` is sorted by pair
      const bool before = std::binary_search(touching.begin(), touching.end(), key);
      // Triggers report an entry only, once per entry.
      if (!raw[i].trigger) {
        reports.push_back(
            {key.first, key.second, first, j - i, before ? Report::Stay : Report::Enter});
      } else if (!before) {
        reports.push_back({key.first, key.second, first, j - i, Report::Trigger});
      }
      i = j;
    }
    touching.swap(touchingNow);
  }

  host::Object receiver(const ColliderRec& rec) {
    if (const BodyRec* b = body(rec.body)) return b->object;
    return rec.object;
  }

  host::Ref<host::Rigidbody> bodyRef(const ColliderRec& rec) {
    const BodyRec* b = body(rec.body);
    return b ? host::Ref<host::Rigidbody>(b->rigidbody) : host::Ref<host::Rigidbody>();
  }

  glm::vec3 velocityOf(const ColliderRec& rec) {
    const BodyRec* b = body(rec.body);
    return b && b->body ? gl(b->body->getLinearVelocity()) : glm::vec3(0.0f);
  }

  void deliver(const Report& report, bool sideA, std::span<const host::ContactPoint> seenFromA) {
    const std::uint32_t selfSlot = sideA ? report.colliderA : report.colliderB;
    const std::uint32_t otherSlot = sideA ? report.colliderB : report.colliderA;
    ColliderRec* self = collider(selfSlot);
    ColliderRec* other = collider(otherSlot);
    // A side removed by an earlier handler of this step gets nothing, and tells nothing.
    if (!self || !other || !self->collider->alive() || !other->collider->alive()) return;
    const host::Object target = receiver(*self);
    const ObjectData* data = engine.objects().find(target);
    if (!data) return;
    std::span<const host::ContactPoint> seen = seenFromA;
    if (!sideA) {
      flipped.assign(seenFromA.begin(), seenFromA.end());
      for (host::ContactPoint& p : flipped) p.normal = -p.normal;
      seen = flipped;
    }
    host::Contact contact;
    contact.other = receiver(*other);
    contact.otherCollider = host::Ref<host::Collider>(other->collider);
    contact.otherBody = bodyRef(*other);
    contact.thisCollider = host::Ref<host::Collider>(self->collider);
    contact.points = seen;
    contact.relativeVelocity = velocityOf(*other) - velocityOf(*self);
    host::Collider* otherCollider = other->collider;
    // Handlers may remove either side (the records go with them) or add components: walk a
    // copy of the list and use only what was taken above.
    receivers.assign(data->components.begin(), data->components.end());
    for (host::Component* c : receivers) {
      if (!engine.takesHooks(*c)) continue;
      const std::uint32_t hooks = host::ComponentAccess::kind(*c)->hooks;
      switch (report.kind) {
        case Report::Enter:
          if (hooks & host::kHookContact)
            engine.contain(*c, "onContact", [&] { c->onContact(contact); });
          break;
        case Report::Stay:
          if (hooks & host::kHookContactStay)
            engine.contain(*c, "onContactStay", [&] { c->onContactStay(contact); });
          break;
        case Report::Trigger:
          if ((hooks & host::kHookTriggerEnter) && otherCollider->alive())
            engine.contain(*c, "onTriggerEnter", [&] { c->onTriggerEnter(*otherCollider); });
          break;
      }
    }
  }

  // A slot that is reused must not inherit its old pairs: the newcomer's contacts start afresh.
  void forgetPairs(std::uint32_t slot) {
    std::erase_if(touching, [slot](const Pair& p) { return p.first == slot || p.second == slot; });
  }

  // The ignored pairs name objects by slot: one freed while still named would match whatever
  // is made next in its slot, and that newcomer would pass through its partners. A freed object
  // leaves every pair it is in first.
  void forgetIgnores(const btCollisionObject& object) { ignored.forget(ignoreId(object)); }

  void removeCollider(std::uint32_t slot) {
    rayTreeRebuild = true;
    forgetPairs(slot);
    ColliderRec* rec = colliders[slot].get();
    const std::uint32_t bodySlot = rec->active ? rec->body : 0;
    moveToBody(slot, *rec, 0);
    if (rec->own && rec->own->getBroadphaseHandle()) world.removeCollisionObject(rec->own.get());
    if (rec->own) {
      emptyManifoldsOf(rec->own.get());
      forgetIgnores(*rec->own);
    }
    host::PhysicsAccess::slot(*rec->collider) = 0;
    colliders[slot].reset();
    freeColliders.push_back(slot);
    // The body's compound still points at the shape that just went: rebuild it at once.
    if (BodyRec* b = body(bodySlot); b && b->body) rebuildShape(bodySlot, *b);
    wakeAll();
  }

  // A fast body's predictive contacts stay with the dispatcher until the next step begins, and
  // they name the objects they were made for even after those have left the world. Emptying the
  // ones of an object about to be freed keeps refreshMaterials() from reading it.
  void emptyManifoldsOf(const btCollisionObject* object) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      if (manifold->getBody0() == object || manifold->getBody1() == object)
        manifold->clearManifold();
    }
  }

  void removeBody(std::uint32_t slot) {
    rayTreeRebuild = true;
    BodyRec* rec = bodies[slot].get();
    if (rec->inWorld) world.removeRigidBody(rec->body.get());
    emptyManifoldsOf(rec->body.get());
    forgetIgnores(*rec->body);
    host::PhysicsAccess::slot(*rec->rigidbody) = 0;
    // Its colliders find their new place (static, or another body) in the next step.
    for (auto& c : colliders)
      if (c && c->body == slot) {
        c->body = 0;
        c->active = false;
      }
    bodies[slot].reset();
    freeBodies.push_back(slot);
    wakeAll();
  }
};

namespace {

bool onContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* a, int partA,
                    int indexA, const btCollisionObjectWrapper* b, int partB, int indexB) {
  if (b->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(point, b, a, partB, indexB);
  else if (a->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(point, a, b, partA, indexA);
  // Bullet's callback carries no world of its own: the running engine's is the one stepping.
  if (PhysicsWorld* world = runningService<PhysicsWorld>())
    if (PhysicsWorld::Impl* impl = world->impl())
      impl->combinePoint(point, a->getCollisionObject(), indexA, b->getCollisionObject(), indexB);
  return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), impl_(std::make_unique<Impl>(engine)) {
  gContactAddedCallback = onContactAdded;
}

PhysicsWorld::~PhysicsWorld() {
  for (std::uint32_t slot = 1; slot < impl_->colliders.size(); ++slot)
    if (impl_->colliders[slot]) impl_->removeCollider(slot);
  for (std::uint32_t slot = 1; slot < impl_->bodies.size(); ++slot)
    if (impl_->bodies[slot]) impl_->removeBody(slot);
  gContactAddedCallback = nullptr;
}

void PhysicsWorld::addBody(host::Rigidbody& body) {
  if (host::PhysicsAccess::slot(body)) return;
  const std::uint32_t slot = Impl::take(impl_->bodies, impl_->freeBodies);
  Impl::BodyRec& rec = *impl_->bodies[slot];
  rec.rigidbody = &body;
  rec.object = body.object();
  host::PhysicsAccess::slot(body) = slot;  // colliders find their body in the next step
  impl_->makeBody(slot, rec);
}

void PhysicsWorld::addCollider(host::Collider& collider) {
  if (host::PhysicsAccess::slot(collider)) return;
  const std::uint32_t slot = Impl::take(impl_->colliders, impl_->freeColliders);
  Impl::ColliderRec& rec = *impl_->colliders[slot];
  rec.collider = &collider;
  rec.object = collider.object();
  rec.kind = Impl::shapeKind(collider);
  host::PhysicsAccess::slot(collider) = slot;
  impl_->collidersAdded = true;
}

void PhysicsWorld::stepWorld(float step) {
  impl_->syncColliders();
  impl_->collidersAdded = false;
  impl_->syncBodies(step);
  impl_->refreshMaterials();
  impl_->world.stepSimulation(step, 0, step);
  impl_->rayTreeStepped = true;  // the bodies moved
  impl_->writeBack();
  impl_->collectContacts();
}

void PhysicsWorld::reportContacts() {
  // Delivered from a copy: handlers may remove objects, whose colliders then leave the world.
  impl_->delivering.assign(impl_->reports.begin(), impl_->reports.end());
  impl_->deliveringPoints.assign(impl_->points.begin(), impl_->points.end());
  for (const Impl::Report& report : impl_->delivering) {
    const std::span<const host::ContactPoint> seen(
        impl_->deliveringPoints.data() + report.firstPoint, report.pointCount);
    impl_->deliver(report, true, seen);
    impl_->deliver(report, false, seen);
  }
}

void PhysicsWorld::objectRemoved(host::Object object) {
  for (std::uint32_t slot = 1; slot < impl_->colliders.size(); ++slot)
    if (impl_->colliders[slot] && impl_->colliders[slot]->object == object)
      impl_->removeCollider(slot);
  for (std::uint32_t slot = 1; slot < impl_->bodies.size(); ++slot)
    if (impl_->bodies[slot] && impl_->bodies[slot]->object == object) impl_->removeBody(slot);
}

void PhysicsWorld::sceneLoaded() {
  impl_->world.setGravity(bt(engine_.sceneSettings().gravity));
  for (auto& rec : impl_->bodies)
    if (rec) rec->step = -1;  // gravity is applied again with the settings
}

bool PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                           host::RaycastHit& hit) {
  const float length = glm::length(direction);
  if (!(length > 1e-9f) || !(maxDistance > 0)) return false;
  if (impl_->collidersAdded) {
    impl_->syncColliders();
    impl_->collidersAdded = false;
  }
  const glm::vec3 unit = direction / length;
  // Bullet wants an end point: cap an endless ray at a distance no level reaches.
  const float reach = std::min(maxDistance, 1e6f);
  struct Closest : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int childIndex = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return seenByRays(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorld) override {
      const btScalar fraction = ClosestRayResultCallback::addSingleResult(result, normalInWorld);
      childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
      return fraction;
    }
  };
  const btVector3 from = bt(origin), to = bt(origin + unit * reach);
  Closest callback(from, to);
  // The world's broadphase finds the shapes whose boxes the ray crosses; spheres, capsules and
  // boxes are then solved in closed form, meshes and compounds by Bullet.
  struct Caster : btBroadphaseRayCallback {
    Closest& closest;
    btVector3 from, unit;
    btScalar reach;
    btTransform fromPose, toPose;
    Caster(Closest& closest, const btVector3& from, const btVector3& to, const btVector3& unit,
           btScalar reach)
        : closest(closest), from(from), unit(unit), reach(reach) {
      fromPose.setIdentity();
      fromPose.setOrigin(from);
      toPose.setIdentity();
      toPose.setOrigin(to);
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = unit[i] == 0 ? BT_LARGE_FLOAT : 1 / unit[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = reach;
    }
    bool process(const btBroadphaseProxy* proxy) override {
      if (closest.m_closestHitFraction == 0) return false;
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!closest.needsCollision(object->getBroadphaseHandle())) return true;
      const btCollisionShape* shape = object->getCollisionShape();
      const btTransform& pose = object->getWorldTransform();
      if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        // A body's colliders: few, so each is tried in turn (the child is what was hit).
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        bool solved = true;
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
          solved &=
              cast(object, compound->getChildShape(i), pose * compound->getChildTransform(i), i);
        if (!solved)
          btCollisionWorld::rayTestSingle(fromPose, toPose, object, shape, pose, closest);
        return true;
      }
      if (!cast(object, shape, pose, -1))
        btCollisionWorld::rayTestSingle(fromPose, toPose, object, shape, pose, closest);
      return true;
    }
    // False when the shape is not one solved here.
    bool cast(const btCollisionObject* object, const btCollisionShape* shape,
              const btTransform& pose, int child) {
      return solve(object, rayShape(shape), pose, child);
    }
    bool solve(const btCollisionObject* object, const RayShape& shape, const btTransform& pose,
               int child) {
      if (shape.kind == RayShape::Other) return false;
      const btVector3 o = pose.invXform(from);
      const btVector3 d = pose.getBasis().transpose() * unit;
      btScalar t = 0;
      btVector3 n;
      bool hit = false;
      switch (shape.kind) {
        case RayShape::Sphere:
          hit = raySphere(o, d, shape.size.x(), reach, t, n);
          break;
        case RayShape::Capsule:
          hit = rayCapsule(o, d, shape.size.x(), shape.size.y(), reach, t, n);
          break;
        case RayShape::Box:
          hit = rayBox(o, d, shape.size, reach, t, n);
          break;
        case RayShape::Other:
          break;
      }
      const btScalar fraction = t / reach;
      if (hit && fraction < closest.m_closestHitFraction) {
        closest.m_closestHitFraction = fraction;
        closest.m_collisionObject = object;
        closest.m_hitNormalWorld = pose.getBasis() * n;
        closest.m_hitPointWorld = from + unit * t;
        closest.childIndex = child;
      }
      return true;
    }
  };
  Caster caster(callback, from, to, bt(unit), reach);
  impl_->castNearestFirst(
      from, caster.m_rayDirectionInverse, reach, [&](const Impl::RayLeaf& leaf) {
        // A shape solved here is tried straight from its leaf, the rest through the object.
        if (leaf.seen && !caster.solve(leaf.object, leaf.shape, leaf.pose, leaf.child))
          caster.process(leaf.object->getBroadphaseHandle());
        return callback.hasHit() ? callback.m_closestHitFraction * reach : reach;
      });
  if (!callback.hasHit()) return false;
  const btCollisionObject* object = callback.m_collisionObject;
  int child = callback.childIndex;
  if (object->getUserIndex2() == kOwnerBody) {
    // For a compound the shape info holds the child; for a mesh, the triangle.
  } else {
    child = -1;
  }
  Impl::ColliderRec* rec = impl_->collider(impl_->colliderOf(object, child));
  if (!rec) return false;
  hit.collider = host::Ref<host::Collider>(rec->collider);
  hit.object = rec->object;
  hit.body = impl_->bodyRef(*rec);
  hit.point = gl(callback.m_hitPointWorld);
  hit.normal = glm::normalize(gl(callback.m_hitNormalWorld));
  hit.distance = callback.m_closestHitFraction * reach;
  return true;
}

void PhysicsWorld::ignoreCollision(const host::Collider& a, const host::Collider& b, bool ignore) {
  Impl::ColliderRec* ra = impl_->collider(host::PhysicsAccess::slot(a));
  Impl::ColliderRec* rb = impl_->collider(host::PhysicsAccess::slot(b));
  if (!ra || !rb) return;
  // Bullet ignores whole collision objects: a collider's body, or its own object.
  auto objectOf = [&](Impl::ColliderRec& rec) -> btCollisionObject* {
    if (Impl::BodyRec* body = impl_->body(rec.body)) return body->body.get();
    if (rec.own) return rec.own.get();
    return nullptr;
  };
  // Colliders not stepped yet have no collision object: settle them first.
  if (!objectOf(*ra) || !objectOf(*rb)) {
    impl_->syncColliders();
    impl_->syncBodies(engine_.clock().physicsStep);
  }
  btCollisionObject* oa = objectOf(*ra);
  btCollisionObject* ob = objectOf(*rb);
  if (!oa || !ob || oa == ob) return;
  impl_->ignored.set(ignoreId(*oa), ignoreId(*ob), ignore);
  // A sleeping body resting on the other would otherwise stay where it is.
  oa->activate(true);
  ob->activate(true);
  if (ignore && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
    impl_->world.getBroadphase()->getOverlappingPairCache()->removeOverlappingPair(
        oa->getBroadphaseHandle(), ob->getBroadphaseHandle(), &impl_->dispatcher);
}

glm::vec3 PhysicsWorld::velocity(const host::Rigidbody& body) const {
  const Impl::BodyRec* rec = impl_->body(host::PhysicsAccess::slot(body));
  return rec && rec->body ? gl(rec->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setVelocity(host::Rigidbody& body, glm::vec3 velocity) {
  if (Impl::BodyRec* rec = impl_->body(host::PhysicsAccess::slot(body)); rec && rec->body) {
    rec->body->setLinearVelocity(bt(velocity));
    rec->body->activate(true);
  }
}

glm::vec3 PhysicsWorld::angularVelocity(const host::Rigidbody& body) const {
  const Impl::BodyRec* rec = impl_->body(host::PhysicsAccess::slot(body));
  return rec && rec->body ? gl(rec->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(host::Rigidbody& body, glm::vec3 velocity) {
  if (Impl::BodyRec* rec = impl_->body(host::PhysicsAccess::slot(body)); rec && rec->body) {
    rec->body->setAngularVelocity(bt(velocity));
    rec->body->activate(true);
  }
}

glm::vec3 PhysicsWorld::position(const host::Rigidbody& body) const {
  const Impl::BodyRec* rec = impl_->body(host::PhysicsAccess::slot(body));
  if (rec && rec->body && rec->inWorld) return gl(rec->body->getWorldTransform().getOrigin());
  return body.object().position();
}

host::Ref<host::Rigidbody> PhysicsWorld::attachedBody(const host::Collider& collider) const {
  const Impl::ColliderRec* rec = impl_->collider(host::PhysicsAccess::slot(collider));
  if (!rec) return {};
  const Impl::BodyRec* body = impl_->body(rec->active ? rec->body : impl_->ownerBody(rec->object));
  return body ? host::Ref<host::Rigidbody>(body->rigidbody) : host::Ref<host::Rigidbody>();
}

void PhysicsWorld::interpolatedPoses(float alpha,
                                     std::vector<std::pair<host::Object, PhysicsPose>>& out) const {
  out.clear();
  for (const auto& rec : impl_->bodies) {
    if (!rec || !rec->inWorld || !rec->rigidbody->interpolate || rec->rigidbody->isKinematic)
      continue;
    PhysicsPose pose;
    pose.position = glm::mix(rec->previous.position, rec->current.position, alpha);
    pose.rotation = glm::slerp(rec->previous.rotation, rec->current.rotation, alpha);
    out.emplace_back(rec->object, pose);
  }
}

std::size_t PhysicsWorld::bodyCount() const {
  return std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                       [](const auto& b) { return b != nullptr; });
}

std::size_t PhysicsWorld::colliderCount() const {
  return std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                       [](const auto& c) { return c != nullptr; });
}

}  // namespace engine
