// The process-wide log behind host::log. Lines are kept in memory (the newest kLineLimit) for
// the runner's dump, echoed to stderr and appended to a file once one is opened.
#pragma once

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
  void clear() { lines_.clear(); }

  static const char* levelName(host::log::Level level);

 private:
  Log() = default;
  ~Log();
  std::deque<LogLine> lines_;
  std::FILE* file_ = nullptr;
  bool echo_ = true;
};

}  // namespace engine
