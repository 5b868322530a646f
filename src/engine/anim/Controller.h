// A controller file read and checked (its format is documented atop host/Animator.h): the
// parameters, states and transitions one or many animators share. Everything is resolved to
// indexes when the file loads, so an animator's frame never compares a name; the parameter
// names go through the process-wide table (ParameterNames.h), and slotOf() turns such an id into
// this controller's parameter index with one array read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/Animator.h"

namespace engine::anim {

enum class ParameterType : std::uint8_t { Bool, Int, Float, Trigger };

// A parameter's value: bools and triggers are 0 or 1 in `i`, floats live in `f`.
struct ParameterValue {
  std::int32_t i = 0;
  float f = 0.0f;
};

struct ParameterDecl {
  std::string name;
  host::AnimatorParameterId id = 0;
  ParameterType type = ParameterType::Bool;
  ParameterValue initial;
};

enum class ConditionOp : std::uint8_t { Equals, NotEquals, Greater, Less, TriggerSet };

struct Condition {
  std::uint32_t parameter = 0;  // index into Controller::parameters
  ConditionOp op = ConditionOp::Equals;
  ParameterValue value;  // bool and int in `i`, float in `f`
};

// Where a state's clip comes from: a file under the assets folder and, for glTF, an animation
// of it by name. An empty file: the state has no clip.
struct ClipSource {
  std::string file;
  std::string animation;
};

struct StateDecl {
  std::string name;
  ClipSource clip;
  float speed = 1.0f;
  bool loop = true;
};

struct Transition {
  static constexpr std::int32_t kAnyState = -1;
  std::int32_t from = kAnyState;  // a state index, or kAnyState
  std::uint32_t to = 0;
  std::uint32_t firstCondition = 0;  // into Controller::conditions
  std::uint32_t conditionCount = 0;
  bool hasExitTime = false;
  float exitTime = 0.0f;  // normalised time of the source state
  float fade = 0.0f;      // game seconds
};

struct Controller {
  static constexpr std::int32_t kNotDeclared = -1;

  std::string path;
  std::vector<ParameterDecl> parameters;
  std::vector<StateDecl> states;        // at least one
  std::vector<Transition> transitions;  // "*" ones first, then the others, each in file order
  std::vector<Condition> conditions;
  std::uint32_t start = 0;
  // Parameter index by name id; ids past its end were never declared here.
  std::vector<std::int32_t> slotById;

  std::int32_t slotOf(host::AnimatorParameterId id) const {
    return id < slotById.size() ? slotById[id] : kNotDeclared;
  }
};

// Whether a clip file is glTF (.gltf or .glb, in any case) rather than a clip file.
bool isGltf(const std::string& file);

// Any time. Reads and checks a controller file. False with "path:line:column: reason" (or
// "path: reason" for a file that cannot be read) in `error`.
bool loadController(const std::filesystem::path& file, Controller& controller, std::string& error);

}  // namespace engine::anim
