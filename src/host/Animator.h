// Animators: a state machine per character that plays clips on the local transforms of the
// character's parts. Each frame (step 7, after the frame hooks and routines) every animator
// advances by game time × its speed × its state's speed, so slow time slows bodies too and time
// scale 0 freezes them; then it takes at most one transition and writes the pose.
//
// A scene gives the animator its controller file:
//   { "type": "Animator", "controller": "asset:characters/hero.controller.json", "speed": 1 }
//
// The controller file (JSON, by convention NAME.controller.json, paths inside it are relative to
// the assets folder like "asset:" paths):
//   { "parameters": {
//       "Speed":    { "type": "float",   "default": 0 },
//       "Grounded": { "type": "bool",    "default": true },
//       "Weapon":   { "type": "int",     "default": 0 },
//       "Punch":    { "type": "trigger" } },
//     "start": "Idle",
//     "states": [
//       { "name": "Idle",  "clip": { "file": "characters/hero.glb", "animation": "Idle" },
//         "speed": 1, "loop": true },
//       { "name": "Walk",  "clip": { "file": "characters/hero.glb", "animation": "Walk" } },
//       { "name": "Punch", "clip": { "file": "characters/punch.clip.json" }, "loop": false } ],
//     "transitions": [
//       { "from": "Idle", "to": "Walk", "when": [ { "parameter": "Speed", "greater": 0.1 } ],
//         "fade": 0.2 },
//       { "from": "*", "to": "Punch", "when": [ { "parameter": "Punch" } ], "fade": 0.05 },
//       { "from": "Punch", "to": "Idle", "exitTime": 1, "fade": 0.1 } ] }
//
// - "parameters": name → type ("bool", "int", "float", "trigger") and "default" (false / 0 when
//   left out; a trigger has none and starts unset).
// - "states": each with a unique "name", a "clip", "speed" (1; any finite number, negative plays
//   backwards) and "loop" (true). A clip is a glTF 2.0 file (.gltf, .glb) and the name of one of
//   its animations, or a clip file (below) with no "animation". A state may leave "clip" out: it
//   holds the pose it was entered with.
// - "start": the state the animator enters when it starts (the first state when left out).
// - "transitions", checked once per frame in file order, those from "*" (any state) first; the
//   first whose conditions all hold is taken: "from" (a state or "*"; a "*" transition never
//   goes to the state already playing), "to", "when" (all must hold; none: always), "exitTime"
//   (optional: the source state's normalised time the transition waits for, 1 = the clip has
//   played once), "fade" (cross-fade seconds of game time, 0 by default).
//   Conditions: { "parameter": NAME, and for a bool "equals": true|false; for an int one of
//   "equals" / "notEquals" / "greater" / "less" with a whole number; for a float "greater" or
//   "less" with a number; for a trigger nothing more: it holds while set, and is consumed when
//   its transition is taken }.
// A bad file is refused with path:line:column and what is wrong, logged once per animator; that
// character then stands still and its parameters read false / 0.
//
// A clip file (JSON, by convention NAME.clip.json) gives keys per node name; rotations are Euler
// angles in degrees as in scenes; "interpolation" is "linear" (the default) or "step":
//   { "nodes": { "ArmL": {
//       "position": { "times": [0, 0.5], "values": [[0, 1, 0], [0, 1.2, 0]] },
//       "rotation": { "times": [0, 0.5], "values": [[0, 0, 0], [90, 0, 0]] },
//       "scale":    { "times": [0], "values": [[1, 1, 1]], "interpolation": "step" } } } }
// A clip lasts until its last key. Clips move the local position, rotation and scale of the
// animator's object's descendants, found by name when the animator starts (the object itself
// too, by its own name); a channel for a name the character lacks is skipped quietly. Rotations
// blend by normalised lerp between keys, cross-fades by slerp. glTF cubic-spline channels are
// sampled at their keys, linearly. glTF values come into our frame as the model loader's do,
// mirrored in x. Each file is loaded once and shared by every character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"

namespace host {

struct AnimatorAccess;  // the engine's, defined where game code cannot see it

// A slot in the process-wide table of animator parameter names.
using AnimatorParameterId = std::uint32_t;

// The text of a parameter name and, after its first use, its id, the way host::input::Name
// works: keep one as a constant and pass it by const reference, so that the id is cached there,
//   inline const host::AnimatorParameter kSpeed{"Speed"};   ...   animator.setFloat(kSpeed, v);
class AnimatorParameter {
 public:
  // Compile time. The id a parameter holds until its first use; never a real slot.
  static constexpr AnimatorParameterId kUnresolved = ~AnimatorParameterId{0};

  // Any time, also in constant initialisation. The text must outlive the parameter.
  constexpr AnimatorParameter(const char* text) : text_(text) {}
  constexpr AnimatorParameter(std::string_view text) : text_(text) {}

  // Any time. The slot of this text, made on first sight. Never fails.
  AnimatorParameterId id() const {
    if (id_ == kUnresolved) id_ = resolve(text_);
    return id_;
  }
  // Any time. The text the parameter was made from.
  constexpr std::string_view text() const { return text_; }

  // Any time, no engine needed. The slot for this text, made on first sight.
  static AnimatorParameterId resolve(std::string_view text);

 private:
  std::string_view text_;
  mutable AnimatorParameterId id_ = kUnresolved;
};

class Animator : public Component {
 public:
  Asset controller;    // the controller file; none: the animator does nothing
  float speed = 1.0f;  // multiplies game time for this animator (0 holds it)

  static void fields(Fields<Animator>& f);
  // Joins the animator world. The controller loads at the first parameter call or advance
  // (code that adds an animator sets `controller` first), the parts are bound at its first
  // advance; changing `controller` later has no effect.
  void onCreate() override;

  // Any time after onCreate. Set a parameter the controller declares, of that type; a name it
  // does not declare, or one of another type, is ignored with one warning per animator and
  // name. An int or float parameter also takes the other number type (converted).
  void setBool(const AnimatorParameter& parameter, bool value);
  void setInteger(const AnimatorParameter& parameter, int value);
  void setFloat(const AnimatorParameter& parameter, float value);
  // Sets a trigger until a transition that waits for it is taken, or resetTrigger.
  void setTrigger(const AnimatorParameter& parameter);
  void resetTrigger(const AnimatorParameter& parameter);

  // Any time. The parameter's value (a trigger reads as a bool: true while set); false / 0 for
  // a name the controller does not declare (one warning per animator and name), before
  // onCreate, and without a controller.
  bool getBool(const AnimatorParameter& parameter) const;
  int getInteger(const AnimatorParameter& parameter) const;
  float getFloat(const AnimatorParameter& parameter) const;

  // Any time; for tests and tools, not for game logic. The current state's name (empty without
  // a usable controller); its normalised time (state seconds / clip length: 0 at its start, 1
  // when it has played once, still rising while a loop repeats, held at 1 at the end of a clip
  // that does not loop; 0 for a state without clip); and whether a cross-fade is running.
  std::string_view currentStateName() const;
  float normalizedTime() const;
  bool isInTransition() const;
  // True once the controller has loaded and been checked (false: none, or a bad file).
  bool hasController() const;

 private:
  friend struct AnimatorAccess;
  std::uint32_t animSlot_ = 0;  // 0: not running in an animator world
};

}  // namespace host
