#include "engine/physics/IgnoredPairs.h"

#include <algorithm>
#include <bit>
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

// A table for `pairs` pairs and one more, at most half full.
std::size_t IgnoredPairs::tableSizeFor(std::size_t pairs) {
  std::size_t size = 16;
  while (size < (pairs + 1) * 2) size *= 2;
  return size;
}

void IgnoredPairs::insert(std::uint64_t key) {
  if ((used_ + 1) * 2 > table_.size()) rehash(tableSizeFor(count_));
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
  // Erased marks lengthen every search that passes them: a pool freed one by one left the
  // table full of them. An empty table is cleared; one that is mostly marks is made anew.
  if (count_ == 0) {
    std::fill(table_.begin(), table_.end(), kEmpty);
    used_ = 0;
  } else if ((used_ - count_) * 4 > table_.size()) {
    rehash(tableSizeFor(count_));
  }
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
  if (placed_.size() == side_) {
    const std::size_t side = std::max<std::size_t>(64, side_ * 2);
    if (side > kMaxSide) {
      matrixToTable();
      return 0;
    }
    std::vector<std::uint64_t> grown(side * side / 64, 0);
    for (std::size_t row = 0; row < side_; ++row)
      std::copy_n(matrix_.begin() + row * (side_ / 64), side_ / 64,
                  grown.begin() + row * (side / 64));
    matrix_.swap(grown);
    side_ = side;
  }
  placed_.push_back(id);
  place_[id] = static_cast<std::uint32_t>(placed_.size());
  return place_[id];
}

void IgnoredPairs::matrixToTable() {
  const std::size_t words = side_ / 64;
  count_ = 0;
  for (std::size_t row = 0; row < placed_.size(); ++row)
    for (std::size_t w = row / 64; w < words; ++w)
      for (std::uint64_t bits = matrix_[row * words + w]; bits != 0; bits &= bits - 1) {
        const std::size_t column = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        if (column > row) insert(key(placed_[row], placed_[column]));
      }
  matrixOff_ = true;
  std::vector<std::uint64_t>().swap(matrix_);
  std::vector<std::uint32_t>().swap(place_);
  std::vector<std::uint32_t>().swap(placed_);
}

void IgnoredPairs::setBits(std::uint32_t pa, std::uint32_t pb, bool ignore) {
  for (const auto& [row, column] : {std::pair(pa - 1, pb - 1), std::pair(pb - 1, pa - 1)}) {
    std::uint64_t& word = matrix_[row * (side_ / 64) + column / 64];
    const std::uint64_t mask = std::uint64_t(1) << (column % 64);
    word = ignore ? word | mask : word & ~mask;
  }
}

void IgnoredPairs::set(std::uint32_t a, std::uint32_t b, bool ignore) {
  if (a == b || ignore == contains(a, b)) return;
  if (partners_.size() <= std::max(a, b)) partners_.resize(std::max(a, b) + 1);
  if (!ignore) {
    remove(a, b);
    std::erase(partners_[a], b);
    std::erase(partners_[b], a);
    return;
  }
  // Places first: the matrix may give way to the table on the way.
  const std::uint32_t pa = placeOf(a), pb = placeOf(b);
  if (matrixOff_) {
    insert(key(a, b));
  } else {
    setBits(pa, pb, true);
    ++count_;
  }
  addPartner(a, b);
  addPartner(b, a);
}

void IgnoredPairs::remove(std::uint32_t a, std::uint32_t b) {
  if (matrixOff_) return erase(key(a, b));
  setBits(place_[a], place_[b], false);
  --count_;
}

void IgnoredPairs::addPartner(std::uint32_t id, std::uint32_t other) {
  std::vector<std::uint32_t>& list = partners_[id];
  // Before the list grows, the partners it names whose pair has gone (forgotten on their side)
  // leave it, and each partner is kept once.
  if (list.size() == list.capacity() && !list.empty()) {
    std::erase_if(list, [&](std::uint32_t p) { return !contains(id, p); });
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  list.push_back(other);
}

void IgnoredPairs::forget(std::uint32_t id) {
  if (id >= partners_.size()) return;
  // Each partner's own list keeps `id` until it is next pruned: taking it out of each at once
  // went through every list, and a pool freed one by one through all of them for each member.
  // A partner named there whose pair has gone is passed over.
  for (const std::uint32_t other : partners_[id])
    if (contains(id, other)) remove(id, other);
  partners_[id].clear();
}

}  // namespace engine
