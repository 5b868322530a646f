// The process-wide log behind host::log. Lines are kept in memory (the newest kLineLimit) for
// the runner's dump, echoed to stderr and appended to a file once one is opened. Every line is
// also counted by its level, past the limit too, so that a long run can say how many errors it
// met after the oldest lines have gone.
#pragma once

#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/Log.h"

namespace engine {

struct LogLine {
  host::log::Level level;
  std::string text;
};

class Log {
 public:
  static constexpr std::size_t kLineLimit = 10000;

  static Log& instance();

  void write(host::log::Level level, std::string_view message);
  // Appends every later line to this file; false (and a warning on stderr) when it cannot open.
  bool openFile(const std::filesystem::path& path);
  void closeFile();
  void setEcho(bool toStderr) { echo_ = toStderr; }

  const std::deque<LogLine>& lines() const { return lines_; }
  // Lines written at `level` since the last clear(), those dropped past kLineLimit included.
  std::size_t count(host::log::Level level) const { return counts_[index(level)]; }
  // Forgets the kept lines and the counts.
  void clear() {
    lines_.clear();
    counts_ = {};
  }

  static const char* levelName(host::log::Level level);

 private:
  Log() = default;
  ~Log();
  static std::size_t index(host::log::Level level) { return static_cast<std::size_t>(level); }
  std::deque<LogLine> lines_;
  std::array<std::size_t, 3> counts_{};  // by level: info, warning, error
  std::FILE* file_ = nullptr;
  bool echo_ = true;
};

}  // namespace engine
