#include "engine/physics/IgnoredPairs.h"

#include <algorithm>

namespace engine {

std::size_t IgnoredPairs::first(std::uint64_t key) const {
  key ^= key >> 31;
  key *= 0x9E3779B97F4A7C15ull;
  key ^= key >> 29;
  return static_cast<std::size_t>(key) & (table_.size() - 1);
}

std::size_t IgnoredPairs::find(std::uint64_t key) const {
  for (std::size_t at = first(key);; at = (at + 1) & (table_.size() - 1)) {
    if (table_[at] == key) return at;
    if (table_[at] == kEmpty) return kNowhere;
  }
}

void IgnoredPairs::insert(std::uint64_t key) {
  if ((used_ + 1) * 2 > table_.size()) {
    std::size_t size = 16;
    while (size < (count_ + 1) * 2) size *= 2;
    rehash(size);
  }
  std::size_t at = first(key);
  while (table_[at] != kEmpty && table_[at] != kErased) at = (at + 1) & (table_.size() - 1);
  if (table_[at] == kEmpty) ++used_;
  table_[at] = key;
  ++count_;
}

void IgnoredPairs::erase(std::uint64_t key) {
  const std::size_t at = find(key);
  if (at == kNowhere) return;
  table_[at] = kErased;
  --count_;
}

void IgnoredPairs::rehash(std::size_t size) {
  std::vector<std::uint64_t> old(size, kEmpty);
  old.swap(table_);
  count_ = used_ = 0;
  for (const std::uint64_t key : old)
    if (key != kEmpty && key != kErased) insert(key);
}

void IgnoredPairs::set(std::uint32_t a, std::uint32_t b, bool ignore) {
  if (a == b) return;
  const std::uint64_t k = key(a, b);
  const bool present = count_ != 0 && find(k) != kNowhere;
  if (ignore == present) return;
  if (partners_.size() <= std::max(a, b)) partners_.resize(std::max(a, b) + 1);
  if (ignore) {
    insert(k);
    partners_[a].push_back(b);
    partners_[b].push_back(a);
  } else {
    erase(k);
    std::erase(partners_[a], b);
    std::erase(partners_[b], a);
  }
}

void IgnoredPairs::forget(std::uint32_t id) {
  if (id >= partners_.size()) return;
  for (const std::uint32_t other : partners_[id]) {
    erase(key(id, other));
    std::erase(partners_[other], id);
  }
  partners_[id].clear();
}

}  // namespace engine
