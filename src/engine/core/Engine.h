// The engine instance: the object and component tables, the clock, the routine scheduler, the
// settings store, input and random numbers, and the frame loop that drives them in the order
// ARCHITECTURE.md gives. One engine exists at a time; host/ functions reach it through
// Engine::get(). Services added by later layers (physics, navigation, rendering, audio) plug
// into the frame through engine::Service; the engine owns the standard ones and hands them out
// by type (engine.service<PhysicsWorld>()), each from its own fixed slot.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/ComponentTable.h"
#include "engine/core/FailureLog.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/Random.h"
#include "engine/core/Routines.h"
#include "engine/platform/Paths.h"

namespace host {
template <class S>
class StructFields;
}

namespace engine {

class SettingsStore;
class Input;
class InputObserver;
class Templates;

struct SceneSettings {
  float physicsStep = 0.02f;              // game seconds per physics step
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // m/s²
  // The walking agents the navigation mesh is built for: a human-sized one by default.
  float agentRadius = 0.5f;  // m
  float agentHeight = 2.0f;  // m
  float agentClimb = 0.4f;   // m, the highest step it walks up
  float agentSlope = 45.0f;  // degrees, the steepest floor it walks on
  // How the scene looks: the light everything gets even in shadow, the sky a camera clears to
  // by default, and where distance fog begins, as a share of the camera's far distance (it
  // always ends there).
  glm::vec4 ambientColor{0.42f, 0.44f, 0.50f, 1.0f};
  glm::vec4 skyColor{0.62f, 0.78f, 0.92f, 1.0f};
  float fogStart = 0.4f;

  // A scene's "settings" block, with the values each setting allows (SceneLoader.cpp).
  static void fields(host::StructFields<SceneSettings>& f);
};

struct Clock {
  double realDelta = 0;    // s, this frame, capped
  double frameTime = 0;    // game s, this frame
  double gameTime = 0;     // game s since start
  double realTime = 0;     // s since start
  double physicsTime = 0;  // game s the physics clock has reached
  float timeScale = 1;     // last written
  float frameScale = 1;    // the one this frame runs at
  float physicsStep = 0.02f;
  long frame = 0;
  long physicsSteps = 0;
  bool inPhysics = false;
  bool inEndOfFrame = false;
};

// A part of the engine with its own work in the frame. Every method has an empty default.
class Service {
 public:
  virtual ~Service() = default;
  // Input step, after the devices were read (pointer events for widgets).
  virtual void afterInput() {}
  // One world step of `step` game seconds, then contact reports.
  virtual void stepWorld(float step) {}
  virtual void reportContacts() {}
  // Navigation agents, animators, the audio listener, widget layout.
  virtual void lateFrame() {}
  virtual void render() {}
  // An object is about to be removed (its components still resolve).
  virtual void objectRemoved(host::Object object) {}
  // A scene is about to load (the old one still stands).
  virtual void beforeSceneLoad(std::string_view scene) {}
  // A scene has been loaded and its creation hooks have run.
  virtual void sceneLoaded() {}
  // The headless runner's pointer click on a widget and slider move; true when this service
  // owns the object's widget and handled it.
  virtual bool scriptClick(host::Object object) { return false; }
  virtual bool scriptSlider(host::Object object, float value) { return false; }
  // Extra entries of an object in the runner's dump ("text" of a label …).
  virtual void describe(host::Object object, nlohmann::json& entry) {}
};

// The services the engine hands out by type. Each such service class names its slot as
// `static constexpr ServiceSlot kSlot`; a lookup is one array read, with no name and no cast.
enum class ServiceSlot : std::uint8_t {
  FileRequests,
  Physics,
  Navigation,
  Animation,
  Audio,
  Video,
  Render,
  Widgets,
  Count
};

template <class S>
concept SlottedService = std::derived_from<S, Service> && requires {
  { S::kSlot } -> std::convertible_to<ServiceSlot>;
};

class Display;

struct EngineOptions {
  std::filesystem::path assets;     // empty: engine::paths::defaultAssetsFolder()
  std::filesystem::path storeFile;  // empty: SettingsStore::defaultPath()
  std::uint32_t seed = 1;
  bool mobile = false;
  bool dev = false;
};

class Engine {
 public:
  static constexpr double kMaxRealDelta = 1.0 / 3.0;

  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine, or nullptr / std::logic_error when none exists. This is the one
  // process-wide pointer in the engine: host/ functions are free functions and component
  // methods called by game code, which holds no engine, so they need a way to the instance
  // that runs them. Every service is reached through it, never through a global of its own.
  static Engine* running();
  static Engine& get();

  // Loads a scene at once (outside a frame). On failure the current scene stays and `error`
  // holds "path:line:column: reason".
  bool loadScene(std::string_view name, std::string* error = nullptr);
  // One frame of `realDelta` wall seconds (capped at 1/3 s).
  void runFrame(double realDelta);

  // The input step calls this between reading the devices and latching (the runner's script).
  void setInputFeeder(std::function<void(long frame)> feeder) { inputFeeder_ = std::move(feeder); }
  // Sees what the feeder feeds (a recording's input log); nullptr: nobody.
  void setInputObserver(InputObserver* observer) { inputObserver_ = observer; }
  void addService(Service* service);
  // Adds a service that the engine owns; owned services go before the objects do. A service
  // with a slot is handed out by service<S>() from then on; a second one of a kind is refused
  // with std::logic_error.
  template <class S>
  S& adoptService(std::unique_ptr<S> service) {
    S& adopted = *service;
    if constexpr (SlottedService<S>) fillSlot(S::kSlot, &adopted);
    adoptUntyped(std::move(service));
    return adopted;
  }
  const std::vector<Service*>& services() const { return services_; }
  void removeService(Service* service);
  // The engine's service of a kind, or nullptr when it has none.
  template <SlottedService S>
  S* service() const {
    return static_cast<S*>(slots_[std::size_t(S::kSlot)]);
  }
  // The window that host::screen and host::cursor talk to, or nullptr (engine::displayOf() then
  // falls back to the headless display). The window stays the caller's: the program that opens
  // it attaches it, and detaches it (nullptr) before closing it.
  Display* window() const { return window_; }
  void attachWindow(Display* window) { window_ = window; }

  // Objects.
  host::Object createObject(std::string_view name, host::Object parent, Realm realm = Realm::Scene);
  void setActive(host::Object object, bool active);
  void setParent(host::Object object, host::Object parent, bool keepWorldPose);
  host::Component& addComponent(host::Object object, const host::KindInfo& kind);
  // Removes now (handles are none on return), at the end of the frame, or after game seconds.
  void removeNow(host::Object object);
  void removeLater(host::Object object, double delaySeconds);
  void keepAcrossLoads(host::Object object);
  void requestScene(std::string_view name) { pendingScene_ = std::string(name); }
  // Deep copy of a tree (a template's prototype or a live object), made in `realm` without any
  // hook: objects, components and fields, with references into the tree remapped to the copy.
  host::Object copyTree(host::Object source, host::Object parent, Realm realm);
  // copyTree into the scene, placed, then started (onCreate runs before this returns).
  host::Object instantiate(host::Object source, host::Object parent, const glm::vec3* position,
                           const glm::quat* rotation);
  // Puts every component of the tree on its hook lists and runs onCreate where due, in order.
  void activateTree(host::Object root);

  // Runs one hook or routine step inside the failure containment.
  template <class F>
  void contain(host::Component& component, const char* hook, F&& call) {
    try {
      call();
    } catch (...) {
      reportFailure(component, hook, std::current_exception());
    }
  }
  void reportFailure(host::Component& component, const char* hook, std::exception_ptr failure);
  // Whether a component takes hooks now: alive, enabled, started, on an active scene object.
  bool takesHooks(const host::Component& component) const {
    return host::ComponentAccess::started(component) && runsHooks(component);
  }

  ObjectTable& objects() { return objects_; }
  const ObjectTable& objects() const { return objects_; }
  ComponentTable& components() { return components_; }
  Routines& routines() { return routines_; }
  RoutineClock routineClock() const;
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  SettingsStore& store() { return *store_; }
  const SettingsStore& store() const { return *store_; }
  Input& input() { return *input_; }
  Random& random() { return random_; }
  Templates& templates() { return *templates_; }
  FailureLog& failures() { return failures_; }
  const SceneSettings& sceneSettings() const { return sceneSettings_; }
  const std::string& sceneName() const { return sceneName_; }
  // How many scenes have loaded; it moves on before the new scene's creation hooks run.
  long sceneLoads() const { return sceneLoads_; }
  const EngineOptions& options() const { return options_; }
  const std::filesystem::path& assetsFolder() const { return options_.assets; }
  // Where asset paths are found: the assets folder, then the build's generated content.
  const paths::AssetSearch& assetSearch() const { return assetSearch_; }
  // host::application::quit(): the program's loop ends after the frame that asked.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // host::application::watchReplay(): the program's loop shows the recording after the frame
  // that asked, and clears the request (takeWatchReplayRequest()).
  void requestWatchReplay() { watchReplayRequested_ = true; }
  bool watchReplayRequested() const { return watchReplayRequested_; }
  bool takeWatchReplayRequest() { return std::exchange(watchReplayRequested_, false); }

  // Used by the scene loader once a new scene is built and wired.
  void replaceScene(std::string name, const SceneSettings& settings,
                    const std::vector<host::Object>& newRoots);
  // Removes a tree without running any hook (a scene that failed to load).
  void discardTree(host::Object root);

 private:
  void inputStep();
  void firstFrames();
  void physicsSteps();
  template <class Call>
  void dispatch(HookList list, const char* hook, const Call& call);
  bool runsHooks(const host::Component& component) const;
  void removalsAndSceneLoad();
  void removeTree(std::uint32_t index);
  void fillSlot(ServiceSlot slot, Service* service);
  void adoptUntyped(std::unique_ptr<Service> service);

  EngineOptions options_;
  paths::AssetSearch assetSearch_;
  ObjectTable objects_;
  ComponentTable components_;
  FailureLog failures_;
  Routines routines_;
  Clock clock_;
  Random random_;
  SceneSettings sceneSettings_;
  std::string sceneName_;
  long sceneLoads_ = 0;
  std::optional<std::string> pendingScene_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Templates> templates_;
  std::vector<Service*> services_;
  std::vector<std::unique_ptr<Service>> ownedServices_;
  std::array<Service*, std::size_t(ServiceSlot::Count)> slots_{};
  Display* window_ = nullptr;
  std::function<void(long)> inputFeeder_;
  InputObserver* inputObserver_ = nullptr;
  bool quitRequested_ = false;
  bool watchReplayRequested_ = false;
  struct PendingRemoval {
    host::Object object;
    double due;  // game time
  };
  std::vector<PendingRemoval> removals_;
  std::vector<PendingRemoval> dueRemovals_;  // reused each frame
  std::vector<host::Component*> dispatchBuffer_;
  std::vector<host::Component*> waitingBuffer_;
  std::vector<std::uint32_t> treeBuffer_;  // activateTree's, for the outermost call
  // The physics step as the scene wrote it, for the step it was worked out from.
  float decimalStepOf_ = std::numeric_limits<float>::quiet_NaN();
  double decimalStep_ = 0;
  bool activatingTree_ = false;
};

// The running engine's service of a kind, or nullptr when no engine runs or it has none: how
// host/ calls made by game code find their service.
template <SlottedService S>
S* runningService() {
  Engine* engine = Engine::running();
  return engine ? engine->service<S>() : nullptr;
}

}  // namespace engine
