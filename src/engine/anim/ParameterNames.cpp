#include "engine/anim/ParameterNames.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace engine::anim {
namespace {

struct Table {
  // A deque never moves its elements, so the map's keys may view the stored strings.
  std::deque<std::string> texts;
  std::unordered_map<std::string_view, host::AnimatorParameterId> ids;
};

Table& table() {
  static Table names;
  return names;
}

}  // namespace

host::AnimatorParameterId resolveParameterName(std::string_view text) {
  Table& t = table();
  if (auto found = t.ids.find(text); found != t.ids.end()) return found->second;
  const auto id = static_cast<host::AnimatorParameterId>(t.texts.size());
  const std::string& stored = t.texts.emplace_back(text);
  t.ids.emplace(std::string_view(stored), id);
  return id;
}

}  // namespace engine::anim

host::AnimatorParameterId host::AnimatorParameter::resolve(std::string_view text) {
  return engine::anim::resolveParameterName(text);
}
