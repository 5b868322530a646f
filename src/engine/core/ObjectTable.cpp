/*
 * Keeps scene objects in reusable slots and holds their parent links, cached active flags and
 * poses in step. Methods that take a handle resolve it by slot index and generation first; those
 * that take a bare index expect the caller to pass a valid one. The root list and the child lists
 * mirror each object's parent field, so setParent and release always change both sides. World
 * poses are not stored: they are worked out by climbing the parents on each call. Searches go the
 * other way, down from the roots. The free functions at the top convert between quaternions and
 * Euler angles in degrees.
 */
#include "engine/core/ObjectTable.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/Slots.h"
#include "host/Component.h"
#include "host/Errors.h"

namespace engine {

namespace {
void eraseValue(std::vector<std::uint32_t>& list, std::uint32_t value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
// The remainder keeps the sign of its input, so −90 stays −90 and becomes 270, while 450 becomes
// 90.
float wrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  // A tiny negative such as −1e-9 plus 360 rounds to exactly 360 in a float; this keeps the range
  // half-open.
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}
}  // namespace

// The order of this product is the one Turns takes apart. Change one without the other and angles
// no longer survive the round trip.
glm::quat quatFromEuler(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat pitch = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat yaw = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat roll = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(yaw * pitch * roll);
}

glm::quat quatFromYaw(float degrees) {
  // A turn of no angle is (1, +0, +0, +0) exactly, so multiplying by it as quatFromEuler does
  // keeps every bit of its result, signs of zero included.
  constexpr glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::quat yaw = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
  return glm::normalize(yaw * none * none);
}

namespace {
// For R = Ry(yaw) · Rx(pitch) · Rz(roll): R[2][1] (row 1, column 2) = −sin(pitch).
struct Turns {
  glm::mat3 m;
  // Clamped because rounding can push the matrix entry just past 1, where asin gives NaN. The
  // limit of 0.99999 below is a pitch of about 89.7 degrees.
  float sinPitch;
  bool upright;  // not looking straight up or down

  explicit Turns(glm::quat rotation)
      : m(glm::mat3_cast(glm::normalize(rotation))),
        sinPitch(std::clamp(-m[2][1], -1.0f, 1.0f)),
        upright(std::abs(sinPitch) < 0.99999f) {}
  // Looking straight up or down, yaw and roll turn about the same axis: it is all in yaw.
  float yaw() const {
    // Away from the poles both entries carry a factor cos(pitch), which cancels in atan2. Near the
    // poles that factor is almost 0, so yaw is read from the first column instead, which is (cos
    // yaw, 0, −sin yaw) when roll is 0.
    return upright ? std::atan2(m[2][0], m[2][2]) : std::atan2(-m[0][2], m[0][0]);
  }
};
}  // namespace

// Pitch comes from asin and so lies within 90 degrees of level: −30 is returned as 330, and an
// input pitch of 120 comes back as a different triple for the same rotation.
glm::vec3 eulerFromQuat(glm::quat rotation) {
  const Turns turns(rotation);
  const float pitch = std::asin(turns.sinPitch);
  const float roll = turns.upright ? std::atan2(turns.m[0][1], turns.m[1][1]) : 0.0f;
  return {wrapDegrees(glm::degrees(pitch)), wrapDegrees(glm::degrees(turns.yaw())),
          wrapDegrees(glm::degrees(roll))};
}

float yawFromQuat(glm::quat rotation) { return wrapDegrees(glm::degrees(Turns(rotation).yaw())); }

host::Object ObjectTable::create(std::string_view nameView, Realm realm) {
  std::string name(nameView);  // the view may point into a slot that the table is about to move
  const std::uint32_t index = takeSlot(slots_, freeSlots_);
  ObjectData& data = slots_[index];
  // Generation 0 marks an empty reference, so the first object in a fresh slot gets 1. It is read
  // before the reset below, which would lose it.
  const std::uint32_t generation = data.generation + 1;
  data = ObjectData{};
  data.generation = generation;
  data.alive = true;
  data.realm = realm;
  data.name = std::move(name);
  roots_.push_back(index);
  return handle(index);
}

// The pointer is good only until the next create, which may move the slots.
ObjectData* ObjectTable::find(host::Object object) {
  if (object.index() >= slots_.size()) return nullptr;
  ObjectData& data = slots_[object.index()];
  // Both tests are needed: release leaves the generation as it was, so until the slot is reused
  // only the alive flag turns an old handle away.
  if (!data.alive || data.generation != object.generation()) return nullptr;
  return &data;
}

const ObjectData* ObjectTable::find(host::Object object) const {
  return const_cast<ObjectTable*>(this)->find(object);
}

ObjectData& ObjectTable::get(host::Object object) {
  if (ObjectData* data = find(object)) return *data;
  throw host::MissingReference(object.generation() == 0 ? "empty object reference"
                                                        : "the object has been removed");
}

// An empty parent makes the object a root. Every check comes before the first change, so a throw
// leaves the hierarchy as it was.
void ObjectTable::setParent(host::Object object, host::Object parent, bool keepWorldPose) {
  ObjectData& data = get(object);
  const std::uint32_t index = object.index();
  std::uint32_t newParent = kNoSlot;
  if (parent.generation() != 0) {
    get(parent);
    newParent = parent.index();
    for (std::uint32_t p = newParent; p != kNoSlot; p = slots_[p].parent)
      if (p == index) throw std::invalid_argument("an object cannot become its own descendant");
  }
  if (newParent == data.parent) return;
  // The world pose has to be read while the old parent is still linked.
  const glm::vec3 worldPos = worldPosition(index);
  const glm::quat worldRot = worldRotation(index);
  if (data.parent == kNoSlot)
    eraseValue(roots_, index);
  else
    eraseValue(slots_[data.parent].children, index);
  data.parent = newParent;
  if (newParent == kNoSlot)
    roots_.push_back(index);
  else
    slots_[newParent].children.push_back(index);
  // Only position and rotation are carried over; the local scale stays, so the size in the world
  // can change with the new parent. Without keepWorldPose the local pose stays and the object
  // moves with its new parent.
  if (keepWorldPose) {
    setWorldPosition(index, worldPos);
    setWorldRotation(index, worldRot);
  }
  refreshActive(index);
}

void ObjectTable::setActive(host::Object object, bool active) {
  ObjectData& data = get(object);
  if (data.activeSelf == active) return;
  data.activeSelf = active;
  refreshActive(object.index());
}

// Reads the parent's cached flag, so it must run from the top down. activeSelf is left alone: a
// child switched off by its parent comes back when the parent does, unless it was off itself.
void ObjectTable::refreshActive(std::uint32_t index) {
  ObjectData& data = slots_[index];
  const bool parentActive = data.parent == kNoSlot || slots_[data.parent].activeInHierarchy;
  data.activeInHierarchy = parentActive && data.activeSelf;
  for (std::uint32_t child : data.children) refreshActive(child);
}

// Releasing a slot twice does nothing the second time, so its index cannot enter the free list
// twice.
void ObjectTable::release(std::uint32_t index) {
  ObjectData& data = slots_[index];
  if (!data.alive) return;
  if (data.parent == kNoSlot)
    eraseValue(roots_, index);
  else if (slots_[data.parent].alive)
    eraseValue(slots_[data.parent].children, index);
  // Surviving children become roots; otherwise they would hang from an index that an unrelated
  // object may take next.
  for (std::uint32_t child : data.children)
    if (slots_[child].alive && slots_[child].parent == index) {
      slots_[child].parent = kNoSlot;
      roots_.push_back(child);
    }
  const std::uint32_t generation = data.generation;
  data = ObjectData{};
  data.generation = generation;  // the next object in this slot gets generation + 1
  freeSlots_.push_back(index);
}

// Appends without clearing the output. Reading the result backwards visits children before their
// parents.
void ObjectTable::collectTree(std::uint32_t index, std::vector<std::uint32_t>& out) const {
  out.push_back(index);
  for (std::uint32_t child : slots_[index].children) collectTree(child, out);
}

glm::mat4 ObjectTable::worldMatrix(std::uint32_t index) const {
  const ObjectData& data = slots_[index];
  glm::mat4 local = glm::translate(glm::mat4(1.0f), data.localPosition) *
                    glm::mat4_cast(data.localRotation) *
                    glm::scale(glm::mat4(1.0f), data.localScale);
  return data.parent == kNoSlot ? local : worldMatrix(data.parent) * local;
}

// An object's own rotation and scale do not move its origin, so only the parent's matrix counts.
// With a parent at x = 10 scaled by 2, local x = 1 is world x = 12.
glm::vec3 ObjectTable::worldPosition(std::uint32_t index) const {
  const ObjectData& data = slots_[index];
  if (data.parent == kNoSlot) return data.localPosition;
  return glm::vec3(worldMatrix(data.parent) * glm::vec4(data.localPosition, 1.0f));
}

glm::quat ObjectTable::worldRotation(std::uint32_t index) const {
  const ObjectData& data = slots_[index];
  if (data.parent == kNoSlot) return data.localRotation;
  return glm::normalize(worldRotation(data.parent) * data.localRotation);
}

// Undoes worldPosition: under that same parent, world x = 12 is stored as local x = 1. The
// parent's matrix must be invertible, so no scale above the object may be zero.
void ObjectTable::setWorldPosition(std::uint32_t index, glm::vec3 position) {
  ObjectData& data = slots_[index];
  if (data.parent == kNoSlot) {
    data.localPosition = position;
    return;
  }
  const glm::mat4 parentInverse = glm::inverse(worldMatrix(data.parent));
  data.localPosition = glm::vec3(parentInverse * glm::vec4(position, 1.0f));
}

void ObjectTable::setWorldRotation(std::uint32_t index, glm::quat rotation) {
  ObjectData& data = slots_[index];
  if (data.parent == kNoSlot) {
    data.localRotation = glm::normalize(rotation);
    return;
  }
  // World rotation is parent times local, so the parent's inverse has to stand on the left.
  data.localRotation = glm::normalize(glm::inverse(worldRotation(data.parent)) * rotation);
}

bool ObjectTable::inPlay(host::Object object) const {
  const ObjectData* data = find(object);
  return data && data->inPlay();
}

bool ObjectTable::inPlay(const host::Component& component) const {
  return component.alive() && component.enabled() && inPlay(component.object());
}

// The match must not start another search on this table, since both would use the same stack.
template <class Match>
host::Object ObjectTable::findActive(const Match& match) const {
  // Game code looks objects up by name in its frames: reuse one stack instead of allocating.
  std::vector<std::uint32_t>& stack = searchStack_;
  // Filled in reverse because the stack is popped from the back: the first root, and later the
  // first child, is visited first.
  stack.assign(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    const std::uint32_t index = stack.back();
    stack.pop_back();
    const ObjectData& data = slots_[index];
    // Skips the whole subtree, as nothing below an inactive object is active.
    if (!data.inPlay()) continue;
    if (match(data)) return handle(index);
    stack.insert(stack.end(), data.children.rbegin(), data.children.rend());
  }
  return {};
}

host::Object ObjectTable::findActiveByName(std::string_view name) const {
  return findActive([name](const ObjectData& d) { return d.name == name; });
}

host::Object ObjectTable::findActiveByTag(std::string_view tag) const {
  return findActive([tag](const ObjectData& d) { return d.tag == tag; });
}

}  // namespace engine
