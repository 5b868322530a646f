#include "engine/core/Engine.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "engine/core/FieldCodec.h"
#include "engine/core/FiniteGuard.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/store/SettingsStore.h"
#include "host/Log.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
}  // namespace

using host::ComponentAccess;

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      assetSearch_(options_.assets.empty() ? paths::defaultAssetsFolder() : options_.assets,
                   paths::defaultGeneratedFolder()),
      routines_(
          [this](host::Component& c, std::exception_ptr e) { reportFailure(c, "routine", e); }),
      random_(options_.seed) {
  if (gCurrent) throw std::logic_error("only one engine may exist at a time");
  options_.assets = assetSearch_.assetsFolder();
  if (options_.storeFile.empty()) options_.storeFile = SettingsStore::defaultPath();
  store_ = std::make_unique<SettingsStore>(options_.storeFile);
  input_ = std::make_unique<Input>();
  templates_ = std::make_unique<Templates>(*this);
  gCurrent = this;
}

Engine::~Engine() {
  routines_.clear();
  // Services hold engine-side state for components; they go first, while the objects exist.
  // A service is still handed out while its destructor runs, as it was while it ran.
  while (!ownedServices_.empty()) {
    Service* service = ownedServices_.back().get();
    services_.erase(std::remove(services_.begin(), services_.end(), service), services_.end());
    Service** held = std::find(slots_.begin(), slots_.end(), service);
    ownedServices_.pop_back();
    if (held != slots_.end()) *held = nullptr;
  }
  gCurrent = nullptr;
}

Engine* Engine::running() { return gCurrent; }

Engine& Engine::get() {
  if (!gCurrent) throw std::logic_error("no engine is running");
  return *gCurrent;
}

void Engine::addService(Service* service) { services_.push_back(service); }

void Engine::fillSlot(ServiceSlot slot, Service* service) {
  Service*& held = slots_[std::size_t(slot)];
  if (held) throw std::logic_error("the engine already has a service of this kind");
  held = service;
}

void Engine::adoptUntyped(std::unique_ptr<Service> service) {
  addService(service.get());
  ownedServices_.push_back(std::move(service));
}

void Engine::removeService(Service* service) {
  services_.erase(std::remove(services_.begin(), services_.end(), service), services_.end());
  for (Service*& held : slots_)
    if (held == service) held = nullptr;
}

RoutineClock Engine::routineClock() const {
  return {clock_.gameTime, clock_.realTime, clock_.frame, clock_.physicsSteps, clock_.inEndOfFrame};
}

void Engine::reportFailure(host::Component& component, const char* hook,
                           std::exception_ptr failure) {
  const host::Object object = component.object();
  const ObjectData* data = objects_.find(object);
  static const std::string removed = "(removed)";
  failures_.report(data ? data->name : removed, ComponentAccess::kind(component)->name, hook,
                   object.index(), failure, clock_.realTime);
}

// ---------------------------------------------------------------------------------------------
// The frame. Keep this function in the order of ARCHITECTURE.md "Time and the frame"; the
// frame-order test pins it.

void Engine::runFrame(double realDelta) {
  // 1. Clock.
  clock_.realDelta = std::clamp(realDelta, 0.0, kMaxRealDelta);
  clock_.frameScale = clock_.timeScale;
  clock_.frameTime = clock_.realDelta * clock_.frameScale;
  clock_.gameTime += clock_.frameTime;
  clock_.realTime += clock_.realDelta;
  ++clock_.frame;

  // 2. Input, then widget events.
  inputStep();
  // 3. First frames of everything created since the last frame.
  firstFrames();
  // 4. Physics, as many fixed steps as game time has moved on.
  physicsSteps();
  // 5. Frames.
  dispatch(HookList::Frame, "onFrame", [](host::Component& c) { c.onFrame(); });
  // 6. Routines waiting for game or real seconds, the next frame, a request or a child.
  routines_.resume(RoutinePhase::Main, routineClock());
  // 7. Agents, animators, listener, layout.
  for (Service* s : services_) s->lateFrame();
  // 8. Render.
  for (Service* s : services_) s->render();
  // 9. Routines waiting for the end of the frame.
  clock_.inEndOfFrame = true;
  routines_.resume(RoutinePhase::EndOfFrame, routineClock());
  clock_.inEndOfFrame = false;
  // 10. Removals that are due, then a requested scene load.
  removalsAndSceneLoad();
}

void Engine::inputStep() {
  input_->beginFrame();
  // Only what the feeder brings in from outside is observed: what the frame derives from it
  // later (on-screen controls, widgets) comes again by itself when the frame runs again.
  input_->observe(inputObserver_);
  if (inputFeeder_) inputFeeder_(clock_.frame);
  input_->observe(nullptr);
  if (inputObserver_) inputObserver_->inputFed();
  input_->latch();
  for (Service* s : services_) s->afterInput();
}

bool Engine::runsHooks(const host::Component& component) const {
  return objects_.inPlay(component);
}

void Engine::firstFrames() {
  auto& list = components_.list(HookList::FirstFrame);
  dispatchBuffer_.clear();
  dispatchBuffer_.swap(list);  // components created during this pass land in `list`
  waitingBuffer_.clear();
  for (host::Component* c : dispatchBuffer_) {
    if (!c->alive()) continue;
    if (!runsHooks(*c)) {
      waitingBuffer_.push_back(c);  // disabled or inactive: its first frame waits
      continue;
    }
    ComponentAccess::setStarted(*c);
    if (ComponentAccess::kind(*c)->hooks & host::kHookFirstFrame)
      contain(*c, "onFirstFrame", [c] { c->onFirstFrame(); });
  }
  list.insert(list.begin(), waitingBuffer_.begin(), waitingBuffer_.end());
  dispatchBuffer_.clear();
}

template <class Call>
void Engine::dispatch(HookList which, const char* hook, const Call& call) {
  const auto& snapshot = components_.snapshot(which, dispatchBuffer_);
  for (host::Component* c : snapshot) {
    if (!ComponentAccess::started(*c) || !runsHooks(*c)) continue;
    contain(*c, hook, [&] { call(*c); });
  }
}

namespace {
// The step as the scene wrote it (0.02, not the float nearest to it, 0.0199999996): over
// thousands of steps the difference would add up to a step more or less than game time holds.
double decimalSeconds(float seconds) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, seconds);
  double exact = seconds;
  std::from_chars(text, written.ptr, exact);
  return exact;
}
}  // namespace

void Engine::physicsSteps() {
  // Worked out again only when the step changes (a scene load): the text round trip cost more
  // than the rest of a frame without a step.
  if (!(clock_.physicsStep == decimalStepOf_)) {
    decimalStepOf_ = clock_.physicsStep;
    decimalStep_ = decimalSeconds(clock_.physicsStep);
  }
  const double step = decimalStep_;
  // While the physics clock is behind game time it steps, so it leads by less than one step: the
  // first frame has its step, and what a step reads (input) is current in every frame. The
  // microsecond of slack keeps steps per game second exact although game time is a sum of
  // deltas and the step a float.
  while (clock_.physicsTime < clock_.gameTime - 1e-6) {
    clock_.physicsTime += step;
    clock_.inPhysics = true;
    dispatch(HookList::PhysicsStep, "onPhysicsStep", [](host::Component& c) { c.onPhysicsStep(); });
    for (Service* s : services_) s->stepWorld(static_cast<float>(step));
    for (Service* s : services_) s->reportContacts();
    ++clock_.physicsSteps;
    routines_.resume(RoutinePhase::PhysicsStep, routineClock());
    clock_.inPhysics = false;
  }
}

void Engine::removalsAndSceneLoad() {
  if (!removals_.empty()) {
    auto notDue = [&](const PendingRemoval& r) { return r.due > clock_.gameTime + 1e-6; };
    auto split = std::stable_partition(removals_.begin(), removals_.end(), notDue);
    dueRemovals_.assign(split, removals_.end());
    removals_.erase(split, removals_.end());
    for (const PendingRemoval& r : dueRemovals_) removeNow(r.object);
    dueRemovals_.clear();
  }
  components_.sweep();
  if (pendingScene_) {
    const std::string name = std::move(*pendingScene_);
    pendingScene_.reset();
    std::string error;
    if (!loadScene(name, &error)) host::log::error("cannot load scene \"" + name + "\": " + error);
  }
}

// ---------------------------------------------------------------------------------------------
// Objects

host::Object Engine::createObject(std::string_view name, host::Object parent, Realm realm) {
  host::Object object = objects_.create(name, realm);
  if (parent.generation() != 0) objects_.setParent(object, parent, false);
  return object;
}

void Engine::setActive(host::Object object, bool active) {
  objects_.setActive(object, active);
  if (active) activateTree(object);
}

void Engine::setParent(host::Object object, host::Object parent, bool keepWorldPose) {
  objects_.setParent(object, parent, keepWorldPose);
  activateTree(object);
}

host::Component& Engine::addComponent(host::Object object, const host::KindInfo& kind) {
  ObjectData& data = objects_.get(object);
  host::Component& component = components_.create(kind, object);
  data.components.push_back(&component);
  if (data.inPlay()) {
    components_.activate(component);
    if (kind.hooks & host::kHookCreate)
      contain(component, "onCreate", [&] { component.onCreate(); });
  }
  return component;
}

host::Object Engine::copyTree(host::Object source, host::Object parent, Realm realm) {
  objects_.get(source);
  std::vector<std::uint32_t> tree;
  objects_.collectTree(source.index(), tree);
  CopyRemap remap;
  struct Pair {
    host::Component* from;
    host::Component* to;
  };
  std::vector<Pair> pairs;
  for (std::uint32_t index : tree) {
    // Copy what is needed first: creating an object may move the table.
    const std::string name = objects_.slot(index).name;
    const auto parentIt = remap.objects.find(objects_.slot(index).parent);
    const host::Object copyParent = index == source.index()           ? parent
                                    : parentIt != remap.objects.end() ? parentIt->second
                                                                      : host::Object{};
    host::Object made = objects_.create(name, realm);
    if (copyParent.generation() != 0) objects_.setParent(made, copyParent, false);
    ObjectData& to = objects_.get(made);
    const ObjectData& original = objects_.slot(index);
    to.tag = original.tag;
    to.localPosition = original.localPosition;
    to.localRotation = original.localRotation;
    to.localScale = original.localScale;
    objects_.setActive(made, original.activeSelf);
    remap.objects[index] = made;
    for (host::Component* c : original.components) {
      if (!c->alive()) continue;
      host::Component& copy = components_.create(*ComponentAccess::kind(*c), made);
      objects_.get(made).components.push_back(&copy);
      copy.setEnabled(c->enabled());
      remap.components[ComponentAccess::handle(*c).slot] = ComponentAccess::handle(copy);
      pairs.push_back({c, &copy});
    }
  }
  for (const Pair& p : pairs)
    for (const host::FieldDesc& field : ComponentAccess::kind(*p.from)->fields)
      copyValue(*field.type, field.address(*p.to), field.address(*p.from), remap);
  return remap.objects[source.index()];
}

host::Object Engine::instantiate(host::Object source, host::Object parent,
                                 const glm::vec3* position, const glm::quat* rotation) {
  host::Object made = copyTree(source, parent, Realm::Scene);
  // A pose that is not finite leaves the copy where its original stands.
  if (position && acceptFinite(made, "instantiate", *position))
    objects_.setWorldPosition(made.index(), *position);
  if (rotation && acceptFinite(made, "instantiate", *rotation))
    objects_.setWorldRotation(made.index(), *rotation);
  activateTree(made);
  return made;
}

void Engine::activateTree(host::Object root) {
  if (!objects_.inPlay(root)) return;
  // Every setActive(true) comes here, a pooled object's return to play too: the outermost call
  // collects into a kept buffer, and one made by a creation hook below uses its own.
  std::vector<std::uint32_t> nested;
  std::vector<std::uint32_t>& tree = activatingTree_ ? nested : treeBuffer_;
  const bool outermost = !activatingTree_;
  activatingTree_ = true;
  tree.clear();
  objects_.collectTree(root.index(), tree);
  for (std::uint32_t index : tree) {
    // Hooks may remove or deactivate objects, or add components, on the way: look each object
    // up afresh, and walk its components by position (a component added meanwhile is
    // activated by addComponent itself; a removed object's list is empty).
    for (std::size_t i = 0;; ++i) {
      const ObjectData& data = objects_.slot(index);
      if (!data.inPlay() || i >= data.components.size()) break;
      host::Component* c = data.components[i];
      if (!c->alive() || ComponentAccess::created(*c)) continue;
      components_.activate(*c);
      if (ComponentAccess::kind(*c)->hooks & host::kHookCreate)
        contain(*c, "onCreate", [c] { c->onCreate(); });
    }
  }
  if (outermost) activatingTree_ = false;
}

void Engine::removeNow(host::Object object) {
  if (!objects_.find(object)) return;
  removeTree(object.index());
}

void Engine::removeTree(std::uint32_t rootIndex) {
  std::vector<std::uint32_t> tree;
  objects_.collectTree(rootIndex, tree);
  for (std::uint32_t index : tree)
    for (Service* s : services_) s->objectRemoved(objects_.handle(index));
  for (std::uint32_t index : tree) {
    for (host::Component* c : objects_.slot(index).components) {
      routines_.stopOwnedBy(*c);
      components_.markRemoved(*c);
    }
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) objects_.release(*it);
}

void Engine::discardTree(host::Object root) { removeNow(root); }

void Engine::removeLater(host::Object object, double delaySeconds) {
  ObjectData* data = objects_.find(object);
  if (!data) return;
  removals_.push_back({object, clock_.gameTime + std::max(0.0, delaySeconds)});
}

void Engine::keepAcrossLoads(host::Object object) {
  // Only whole trees survive a load: keep the object's root.
  std::uint32_t index = object.index();
  objects_.get(object);
  while (objects_.slot(index).parent != kNoSlot) index = objects_.slot(index).parent;
  objects_.slot(index).keepAcrossLoads = true;
}

void Engine::replaceScene(std::string name, const SceneSettings& settings,
                          const std::vector<host::Object>& newRoots) {
  // The old scene goes without hooks of its own; kept trees and prototypes stay.
  const std::vector<std::uint32_t> roots = objects_.roots();
  for (std::uint32_t index : roots) {
    const ObjectData& data = objects_.slot(index);
    if (data.alive && data.realm == Realm::Scene && !data.keepAcrossLoads) removeTree(index);
  }
  removals_.erase(std::remove_if(removals_.begin(), removals_.end(),
                                 [&](const PendingRemoval& r) { return !objects_.find(r.object); }),
                  removals_.end());
  sceneName_ = std::move(name);
  ++sceneLoads_;
  sceneSettings_ = settings;
  clock_.physicsStep = settings.physicsStep;
  std::vector<std::uint32_t> tree;
  for (host::Object root : newRoots) {
    tree.clear();
    objects_.collectTree(root.index(), tree);
    for (std::uint32_t index : tree) objects_.slot(index).realm = Realm::Scene;
  }
  for (host::Object root : newRoots) activateTree(root);
  for (Service* s : services_) s->sceneLoaded();
}

bool Engine::loadScene(std::string_view name, std::string* error) {
  for (Service* s : services_) s->beforeSceneLoad(name);
  std::string reason;
  SceneLoader loader(*this);
  if (loader.loadScene(name, reason)) return true;
  if (error) *error = reason;
  return false;
}

}  // namespace engine
