/*
 * Stores log messages in memory and copies them to stderr and an optional file, with
 * host::log::write forwarding to the single instance. A message is counted first, then stored,
 * then printed, so one that cannot be stored still counts and is still shown.
 */
#include "engine/platform/Log.h"

#include <system_error>

namespace engine {

static_assert(static_cast<int>(host::log::Level::Error) == 2, "counts_ holds one count per level");

Log& Log::instance() {
  static Log log;
  return log;
}

Log::~Log() { closeFile(); }

const char* Log::levelName(host::log::Level level) {
  switch (level) {
    case host::log::Level::Info:
      return "info";
    case host::log::Level::Warning:
      return "warning";
    case host::log::Level::Error:
      return "error";
  }
  return "info";
}

void Log::write(host::log::Level level, std::string_view message) {
  counts_[index(level)] += 1;
  try {
    // Makes room before adding, so the deque stays within kLineLimit.
    if (lines_.size() >= kLineLimit) lines_.pop_front();
    lines_.push_back({level, std::string(message)});
  } catch (...) {
    // Out of memory: the line still goes to stderr below.
  }
  // A string_view need not end in NUL, so the length goes along as the int that "%.*s" expects.
  const int length = static_cast<int>(message.size());
  if (echo_) std::fprintf(stderr, "[%s] %.*s\n", levelName(level), length, message.data());
  if (file_) {
    std::fprintf(file_, "[%s] %.*s\n", levelName(level), length, message.data());
    // Flushed per line, so the file is up to date if the process dies.
    std::fflush(file_);
  }
}

bool Log::openFile(const std::filesystem::path& path) {
  // The previous file is closed first, so a failed open leaves no log file at all.
  closeFile();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) {
    std::fprintf(stderr, "[warning] cannot open the log file %s\n", path.c_str());
    return false;
  }
  return true;
}

void Log::closeFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace engine

namespace host::log {
void write(Level level, std::string_view message) { engine::Log::instance().write(level, message); }
}  // namespace host::log
