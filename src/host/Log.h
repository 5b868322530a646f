// The host's log: one line per event, kept for the runner's dump, written to stderr and to
// tarnquil.log in the user's data folder.
#pragma once

#include <string_view>

namespace host::log {

enum class Level { Info, Warning, Error };

// Any time. Never throws; a line that cannot reach the file still reaches stderr.
void write(Level level, std::string_view message);

inline void info(std::string_view message) { write(Level::Info, message); }
inline void warning(std::string_view message) { write(Level::Warning, message); }
inline void error(std::string_view message) { write(Level::Error, message); }

}  // namespace host::log
