// The pairs of collision objects that pass through each other. Bullet keeps such a list on each
// object and searches it from the start for every pair it looks at, which in a volley of pellets
// that all ignore one another means hundreds of comparisons per pair and step. Here a pair is a
// bit of a matrix over the ids that are in any pair (a pool of a thousand takes 128 KB, of four
// thousand 2 MB); past that many ids the pairs move to an open-addressing table, one probe a
// pair (8 bytes a pair, twice over: a full pool of a few thousand makes millions of pairs, and
// as a table alone it took tens of megabytes and missed the cache at nearly every probe). Each
// object's partners are kept as well, so that one freed leaves every pair it is in at once.
//
// Objects are named by small ids that stay unique while the object lives (the world's slots).
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class IgnoredPairs {
 public:
  // Either order of the two ids means the same pair.
  void set(std::uint32_t a, std::uint32_t b, bool ignore);
  bool contains(std::uint32_t a, std::uint32_t b) const {
    if (count_ == 0) return false;
    if (!matrixOff_) {
      const std::uint32_t pa = a < place_.size() ? place_[a] : 0;
      const std::uint32_t pb = b < place_.size() ? place_[b] : 0;
      return pa != 0 && pb != 0 && bit(pa - 1, pb - 1);
    }
    return find(key(a, b)) != kNowhere;
  }
  // The object is about to be freed (its id may come back for another): its pairs go.
  void forget(std::uint32_t id);

  // For asking about many partners at once: an id's row of the matrix (-1 for none: it is in no
  // pair yet, or the matrix is off), and that row's words, one bit for each row, set where the
  // two ignore each other. Rows keep their numbers while the matrix lasts; the words stay valid
  // until the next set().
  std::int32_t rowOf(std::uint32_t id) const {
    return !matrixOff_ && id < place_.size() ? static_cast<std::int32_t>(place_[id]) - 1 : -1;
  }
  const std::uint64_t* rowWords(std::int32_t row) const {
    return matrix_.data() + static_cast<std::size_t>(row) * (side_ / 64);
  }
  std::size_t wordsPerRow() const { return side_ / 64; }
  static constexpr std::size_t kMostWordsPerRow = 64;  // of the widest matrix, 4,096 ids

 private:
  static constexpr std::uint64_t kEmpty = 0;       // ids are never 0, so no pair's key is 0
  static constexpr std::uint64_t kErased = ~0ull;  // keeps later keys of the same run findable
  static constexpr std::size_t kNowhere = ~std::size_t(0);

  static std::uint64_t key(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
  }
  // A present pair goes.
  void remove(std::uint32_t a, std::uint32_t b);
  void addPartner(std::uint32_t id, std::uint32_t other);

  // The table, once the matrix is off; `count_` is then the pairs in it.
  static std::size_t tableSizeFor(std::size_t pairs);
  std::size_t first(std::uint64_t key) const;
  std::size_t find(std::uint64_t key) const;
  void insert(std::uint64_t key);
  void erase(std::uint64_t key);
  void rehash(std::size_t size);

  // The matrix: an id's row and column, given when it first takes part in a pair.
  static constexpr std::size_t kMaxSide = kMostWordsPerRow * 64;  // 2 MB; then the table alone
  bool bit(std::uint32_t row, std::uint32_t column) const {
    return (matrix_[row * (side_ / 64) + column / 64] >> (column % 64)) & 1;
  }
  void setBits(std::uint32_t pa, std::uint32_t pb, bool ignore);  // places, 1-based
  std::uint32_t placeOf(std::uint32_t id);                        // 0 once the matrix is off
  void matrixToTable();

  std::size_t count_ = 0;             // pairs
  std::vector<std::uint64_t> table_;  // a power of two long, at most half of it in use
  std::size_t used_ = 0;              // slots holding a pair or an erased mark
  // By id: its partners, and perhaps some whose pair has gone or twice the same (addPartner).
  std::vector<std::vector<std::uint32_t>> partners_;
  std::vector<std::uint32_t> place_;   // by id: its row + 1, 0 for none yet
  std::vector<std::uint32_t> placed_;  // by row: the id
  std::vector<std::uint64_t> matrix_;  // side_ rows of side_ bits, both orders of each pair set
  std::size_t side_ = 0;
  bool matrixOff_ = false;  // more ids took part than kMaxSide
};

}  // namespace engine
