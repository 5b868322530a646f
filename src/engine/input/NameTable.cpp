#include "engine/input/NameTable.h"

namespace engine {

NameTable& NameTable::instance() {
  static NameTable table;
  return table;
}

NameId NameTable::resolve(std::string_view text) {
  if (auto found = ids_.find(text); found != ids_.end()) return found->second;
  const auto id = static_cast<NameId>(texts_.size());
  const std::string& stored = texts_.emplace_back(text);
  ids_.emplace(std::string_view(stored), id);
  return id;
}

std::string_view NameTable::text(NameId id) const {
  return id < texts_.size() ? std::string_view(texts_[id]) : std::string_view();
}

}  // namespace engine

// The host's Name resolves through the same table; it needs no engine instance, so names may be
// resolved before the engine starts and stay valid across engines.
host::input::NameId host::input::Name::resolve(std::string_view text) {
  return engine::NameTable::instance().resolve(text);
}
