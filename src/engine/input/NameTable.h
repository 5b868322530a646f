// The process-wide table of input names. Every name the game, a scene, the runner's script or an
// on-screen control ever uses gets one slot, made the first time the text is seen and kept for
// the life of the process, so that a host::input::Name may cache its id in a constant and every
// engine::Input (tests make many) indexes its per-name state by the same ids. One thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/Input.h"

namespace engine {

using host::input::NameId;

class NameTable {
 public:
  static NameTable& instance();

  // The slot for this text, made on first sight (the empty text is a name like any other).
  NameId resolve(std::string_view text);
  // The text of a slot; empty for an id the table never gave out.
  std::string_view text(NameId id) const;
  // How many slots exist; every id below this is valid.
  std::size_t size() const { return texts_.size(); }

 private:
  NameTable() = default;
  // A deque never moves its elements, so the map's keys may view the stored strings.
  std::deque<std::string> texts_;
  std::unordered_map<std::string_view, NameId> ids_;
};

}  // namespace engine
