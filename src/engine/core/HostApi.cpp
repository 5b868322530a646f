// host/ as game code calls it: every function here is a thin forward to the running engine.
// Handles are checked here, once, so that a stale handle throws host::MissingReference at the
// call that used it.
#include <cmath>
#include <stdexcept>

#include "engine/core/ComponentTable.h"
#include "engine/core/Engine.h"
#include "engine/core/FiniteGuard.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/store/SettingsStore.h"
#include "host/Input.h"
#include "host/Log.h"
#include "host/Random.h"
#include "host/Registry.h"
#include "host/Scene.h"
#include "host/Store.h"
#include "host/Time.h"

namespace host {

using engine::Engine;

namespace {
// Serves two purposes: it reaches an object's data, and, called with the result dropped, it is the
// handle check in front of table calls that take a bare slot index.
engine::ObjectData& data(Object object) { return Engine::get().objects().get(object); }
engine::ObjectTable& table() { return Engine::get().objects(); }
}  // namespace

// --- Object --------------------------------------------------------------------------------

bool Object::alive() const {
  // Uses running(), which may be null, so asking about a handle while no engine runs answers
  // false.
  Engine* engine = Engine::running();
  return engine && engine->objects().find(*this) != nullptr;
}

const std::string& Object::name() const { return data(*this).name; }
void Object::setName(std::string_view name) { data(*this).name = std::string(name); }
const std::string& Object::tag() const { return data(*this).tag; }
void Object::setTag(std::string_view tag) { data(*this).tag = std::string(tag); }
bool Object::activeSelf() const { return data(*this).activeSelf; }
bool Object::activeInHierarchy() const { return data(*this).activeInHierarchy; }
void Object::setActive(bool active) { Engine::get().setActive(*this, active); }

Object Object::parent() const {
  // Parents and children are stored as slot numbers; table().handle turns one back into a handle.
  // kNoSlot marks a root, which gets an empty Object.
  const std::uint32_t parent = data(*this).parent;
  return parent == engine::kNoSlot ? Object{} : table().handle(parent);
}
void Object::setParent(Object parent, bool keepWorldPose) {
  Engine::get().setParent(*this, parent, keepWorldPose);
}
int Object::childCount() const { return static_cast<int>(data(*this).children.size()); }
Object Object::child(int index) const {
  const auto& children = data(*this).children;
  if (index < 0 || static_cast<std::size_t>(index) >= children.size())
    throw std::out_of_range("child " + std::to_string(index) + " of \"" + name() + "\"");
  return table().handle(children[static_cast<std::size_t>(index)]);
}
std::vector<Object> Object::children() const {
  // The handles are copied into a new vector, so the caller may reparent or remove children while
  // walking the result without disturbing the loop.
  std::vector<Object> out;
  for (std::uint32_t c : data(*this).children) out.push_back(table().handle(c));
  return out;
}
// Depth first: a child's name is tested before its subtree, and that subtree before the next
// sibling. With children A (holding a B) and then B, searching "B" gives the one inside A. The
// object itself is not tested, and inactive children match too.
Object Object::findChild(std::string_view name) const {
  for (std::uint32_t c : data(*this).children) {
    Object child = table().handle(c);
    if (table().slot(c).name == name) return child;
    if (Object deeper = child.findChild(name)) return deeper;
  }
  return {};
}

glm::vec3 Object::position() const {
  // index_ carries no generation, so the table could not tell a removed object from the slot's
  // present owner. The same bare call opens the other methods that pass index_ on.
  data(*this);
  return table().worldPosition(index_);
}
void Object::setPosition(glm::vec3 p) {
  data(*this);
  if (engine::acceptFinite(*this, "setPosition", p)) table().setWorldPosition(index_, p);
}
glm::quat Object::rotation() const {
  data(*this);
  return table().worldRotation(index_);
}
void Object::setRotation(glm::quat r) {
  data(*this);
  if (engine::acceptFinite(*this, "setRotation", r)) table().setWorldRotation(index_, r);
}
glm::vec3 Object::eulerAngles() const { return engine::eulerFromQuat(rotation()); }
void Object::setEulerAngles(glm::vec3 d) {
  data(*this);
  // The angles are tested before conversion so that a refusal names setEulerAngles and shows the
  // degrees the caller passed, not a quaternion under setRotation.
  if (engine::acceptFinite(*this, "setEulerAngles", d)) setRotation(engine::quatFromEuler(d));
}
glm::vec3 Object::localPosition() const { return data(*this).localPosition; }
void Object::setLocalPosition(glm::vec3 p) {
  engine::ObjectData& d = data(*this);
  if (engine::acceptFinite(*this, "setLocalPosition", p)) d.localPosition = p;
}
glm::quat Object::localRotation() const { return data(*this).localRotation; }
void Object::setLocalRotation(glm::quat r) {
  engine::ObjectData& d = data(*this);
  // rotate() in Self space feeds its product back through here, and rounding would slowly pull the
  // length away from 1. Normalising at each store keeps the value a pure rotation.
  if (engine::acceptFinite(*this, "setLocalRotation", r)) d.localRotation = glm::normalize(r);
}
glm::vec3 Object::localEulerAngles() const { return engine::eulerFromQuat(localRotation()); }
void Object::setLocalEulerAngles(glm::vec3 d) {
  data(*this);
  if (engine::acceptFinite(*this, "setLocalEulerAngles", d))
    setLocalRotation(engine::quatFromEuler(d));
}
glm::vec3 Object::localScale() const { return data(*this).localScale; }
void Object::setLocalScale(glm::vec3 s) {
  engine::ObjectData& d = data(*this);
  if (engine::acceptFinite(*this, "setLocalScale", s)) d.localScale = s;
}
glm::vec3 Object::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Object::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Object::up() const { return rotation() * glm::vec3(0, 1, 0); }

// Builds three perpendicular axes with forward toward the point and turns them into a world
// rotation. A NaN in the point passes the length tests, because comparisons with NaN are false,
// and is stopped in setRotation, so the log names that setter.
void Object::lookAt(glm::vec3 point, glm::vec3 worldUp) {
  const glm::vec3 direction = point - position();
  // Squared length, so this means closer than one millionth of a unit: there is no direction to
  // normalise and the rotation stays as it is.
  if (glm::dot(direction, direction) < 1e-12f) return;
  const glm::vec3 forward = glm::normalize(direction);
  // The operand order fixes the handedness. With worldUp (0,1,0) and forward (0,0,1) this gives
  // (1,0,0), and forward × right below gives (0,1,0) again, which is the identity rotation.
  glm::vec3 right = glm::cross(worldUp, forward);
  if (glm::dot(right, right) < 1e-12f) {
    // Looking straight along worldUp: any right at right angles will do; keep the current one.
    right = this->right() - forward * glm::dot(this->right(), forward);
    if (glm::dot(right, right) < 1e-12f) right = glm::vec3(1, 0, 0);
  }
  right = glm::normalize(right);
  const glm::vec3 up = glm::cross(forward, right);
  // The matrix columns are the images of local X, Y and Z, so their order must match what right(),
  // up() and forward() return.
  setRotation(glm::quat_cast(glm::mat3(right, up, forward)));
}

void Object::translate(glm::vec3 by, Space space) {
  // Self turns the offset by the world rotation but does not scale it: for an object turned 90
  // degrees about Y, (0,0,1) moves it one unit along world X, whatever its scale.
  setPosition(position() + (space == Space::Self ? rotation() * by : by));
}

void Object::rotate(glm::vec3 degrees, Space space) {
  const glm::quat delta = engine::quatFromEuler(degrees);
  // The side of the multiplication picks the axes. On the right, delta acts first, about the
  // object's own axes; on the left it acts after the present rotation, about the world's.
  if (space == Space::Self)
    setLocalRotation(localRotation() * delta);
  else
    setRotation(delta * rotation());
}

glm::vec3 Object::transformPoint(glm::vec3 local) const {
  data(*this);
  // w = 1 lets the matrix's translation apply, so position, rotation and scale all count.
  // transformDirection uses the rotation alone and keeps the vector's length.
  return glm::vec3(table().worldMatrix(index_) * glm::vec4(local, 1.0f));
}
glm::vec3 Object::inverseTransformPoint(glm::vec3 world) const {
  data(*this);
  return glm::vec3(glm::inverse(table().worldMatrix(index_)) * glm::vec4(world, 1.0f));
}
glm::vec3 Object::transformDirection(glm::vec3 local) const { return rotation() * local; }

// The span views the object's own list and owns nothing. Copy it before doing anything in a loop
// that adds or removes components on this object.
std::span<Component* const> Object::components() const { return data(*this).components; }

Component* Object::addComponentOfKind(const KindInfo& kind) {
  return &Engine::get().addComponent(*this, kind);
}

// --- Components, references, registry ------------------------------------------------------

const std::string& Component::kindName() const { return kind_->name; }

RoutineId Component::startRoutine(Routine routine) {
  Engine& engine = Engine::get();
  // The check comes before release(): for a removed component the Routine parameter still owns the
  // routine, and the caller gets id 0. After release() the scheduler holds it.
  if (!alive()) return 0;
  return engine.routines().start(routine.release(), *this, engine.routineClock());
}
void Component::stopRoutine(RoutineId id) { Engine::get().routines().stop(id); }
void Component::stopAllRoutines() { Engine::get().routines().stopOwnedBy(*this); }

namespace detail {
// Reports a missing component, or no running engine, as null and leaves the reaction to the
// caller; the Handler methods below turn it into MissingReference.
Component* resolveComponent(ComponentHandle handle) {
  Engine* engine = Engine::running();
  return engine ? engine->components().resolve(handle) : nullptr;
}
ComponentHandle handleOf(const Component& component) { return ComponentAccess::handle(component); }
void throwMissing(const char* what) {
  throw MissingReference(std::string("empty or removed ") + what);
}
}  // namespace detail

// Runs the method with the arguments saved in the handler. An unbound handler does nothing, but a
// bound one whose target is gone throws. A dynamic handler has to be given a value, so it is
// refused here.
void Handler::invoke() const {
  if (!method) return;
  Component* component = detail::resolveComponent(target);
  if (!component) detail::throwMissing("handler target");
  if (dynamic) throw std::invalid_argument(method->name + " is bound to an event's value");
  method->invoke(*component, args);
}

// Only a dynamic handler uses the event's value. The others drop it and run with their saved
// arguments through the overload above, which also covers the unbound case.
void Handler::invoke(const HandlerArg& value) const {
  if (!method || !dynamic) return invoke();
  Component* component = detail::resolveComponent(target);
  if (!component) detail::throwMissing("handler target");
  // Relies on a dynamic handler's method having at least one parameter; front() on an empty list
  // is undefined. Exactly one argument is passed on.
  const ValueKind wanted = method->params.front();
  HandlerArg arg = value;
  // Numbers convert in both directions: int 3 becomes 3.0f, and a float goes to the nearest int
  // with halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Bools and strings must match
  // exactly.
  if (wanted == ValueKind::Float && std::holds_alternative<int>(value))
    arg = static_cast<float>(std::get<int>(value));
  else if (wanted == ValueKind::Int && std::holds_alternative<float>(value))
    arg = static_cast<int>(std::lround(std::get<float>(value)));
  const bool fits = (wanted == ValueKind::Bool && std::holds_alternative<bool>(arg)) ||
                    (wanted == ValueKind::Int && std::holds_alternative<int>(arg)) ||
                    (wanted == ValueKind::Float && std::holds_alternative<float>(arg)) ||
                    (wanted == ValueKind::String && std::holds_alternative<std::string>(arg));
  if (!fits) throw std::invalid_argument(method->name + " cannot take this event's value");
  method->invoke(*component, {arg});
}

const std::string& Template::name() const {
  if (!prototype_.alive()) detail::throwMissing("template reference");
  return Engine::get().templates().nameOf(prototype_);
}

const char* registeredKindName(const KindInfo* kind) { return kind ? kind->name.c_str() : ""; }

// The pointer leads into the kind's own list, which addField may reallocate, so keep it only once
// the kind's fields are all declared. findHandler has the same limit.
const FieldDesc* KindInfo::findField(std::string_view field) const {
  for (const FieldDesc& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const HandlerDesc* KindInfo::findHandler(std::string_view handler) const {
  for (const HandlerDesc& h : handlers)
    if (h.name == handler) return &h;
  return nullptr;
}

Registry& registry() {
  // Built on the first call, so it is ready even when a static initialiser in another source file
  // registers a kind before main.
  static Registry instance;
  return instance;
}

const KindInfo* Registry::findKind(std::string_view name) const {
  for (const auto& kind : kinds_)
    if (kind->name == name) return kind.get();
  return nullptr;
}

// Takes ownership and returns a pointer that stays valid as more kinds are added, since the list
// holds unique_ptrs and growing it does not move the KindInfo itself. A repeated name throws and
// the new kind is destroyed.
const KindInfo* Registry::addKind(std::unique_ptr<KindInfo> kind) {
  if (findKind(kind->name))
    throw std::logic_error("two component kinds registered as \"" + kind->name + "\"");
  kinds_.push_back(std::move(kind));
  return kinds_.back().get();
}

void Registry::addState(StateDesc desc) {
  for (StateDesc& existing : states_)
    if (existing.name == desc.name) {
      // The same name with the same address is a repeated registration and is ignored; a different
      // address means two variables compete for one name.
      if (existing.address != desc.address)
        throw std::logic_error("two game-wide variables registered as \"" + desc.name + "\"");
      return;
    }
  states_.push_back(std::move(desc));
}

// --- Scenes ---------------------------------------------------------------------------------

namespace scene {

void load(std::string_view name) { Engine::get().requestScene(name); }
const std::string& currentName() { return Engine::get().sceneName(); }
Object find(std::string_view name) { return table().findActiveByName(name); }
Object findWithTag(std::string_view tag) { return table().findActiveByTag(tag); }

Object create(std::string_view name, Object parent) {
  Engine& engine = Engine::get();
  // Generation 0 skips the check, so an empty parent is passed on as it is, while a handle that
  // once named an object must still be live.
  if (parent.generation() != 0) engine.objects().get(parent);
  return engine.createObject(name, parent);
}

Object instantiate(const Template& original, glm::vec3 position, glm::quat rotation) {
  if (!original) detail::throwMissing("template reference");
  return Engine::get().instantiate(original.prototype(), {}, &position, &rotation);
}
Object instantiate(const Template& original, Object parent) {
  if (!original) detail::throwMissing("template reference");
  // The parent is checked unconditionally here, unlike in create(), which lets generation 0
  // through.
  data(parent);
  return Engine::get().instantiate(original.prototype(), parent, nullptr, nullptr);
}
Object instantiate(Object original, glm::vec3 position, glm::quat rotation) {
  data(original);
  return Engine::get().instantiate(original, {}, &position, &rotation);
}
Object instantiate(Object original, Object parent) {
  data(original);
  data(parent);
  return Engine::get().instantiate(original, parent, nullptr, nullptr);
}

// A template that cannot be loaded is logged, not thrown, and the caller gets an empty Template to
// test before use. Exceptions other than LoadError still pass through.
Template findTemplate(std::string_view name) {
  try {
    // Thrown inside the try so that a bad name is logged the same way as a failed load, and load()
    // is not called with it.
    if (!engine::validAssetName(name)) throw engine::LoadError("invalid template name");
    return Engine::get().templates().load(name);
  } catch (const engine::LoadError& e) {
    host::log::error(std::string("cannot load template \"") + std::string(name) +
                     "\": " + e.what());
    return {};
  }
}

// Goes through removeLater with no delay, not through removeNow, so both forms of remove() share
// one path.
void remove(Object object) { Engine::get().removeLater(object, 0.0); }
void remove(Object object, float delaySeconds) { Engine::get().removeLater(object, delaySeconds); }
void removeNow(Object object) { Engine::get().removeNow(object); }
void keepAcrossLoads(Object object) { Engine::get().keepAcrossLoads(object); }

}  // namespace scene

// --- Time, random numbers, store, input -----------------------------------------------------

namespace time {
float frameTime() {
  const auto& c = Engine::get().clock();
  // During a physics step this is the fixed step, so code that multiplies by frameTime() advances
  // by the right amount both there and in a normal frame.
  return c.inPhysics ? c.physicsStep : static_cast<float>(c.frameTime);
}
float realFrameTime() { return static_cast<float>(Engine::get().clock().realDelta); }
float timeScale() { return Engine::get().clock().timeScale; }
void setTimeScale(float scale) {
  // Zero, negative, NaN and infinite scales all become 0; NaN already fails the first comparison.
  Engine::get().clock().timeScale = scale > 0.0f && std::isfinite(scale) ? scale : 0.0f;
}
float physicsStep() { return Engine::get().clock().physicsStep; }
double gameTime() { return Engine::get().clock().gameTime; }
double realTime() { return Engine::get().clock().realTime; }
long frameCount() { return Engine::get().clock().frame; }
}  // namespace time

namespace random {
int range(int a, int b) { return Engine::get().random().range(a, b); }
float range(float a, float b) { return Engine::get().random().range(a, b); }
float value() { return Engine::get().random().range(0.0f, 1.0f); }
}  // namespace random

namespace store {
int readInt(std::string_view key, int d) { return Engine::get().store().readInt(key, d); }
float readFloat(std::string_view key, float d) { return Engine::get().store().readFloat(key, d); }
void writeInt(std::string_view key, int v) { Engine::get().store().writeInt(key, v); }
void writeFloat(std::string_view key, float v) { Engine::get().store().writeFloat(key, v); }
}  // namespace store

namespace input {
bool held(const Name& name) { return Engine::get().input().held(name.id()); }
bool pressed(const Name& name) { return Engine::get().input().pressed(name.id()); }
bool released(const Name& name) { return Engine::get().input().released(name.id()); }
float axis(const Name& name) { return Engine::get().input().axis(name.id()); }
bool keyHeld(Key key) { return Engine::get().input().keyHeld(key); }
bool keyPressed(Key key) { return Engine::get().input().keyPressed(key); }
Device lastDevice() { return Engine::get().input().lastDevice(); }
bool anyKeyPressed() { return Engine::get().input().anyKeyPressed(); }
bool anyKeyHeld() { return Engine::get().input().anyKeyHeld(); }
glm::vec2 mouseDelta() { return Engine::get().input().mouseDelta(); }
glm::vec2 pointerPosition() { return Engine::get().input().pointerPosition(); }
bool pointerHeld() { return Engine::get().input().pointerHeld(); }

int touchCount() { return static_cast<int>(Engine::get().input().touches().size()); }

Touch touch(int index) {
  const auto& touches = Engine::get().input().touches();
  // Valid indices run from 0 to touchCount() - 1, so with two touches index 2 throws "touch 2 of
  // 2".
  if (index < 0 || static_cast<std::size_t>(index) >= touches.size())
    throw std::out_of_range("touch " + std::to_string(index) + " of " +
                            std::to_string(touches.size()));
  const engine::Input::Touch& t = touches[index];
  return {t.id, t.position, t.delta, t.began, t.ended};
}
}  // namespace input

}  // namespace host

namespace host::detail {
void addField(KindInfo& kind, FieldDesc desc) {
  // findField returns the first match, so a second field of the same name could not be reached by
  // name; it is refused before the list changes.
  if (kind.findField(desc.name))
    throw std::logic_error(kind.name + " declares the field \"" + desc.name + "\" twice");
  kind.fields.push_back(std::move(desc));
}
void addHandler(KindInfo& kind, HandlerDesc desc) {
  // Handlers are compared only with handlers, so a field and a handler of one kind may share a
  // name.
  if (kind.findHandler(desc.name))
    throw std::logic_error(kind.name + " declares the handler \"" + desc.name + "\" twice");
  kind.handlers.push_back(std::move(desc));
}
}  // namespace host::detail
