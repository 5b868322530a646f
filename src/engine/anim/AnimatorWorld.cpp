/*
 * Plays keyframe clips on objects, driven by small state machines whose parameters game code sets.
 * Each animator owns a record, reached through the slot number stored in the animator, while
 * controllers and clip files are loaded once per path and shared. A record goes through two steps:
 * its controller is loaded at first use, and its clips are tied to the object's parts at its first
 * advance. From then on lateFrame() moves the clip time and any cross-fade, takes at most one
 * transition and writes the resulting poses into the object table. The host::Animator methods at
 * the end forward to the running world.
 */
#include "engine/anim/AnimatorWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorAccess.h"
#include "engine/anim/Clip.h"
#include "engine/anim/Controller.h"
#include "engine/json/JsonDocument.h"
#include "host/Log.h"

namespace engine {

using anim::Channel;
using anim::Clip;
using anim::ClipFile;
using anim::Controller;
using anim::ParameterType;
using anim::ParameterValue;

namespace {

// A part's local transform. The defaults are the identity, which also stands in for a part that
// has left the object table.
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// Sampled rotations arrive as x, y, z, w, while glm's quaternion constructor takes w first.
glm::quat asQuat(glm::vec4 v) { return glm::quat(v.w, v.x, v.y, v.z); }

// Slerp the shorter way round, falling back to a normalised lerp for nearly equal rotations.
glm::quat blend(glm::quat a, glm::quat b, float w) {
  // A quaternion and its negative are the same rotation, so flipping the sign changes the path of
  // the blend and not its end.
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(glm::slerp(a, b, w));
}

}  // namespace

// A controller with the clip of each of its states, loaded once per file and shared.
struct LoadedController {
  Controller controller;
  // Same length and order as controller.states, so a state's index serves for both.
  std::vector<const Clip*> stateClips;  // per state; nullptr: none, or it could not be had
  std::string clipProblems;             // what went wrong with clips, for each animator's warning
};

struct AnimatorWorld::Impl {
  // What the world keeps for one animator. state, time and the fade mean something only once bound
  // is set; values is filled by prepare() and has one entry per declared parameter, in the same
  // order.
  struct Rec {
    host::Animator* animator = nullptr;
    host::Object object;
    const LoadedController* loaded = nullptr;  // nullptr: no controller, or a bad one
    std::vector<ParameterValue> values;
    // Kept per animator, so a script that sets a wrong name every frame logs it once.
    std::vector<host::AnimatorParameterId> warned;  // names already warned about
    bool prepared = false;                          // the controller was looked for
    bool bound = false;
    std::uint32_t state = 0;
    // For a looping state this keeps growing past the clip's length and is wrapped only when
    // sampling, so that exit times can count loops.
    float time = 0.0f;  // s into the state's clip
    // The cross-fade: from a live state, or from a pose frozen when a fade was cut short.
    bool fading = false;
    bool fromFrozen = false;
    std::uint32_t fromState = 0;
    float fromTime = 0.0f;
    float fadeElapsed = 0.0f, fadeLength = 0.0f;  // s
    // The parts, and per state, part and property the channel that moves it (-1: none).
    std::vector<host::Object> targets;
    // One flat table, indexed by state, then part, then property; bind() fills it.
    std::vector<std::int32_t> channelOf;
    // One pose per part, in the order of targets; read only while fromFrozen holds.
    std::vector<Pose> frozen;
  };

  Engine& engine;
  // Records are held by pointer, so one keeps its address when the vector grows. Slot 0 means no
  // record: an animator that has it finds nullptr here, and every setter and getter then does
  // nothing or returns its default.
  std::vector<std::unique_ptr<Rec>> recs{1};  // slot 0 stays empty
  std::vector<std::uint32_t> freeSlots;
  // Keyed by full path. Nothing is erased from these maps, because records point at the
  // controllers and stateClips holds clips found in the files. The maps of bad paths keep the
  // reason, so a broken file is tried once, yet each animator that wants it can still report why.
  std::unordered_map<std::string, std::unique_ptr<LoadedController>> controllers;
  std::unordered_map<std::string, std::string> badControllers;  // path → reason
  std::unordered_map<std::string, std::unique_ptr<ClipFile>> clipFiles;
  std::unordered_map<std::string, std::string> badClipFiles;

  explicit Impl(Engine& e) : engine(e) {}

  Rec* rec(std::uint32_t slot) const { return slot < recs.size() ? recs[slot].get() : nullptr; }
  Rec* rec(const host::Animator& a) const { return rec(host::AnimatorAccess::slot(a)); }

  std::string fullPath(const std::string& relative) const {
    return engine.assetSearch().find(relative).lexically_normal().string();
  }

  static std::string who(const Rec& r) {
    return "animator on " + json::quote(r.object ? r.object.name() : std::string("?"));
  }

  const ClipFile* clipFile(const std::string& relative, std::string& error) {
    const std::string path = fullPath(relative);
    if (auto it = clipFiles.find(path); it != clipFiles.end()) return it->second.get();
    if (auto it = badClipFiles.find(path); it != badClipFiles.end()) {
      error = it->second;
      return nullptr;
    }
    auto file = std::make_unique<ClipFile>();
    // The loader is chosen by the name as written in the controller, but the file is opened by its
    // full path.
    const bool ok = anim::isGltf(relative) ? anim::loadGltfClips(path, *file, error)
                                           : anim::loadClipFile(path, *file, error);
    if (!ok) {
      badClipFiles.emplace(path, error);
      return nullptr;
    }
    return clipFiles.emplace(path, std::move(file)).first->second.get();
  }

  // Returns nullptr with the error left untouched when no controller is set, which prepare() takes
  // as nothing to report. A missing clip does not fail the load: the state stays, without a clip,
  // and the reason is collected in clipProblems.
  const LoadedController* controller(const host::Asset& asset, std::string& error) {
    if (asset.path().empty()) return nullptr;
    const std::string path = fullPath(asset.path());
    if (auto it = controllers.find(path); it != controllers.end()) return it->second.get();
    if (auto it = badControllers.find(path); it != badControllers.end()) {
      error = it->second;
      return nullptr;
    }
    auto loaded = std::make_unique<LoadedController>();
    if (!anim::loadController(path, loaded->controller, error)) {
      badControllers.emplace(path, error);
      return nullptr;
    }
    for (const anim::StateDecl& state : loaded->controller.states) {
      const Clip* clip = nullptr;
      // A state may name no clip at all; that is allowed and adds no problem.
      if (!state.clip.file.empty()) {
        std::string clipError;
        if (const ClipFile* file = clipFile(state.clip.file, clipError)) {
          clip = file->find(state.clip.animation);
          if (!clip)
            clipError =
                fullPath(state.clip.file) + ": no animation " + json::quote(state.clip.animation);
        }
        if (!clip) {
          if (!loaded->clipProblems.empty()) loaded->clipProblems += "; ";
          loaded->clipProblems += "state " + json::quote(state.name) + " has no clip: " + clipError;
        }
      }
      // Pushed even when null, or the later clips would slip to the wrong states.
      loaded->stateClips.push_back(clip);
    }
    return controllers.emplace(path, std::move(loaded)).first->second.get();
  }

  // Loads the animator's controller at its first use (a parameter, or its first advance), so
  // that code which adds an animator may set its controller first. Once per animator.
  void prepare(Rec& r) {
    if (r.prepared) return;
    // Set before loading, so a failure is not tried again; a controller assigned after this point
    // has no effect on this animator.
    r.prepared = true;
    std::string error;
    r.loaded = controller(r.animator->controller, error);
    if (!r.loaded) {
      if (!error.empty()) host::log::warning(who(r) + " stands still: " + error);
      return;
    }
    if (!r.loaded->clipProblems.empty()) host::log::warning(who(r) + ": " + r.loaded->clipProblems);
    for (const anim::ParameterDecl& p : r.loaded->controller.parameters)
      r.values.push_back(p.initial);
  }

  // Every access from outside passes through here, so even a getter may load the controller and
  // log.
  Rec* prepared(std::uint32_t slot) {
    Rec* r = rec(slot);
    if (r) prepare(*r);
    return r;
  }
  Rec* prepared(const host::Animator& a) { return prepared(host::AnimatorAccess::slot(a)); }

  // The animator's slot for the parameter, or -1 with one warning per animator and name when
  // its controller does not declare it with a type `fits` accepts.
  std::int32_t slotFor(Rec* r, const host::AnimatorParameter& parameter,
                       bool (*fits)(ParameterType), const char* wanted) {
    // This also covers a null record, so callers may use r once they have seen a slot of 0 or
    // more.
    if (!r || !r->loaded) return Controller::kNotDeclared;
    const host::AnimatorParameterId id = parameter.id();
    const std::int32_t slot = r->loaded->controller.slotOf(id);
    if (slot != Controller::kNotDeclared && fits(r->loaded->controller.parameters[slot].type))
      return slot;
    if (std::find(r->warned.begin(), r->warned.end(), id) == r->warned.end()) {
      r->warned.push_back(id);
      host::log::warning(
          who(*r) + ": " + r->loaded->controller.path +
          (slot == Controller::kNotDeclared
               ? " declares no parameter " + json::quote(parameter.text())
               : " has no " + std::string(wanted) + " parameter " + json::quote(parameter.text())));
    }
    return Controller::kNotDeclared;
  }

  static float clipLength(const Rec& r, std::uint32_t state) {
    const Clip* clip = r.loaded->stateClips[state];
    return clip ? clip->length : 0.0f;
  }

  // How many clip lengths have been played: 3 s into a looping 2 s clip gives 1.5, while a state
  // that does not loop stays between 0 and 1. A state without a clip reads 0.
  static float normalized(const Rec& r, std::uint32_t state, float time) {
    const float length = clipLength(r, state);
    return length > 0.0f ? time / length : 0.0f;
  }

  // The time at which to sample a state's clip: wrapped for a loop, clamped otherwise.
  static float sampleTime(const Rec& r, std::uint32_t state, float time) {
    const float length = clipLength(r, state);
    if (length <= 0.0f) return 0.0f;
    if (!r.loaded->controller.states[state].loop) return std::clamp(time, 0.0f, length);
    // fmod keeps the sign of the time, so a loop played backwards needs the length added: with a 2
    // s clip, 5 s samples at 1 s, and -0.5 s samples at 1.5 s.
    const float wrapped = std::fmod(time, length);
    return wrapped < 0.0f ? wrapped + length : wrapped;
  }

  static void advanceTime(const Rec& r, std::uint32_t state, float& time, float dt) {
    // The state's speed is applied here, on top of the animator's own, which is already in dt.
    time += dt * r.loaded->controller.states[state].speed;
    if (!r.loaded->controller.states[state].loop)
      time = std::clamp(time, 0.0f, clipLength(r, state));
  }

  // Ties the clips to the object's parts, once, at the first advance. Parts are found by name now
  // and not looked up again, so a child added or renamed later is not animated. Ends by entering
  // the start state without a fade.
  void bind(Rec& r) {
    r.bound = true;
    const Controller& c = r.loaded->controller;
    std::unordered_map<std::string, std::uint32_t> targetOf;
    const std::size_t states = c.states.size();
    // First the parts, in the order their names appear.
    for (const Clip* clip : r.loaded->stateClips) {
      if (!clip) continue;
      for (const Channel& ch : clip->channels) {
        if (targetOf.count(ch.node)) continue;
        // The object itself may be the animated node, so its own name is tried before its
        // children's.
        host::Object part = r.object.name() == ch.node ? r.object : r.object.findChild(ch.node);
        if (!part) continue;  // the character lacks it: skipped quietly
        targetOf.emplace(ch.node, static_cast<std::uint32_t>(r.targets.size()));
        r.targets.push_back(part);
      }
    }
    // -1 marks a property the state's clip leaves alone.
    r.channelOf.assign(states * r.targets.size() * anim::kProperties, -1);
    for (std::size_t s = 0; s < states; ++s) {
      const Clip* clip = r.loaded->stateClips[s];
      if (!clip) continue;
      for (std::size_t i = 0; i < clip->channels.size(); ++i) {
        const Channel& ch = clip->channels[i];
        const auto found = targetOf.find(ch.node);
        if (found == targetOf.end()) continue;
        // With 4 parts and 3 properties, state 1, part 2, property 0 lands at (1 * 4 + 2) * 3 =
        // 18. statePose() must compute the same index. If a clip has two channels for the same
        // part and property, the later one wins.
        r.channelOf[(s * r.targets.size() + found->second) * anim::kProperties +
                    static_cast<std::size_t>(ch.property)] = static_cast<std::int32_t>(i);
      }
    }
    r.frozen.assign(r.targets.size(), Pose{});
    enter(r, c.start, 0.0f);
  }

  // Makes `state` the current one, at once when fade is 0 or less, else by a cross-fade from what
  // shows now. The fade's source has to be saved before state and time are overwritten at the end.
  void enter(Rec& r, std::uint32_t state, float fade) {
    if (fade > 0.0f) {
      if (r.fading) {
        // A fade cut short: what shows now is where the next one starts from.
        for (std::size_t t = 0; t < r.targets.size(); ++t) r.frozen[t] = currentPose(r, t);
        // Set only after the loop, because currentPose() reads this flag and the old frozen poses
        // to work out the mix being frozen.
        r.fromFrozen = true;
      } else {
        r.fromFrozen = false;
        r.fromState = r.state;
        r.fromTime = r.time;
      }
      r.fading = true;
      r.fadeElapsed = 0.0f;
      r.fadeLength = fade;
    } else {
      r.fading = false;
    }
    r.state = state;
    // A state that plays backwards starts at the end of its clip, or it would have nothing left to
    // play.
    r.time = r.loaded->controller.states[state].speed < 0.0f ? clipLength(r, state) : 0.0f;
  }

  // Tells whether one condition is met by the current values. Float parameters are compared as
  // floats for greater and less; the other operators look at the integer side of the value.
  bool holds(const Rec& r, const anim::Condition& c) const {
    const ParameterValue& v = r.values[c.parameter];
    const bool isFloat = r.loaded->controller.parameters[c.parameter].type == ParameterType::Float;
    switch (c.op) {
      case anim::ConditionOp::TriggerSet:
        return v.i != 0;
      case anim::ConditionOp::Equals:
        return v.i == c.value.i;
      case anim::ConditionOp::NotEquals:
        return v.i != c.value.i;
      case anim::ConditionOp::Greater:
        return isFloat ? v.f > c.value.f : v.i > c.value.i;
      case anim::ConditionOp::Less:
        return isFloat ? v.f < c.value.f : v.i < c.value.i;
    }
    return false;
  }

  // Takes the first transition, in the controller's order, that may leave the current state and
  // whose exit time and conditions are all met. One call takes one transition at most, so a chain
  // of states needs a frame for each step.
  void takeTransition(Rec& r) {
    const Controller& c = r.loaded->controller;
    for (const anim::Transition& t : c.transitions) {
      // A transition from any state is skipped when it leads to the current state, or it would
      // restart that state for as long as its conditions held.
      if (t.from == anim::Transition::kAnyState ? t.to == r.state
                                                : static_cast<std::uint32_t>(t.from) != r.state)
        continue;
      // Measured in clip lengths, loops included: an exit time of 2.5 on a 2 s looping clip waits
      // until 5 s.
      if (t.hasExitTime && normalized(r, r.state, r.time) < t.exitTime) continue;
      bool all = true;
      for (std::uint32_t i = 0; i < t.conditionCount && all; ++i)
        all = holds(r, c.conditions[t.firstCondition + i]);
      if (!all) continue;
      // Triggers are used up only by the transition that is taken. Clearing them while testing
      // would lose one whenever another condition of the same transition failed.
      for (std::uint32_t i = 0; i < t.conditionCount; ++i) {
        const anim::Condition& cond = c.conditions[t.firstCondition + i];
        if (cond.op == anim::ConditionOp::TriggerSet) r.values[cond.parameter].i = 0;
      }
      enter(r, t.to, t.fade);
      return;
    }
  }

  // One part's pose from one state at one time; properties its clip leaves alone stay as the
  // part has them.
  Pose statePose(const Rec& r, std::uint32_t state, float time, std::size_t target,
                 const ObjectData& part) const {
    // Starting from the part's present transform is what leaves properties without a channel
    // unchanged.
    Pose pose{part.localPosition, part.localRotation, part.localScale};
    const Clip* clip = r.loaded->stateClips[state];
    if (!clip) return pose;
    const float at = sampleTime(r, state, time);
    const std::int32_t* channels =
        &r.channelOf[(state * r.targets.size() + target) * anim::kProperties];
    // The indexes 0, 1 and 2 are position, rotation and scale, and must agree with the property
    // values bind() used to fill the table.
    if (channels[0] >= 0) pose.position = glm::vec3(anim::sample(clip->channels[channels[0]], at));
    if (channels[1] >= 0) pose.rotation = asQuat(anim::sample(clip->channels[channels[1]], at));
    if (channels[2] >= 0) pose.scale = glm::vec3(anim::sample(clip->channels[channels[2]], at));
    return pose;
  }

  // The pose that shows now, with any running fade mixed in. This overload looks the part up
  // itself, for enter(), and gives the identity when the part is gone.
  Pose currentPose(const Rec& r, std::size_t target) const {
    const ObjectData* part = engine.objects().find(r.targets[target]);
    return part ? currentPose(r, target, *part) : Pose{};
  }
  Pose currentPose(const Rec& r, std::size_t target, const ObjectData& part) const {
    const Pose to = statePose(r, r.state, r.time, target, part);
    if (!r.fading) return to;
    const Pose from =
        r.fromFrozen ? r.frozen[target] : statePose(r, r.fromState, r.fromTime, target, part);
    // fadeLength is above 0 here, since enter() starts a fade only for a positive length.
    const float w = std::clamp(r.fadeElapsed / r.fadeLength, 0.0f, 1.0f);
    return Pose{glm::mix(from.position, to.position, w), blend(from.rotation, to.rotation, w),
                glm::mix(from.scale, to.scale, w)};
  }

  // Moves one animator by a frame; its controller must be loaded. Time moves first, then the fade,
  // then the transition, and poses are written last, so a state entered in this frame already
  // counts in what is written.
  void advance(Rec& r, float frameTime) {
    if (!r.bound) bind(r);
    // The animator's speed scales fades as well as clips, but a state's speed scales only its
    // clip: with a 0.02 s frame, animator speed 2 and state speed 0.5, the fade moves on 0.04 s
    // and the clip 0.02 s.
    const float dt = frameTime * r.animator->speed;
    advanceTime(r, r.state, r.time, dt);
    if (r.fading) {
      r.fadeElapsed += dt;
      if (!r.fromFrozen) advanceTime(r, r.fromState, r.fromTime, dt);
      // For a 0.25 s fade at 0.1 s a frame, the new state's weight is 0 in the frame that enters
      // it, then 0.4 and 0.8; in the next frame 0.3 s has passed and the fade is over.
      if (r.fadeElapsed >= r.fadeLength) r.fading = false;
    }
    takeTransition(r);
    ObjectTable& objects = engine.objects();
    for (std::size_t t = 0; t < r.targets.size(); ++t) {
      ObjectData* part = objects.find(r.targets[t]);
      // A part removed since binding keeps its place in targets, as the channel table is indexed
      // by it, and is passed over.
      if (!part) continue;
      const Pose pose = currentPose(r, t, *part);
      part->localPosition = pose.position;
      part->localRotation = pose.rotation;
      part->localScale = pose.scale;
    }
  }
};

AnimatorWorld::AnimatorWorld(Engine& engine)
    : engine_(engine), impl_(std::make_unique<Impl>(engine)) {}
AnimatorWorld::~AnimatorWorld() = default;

// Gives the animator a record, in a freed slot if there is one. The controller is not read yet;
// prepare() does that at first use.
void AnimatorWorld::addAnimator(host::Animator& animator) {
  std::uint32_t slot;
  if (!impl_->freeSlots.empty()) {
    slot = impl_->freeSlots.back();
    impl_->freeSlots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(impl_->recs.size());
    impl_->recs.emplace_back();
  }
  impl_->recs[slot] = std::make_unique<Impl::Rec>();
  Impl::Rec& r = *impl_->recs[slot];
  r.animator = &animator;
  r.object = animator.object();
  host::AnimatorAccess::slot(animator) = slot;
}

namespace {
// Which parameter types a call accepts. A trigger can be read as a bool but not set as one, and
// the two number types stand in for each other.
bool isBoolish(ParameterType t) { return t == ParameterType::Bool || t == ParameterType::Trigger; }
bool isBool(ParameterType t) { return t == ParameterType::Bool; }
bool isNumber(ParameterType t) { return t == ParameterType::Int || t == ParameterType::Float; }
bool isTrigger(ParameterType t) { return t == ParameterType::Trigger; }
}  // namespace

void AnimatorWorld::setBool(host::Animator& animator, const host::AnimatorParameter& parameter,
                            bool value) {
  Impl::Rec* r = impl_->prepared(animator);
  const std::int32_t slot = impl_->slotFor(r, parameter, isBool, "bool");
  if (slot >= 0) r->values[slot].i = value ? 1 : 0;
}

void AnimatorWorld::setInteger(host::Animator& animator, const host::AnimatorParameter& parameter,
                               int value) {
  Impl::Rec* r = impl_->prepared(animator);
  const std::int32_t slot = impl_->slotFor(r, parameter, isNumber, "int or float");
  if (slot < 0) return;
  // Both sides are written, so a float parameter can be set with an integer and still compares
  // correctly.
  r->values[slot].i = value;
  r->values[slot].f = static_cast<float>(value);
}

void AnimatorWorld::setFloat(host::Animator& animator, const host::AnimatorParameter& parameter,
                             float value) {
  Impl::Rec* r = impl_->prepared(animator);
  const std::int32_t slot = impl_->slotFor(r, parameter, isNumber, "int or float");
  if (slot < 0) return;
  r->values[slot].f = value;
  // The integer side is the nearest whole number: 2.6 is kept as 2.6 and 3, so an int parameter
  // set this way reads 3. A value of 3e9 is held at 2147483647, and NaN or infinity gives 0.
  r->values[slot].i =
      std::isfinite(value)
          ? static_cast<std::int32_t>(std::clamp(std::lround(value), -2147483647L, 2147483647L))
          : 0;
}

void AnimatorWorld::setTrigger(host::Animator& animator, const host::AnimatorParameter& parameter,
                               bool set) {
  Impl::Rec* r = impl_->prepared(animator);
  const std::int32_t slot = impl_->slotFor(r, parameter, isTrigger, "trigger");
  if (slot >= 0) r->values[slot].i = set ? 1 : 0;
}

bool AnimatorWorld::getBool(const host::Animator& animator,
                            const host::AnimatorParameter& parameter) const {
  Impl::Rec* r = impl_->prepared(animator);
  const std::int32_t slot = impl_->slotFor(r, parameter, isBoolish, "bool or trigger");
  return slot >= 0 && r->values[slot].i != 0;
}

int AnimatorWorld::getInteger(const host::Animator& animator,
                              const host::AnimatorParameter& parameter) const {
  Impl::Rec* r = impl_->prepared(animator);
  const std::int32_t slot = impl_->slotFor(r, parameter, isNumber, "int or float");
  return slot >= 0 ? r->values[slot].i : 0;
}

float AnimatorWorld::getFloat(const host::Animator& animator,
                              const host::AnimatorParameter& parameter) const {
  Impl::Rec* r = impl_->prepared(animator);
  const std::int32_t slot = impl_->slotFor(r, parameter, isNumber, "int or float");
  if (slot < 0) return 0.0f;
  // An int parameter answers with its integer side, so after being set to 2.6 it reads 3.0 here as
  // well.
  return r->loaded->controller.parameters[slot].type == ParameterType::Float
             ? r->values[slot].f
             : static_cast<float>(r->values[slot].i);
}

std::string_view AnimatorWorld::currentStateName(const host::Animator& animator) const {
  const Impl::Rec* r = impl_->prepared(animator);
  if (!r || !r->loaded) return {};
  // Before the first advance no state has been entered, so the start state is named, the one
  // bind() will enter.
  const std::uint32_t state = r->bound ? r->state : r->loaded->controller.start;
  return r->loaded->controller.states[state].name;
}

float AnimatorWorld::normalizedTime(const host::Animator& animator) const {
  const Impl::Rec* r = impl_->prepared(animator);
  // Passes 1 after the first round of a looping clip; the whole part is the number of rounds
  // played.
  if (!r || !r->loaded || !r->bound) return 0.0f;
  return Impl::normalized(*r, r->state, r->time);
}

bool AnimatorWorld::isInTransition(const host::Animator& animator) const {
  const Impl::Rec* r = impl_->prepared(animator);
  return r && r->loaded && r->fading;
}

bool AnimatorWorld::hasController(const host::Animator& animator) const {
  const Impl::Rec* r = impl_->prepared(animator);
  return r && r->loaded;
}

std::size_t AnimatorWorld::animatorCount() const {
  // Leaves out the empty slot 0 and the freed slots: 5 entries with 1 free make 3 animators.
  return impl_->recs.size() - 1 - impl_->freeSlots.size();
}

std::size_t AnimatorWorld::loadedClipFiles() const { return impl_->clipFiles.size(); }

void AnimatorWorld::lateFrame() {
  const float frameTime = static_cast<float>(engine_.clock().frameTime);
  for (auto& owned : impl_->recs) {
    Impl::Rec* r = owned.get();
    // An animator the engine gives no hooks is passed over before its controller is loaded, and
    // its clip and fade times stand still until it is taken again.
    if (!r || !engine_.takesHooks(*r->animator)) continue;
    impl_->prepare(*r);
    if (!r->loaded) continue;
    impl_->advance(*r, frameTime);
  }
}

// Drops the records of all animators on the object; there may be several, so the loop does not
// stop at the first. The animators must still exist at this point, because their slots are
// written.
void AnimatorWorld::objectRemoved(host::Object object) {
  for (std::uint32_t slot = 1; slot < impl_->recs.size(); ++slot) {
    Impl::Rec* r = impl_->recs[slot].get();
    if (!r || !(r->object == object)) continue;
    // Back to 0 before the slot can be handed out again, or a late call through this animator
    // would reach another one's record.
    host::AnimatorAccess::slot(*r->animator) = 0;
    impl_->recs[slot].reset();
    impl_->freeSlots.push_back(slot);
  }
}

}  // namespace engine

namespace host {

namespace {
// Null when no animator world is running; the methods below then do nothing, or return false, 0 or
// an empty name.
engine::AnimatorWorld* world() { return engine::runningService<engine::AnimatorWorld>(); }
}  // namespace

void Animator::fields(Fields<Animator>& f) {
  // The slot is not listed, as addAnimator() hands it out afresh and it means nothing outside the
  // running world.
  f("controller", &Animator::controller)("speed", &Animator::speed);
}

void Animator::onCreate() {
  if (auto* w = world()) w->addAnimator(*this);
}

void Animator::setBool(const AnimatorParameter& parameter, bool value) {
  if (auto* w = world()) w->setBool(*this, parameter, value);
}
void Animator::setInteger(const AnimatorParameter& parameter, int value) {
  if (auto* w = world()) w->setInteger(*this, parameter, value);
}
void Animator::setFloat(const AnimatorParameter& parameter, float value) {
  if (auto* w = world()) w->setFloat(*this, parameter, value);
}
// The trigger stays set, over many frames if need be, until a transition that asks for it is taken
// or resetTrigger() withdraws it.
void Animator::setTrigger(const AnimatorParameter& parameter) {
  if (auto* w = world()) w->setTrigger(*this, parameter, true);
}
void Animator::resetTrigger(const AnimatorParameter& parameter) {
  if (auto* w = world()) w->setTrigger(*this, parameter, false);
}
bool Animator::getBool(const AnimatorParameter& parameter) const {
  auto* w = world();
  return w && w->getBool(*this, parameter);
}
int Animator::getInteger(const AnimatorParameter& parameter) const {
  auto* w = world();
  return w ? w->getInteger(*this, parameter) : 0;
}
float Animator::getFloat(const AnimatorParameter& parameter) const {
  auto* w = world();
  return w ? w->getFloat(*this, parameter) : 0.0f;
}
std::string_view Animator::currentStateName() const {
  auto* w = world();
  return w ? w->currentStateName(*this) : std::string_view();
}
float Animator::normalizedTime() const {
  auto* w = world();
  return w ? w->normalizedTime(*this) : 0.0f;
}
bool Animator::isInTransition() const {
  auto* w = world();
  return w && w->isInTransition(*this);
}
bool Animator::hasController() const {
  auto* w = world();
  return w && w->hasController(*this);
}

}  // namespace host

namespace engine {

void registerAnimationKinds(host::Registry& registry) {
  registry.component<host::Animator>("Animator");
}

}  // namespace engine
