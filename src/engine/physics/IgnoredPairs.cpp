#include "engine/physics/IgnoredPairs.h"

#include <algorithm>
#include <utility>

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

std::uint32_t IgnoredPairs::placeOf(std::uint32_t id) {
  if (matrixOff_) return 0;
  if (place_.size() <= id) place_.resize(id + 1, 0);
  if (place_[id] != 0) return place_[id];
  if (placed_ == side_) {
    const std::size_t side = std::max<std::size_t>(64, side_ * 2);
    if (side > kMaxSide) {
      matrixOff_ = true;
      std::vector<std::uint64_t>().swap(matrix_);
      return 0;
    }
    std::vector<std::uint64_t> grown(side * side / 64, 0);
    for (std::size_t row = 0; row < side_; ++row)
      std::copy_n(matrix_.begin() + row * (side_ / 64), side_ / 64,
                  grown.begin() + row * (side / 64));
    matrix_.swap(grown);
    side_ = side;
  }
  place_[id] = ++placed_;
  return placed_;
}

void IgnoredPairs::mark(std::uint32_t a, std::uint32_t b, bool ignore) {
  // A pair that goes was in the matrix, so both ids have their place (unless it is off).
  const std::uint32_t pa = ignore ? placeOf(a) : (a < place_.size() ? place_[a] : 0);
  const std::uint32_t pb = ignore ? placeOf(b) : (b < place_.size() ? place_[b] : 0);
  if (matrixOff_ || pa == 0 || pb == 0) return;
  for (const auto& [row, column] : {std::pair(pa - 1, pb - 1), std::pair(pb - 1, pa - 1)}) {
    std::uint64_t& word = matrix_[row * (side_ / 64) + column / 64];
    const std::uint64_t mask = std::uint64_t(1) << (column % 64);
    word = ignore ? word | mask : word & ~mask;
  }
}

void IgnoredPairs::set(std::uint32_t a, std::uint32_t b, bool ignore) {
  if (a == b) return;
  const std::uint64_t k = key(a, b);
  const bool present = count_ != 0 && find(k) != kNowhere;
  if (ignore == present) return;
  if (partners_.size() <= std::max(a, b)) partners_.resize(std::max(a, b) + 1);
  mark(a, b, ignore);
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
    mark(id, other, false);
    std::erase(partners_[other], id);
  }
  partners_[id].clear();
}

}  // namespace engine
