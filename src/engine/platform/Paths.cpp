#include "engine/platform/Paths.h"

#include <cstdlib>
#include <system_error>

namespace engine::paths {

namespace {
bool nonEmpty(const char* value) { return value && *value; }
}  // namespace

std::filesystem::path userDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); nonEmpty(xdg) && xdg[0] == '/')
    return std::filesystem::path(xdg) / "tarnquil";
  if (const char* home = std::getenv("HOME"); nonEmpty(home))
    return std::filesystem::path(home) / ".local" / "share" / "tarnquil";
  return std::filesystem::current_path() / "tarnquil-data";
}

std::filesystem::path defaultAssetsFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = exe.parent_path().parent_path() / "share" / "tarnquil" / "assets";
    if (std::filesystem::is_directory(installed / "scenes", ec)) return installed;
  }
  return TARNQUIL_SOURCE_ASSETS;
}

}  // namespace engine::paths
