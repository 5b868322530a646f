/*
 * Picks the folders for user data, assets and generated content, and maps asset paths onto them.
 * Both default folders depend on the same installedAssets test, so they turn together from the
 * installed location to the paths compiled in as macros.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace engine::paths {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGeneratedName = "generated";

bool nonEmpty(const char* value) { return value && *value; }

// ../share/tarnquil/assets beside the program, when that holds the game's scenes.
std::optional<fs::path> installedAssets() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  // The first parent_path drops the program's name, the second its folder: /usr/bin/game leads to
  // /usr/share/tarnquil/assets.
  const auto installed = exe.parent_path().parent_path() / "share" / "tarnquil" / "assets";
  if (!fs::is_directory(installed / "scenes", ec)) return std::nullopt;
  return installed;
}

}  // namespace

fs::path userDataFolder() {
  // A relative XDG_DATA_HOME is passed over, as if unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); nonEmpty(xdg) && xdg[0] == '/')
    return fs::path(xdg) / "tarnquil";
  if (const char* home = std::getenv("HOME"); nonEmpty(home))
    return fs::path(home) / ".local" / "share" / "tarnquil";
  return fs::current_path() / "tarnquil-data";
}

fs::path defaultAssetsFolder() { return installedAssets().value_or(TARNQUIL_SOURCE_ASSETS); }

fs::path defaultGeneratedFolder() {
  if (const auto installed = installedAssets()) return *installed / kGeneratedName;
  return TARNQUIL_GENERATED_ASSETS;
}

AssetSearch::AssetSearch(fs::path assets, const fs::path& generated) : assets_(std::move(assets)) {
  std::error_code ec;
  if (!fs::is_directory(assets_ / kGeneratedName, ec)) generated_ = generated;
}

fs::path AssetSearch::find(const fs::path& relative) const {
  auto part = relative.begin();
  // Compares the whole first component, so "generated-old/a.png" stays under the assets folder.
  if (generated_.empty() || part == relative.end() || *part != kGeneratedName)
    return assets_ / relative;
  fs::path inside = generated_;
  // Skips the leading "generated", which generated_ already stands for: generated/ui/a.png becomes
  // ui/a.png inside it.
  for (++part; part != relative.end(); ++part) inside /= *part;
  return inside;
}

const AssetSearch& defaultAssetSearch() {
  // Built on the first call and kept, so later changes on disk do not alter the choice.
  static const AssetSearch search(defaultAssetsFolder(), defaultGeneratedFolder());
  return search;
}

}  // namespace engine::paths
