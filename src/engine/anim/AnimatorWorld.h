// Animators as an engine service. An animator joins when its component is created: its
// controller is loaded (once per file, shared) and its parameters take their defaults. At its
// first advance it binds its clips' channels to the objects under it by name, and from then on,
// once per frame in step 7, it moves its state's time by game time × its speed × the state's
// speed, takes at most one transition and writes the local transforms of its bound parts,
// blending the outgoing pose into the incoming one while a cross-fade runs. Everything a frame
// touches is sized when the animator binds: no allocation, no name look-up per frame.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "host/Animator.h"
#include "host/Registry.h"

namespace engine {

// Registers Animator.
void registerAnimationKinds(host::Registry& registry);

class AnimatorWorld : public Service {
 public:
  static constexpr ServiceSlot kSlot = ServiceSlot::Animation;

  explicit AnimatorWorld(Engine& engine);
  ~AnimatorWorld() override;

  void addAnimator(host::Animator& animator);

  void setBool(host::Animator& animator, const host::AnimatorParameter& parameter, bool value);
  void setInteger(host::Animator& animator, const host::AnimatorParameter& parameter, int value);
  void setFloat(host::Animator& animator, const host::AnimatorParameter& parameter, float value);
  void setTrigger(host::Animator& animator, const host::AnimatorParameter& parameter, bool set);
  bool getBool(const host::Animator& animator, const host::AnimatorParameter& parameter) const;
  int getInteger(const host::Animator& animator, const host::AnimatorParameter& parameter) const;
  float getFloat(const host::Animator& animator, const host::AnimatorParameter& parameter) const;

  std::string_view currentStateName(const host::Animator& animator) const;
  float normalizedTime(const host::Animator& animator) const;
  bool isInTransition(const host::Animator& animator) const;
  bool hasController(const host::Animator& animator) const;

  // Animators in the world and clip files loaded (tests, benches).
  std::size_t animatorCount() const;
  std::size_t loadedClipFiles() const;

  // Service.
  void lateFrame() override;
  void objectRemoved(host::Object object) override;

  struct Impl;

 private:
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
