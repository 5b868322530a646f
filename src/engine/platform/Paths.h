// Where the game keeps its files: the user's data folder (settings store, log) follows the XDG
// base-directory rules; the assets folder is found next to the program or in the source tree,
// and the generated content (pictures and sounds the build makes) beside the installed assets
// or in the build tree, never in the source tree.
#pragma once

#include <filesystem>

namespace engine::paths {

// $XDG_DATA_HOME/tarnquil, else $HOME/.local/share/tarnquil, else ./tarnquil-data. Not created.
std::filesystem::path userDataFolder();

// The folder holding scenes/ and templates/: ../share/tarnquil/assets beside the program when
// the game is installed, else the source tree's (the runner's --assets overrides both).
std::filesystem::path defaultAssetsFolder();

// The folder that "generated/..." asset paths name: ../share/tarnquil/assets/generated beside
// the program when the game is installed, else the build tree's, where tarnquil-content writes.
std::filesystem::path defaultGeneratedFolder();

// How an asset path ("asset:PATH" in a scene, a font's file) becomes a file. Everything is found
// under the assets folder, except that paths under generated/ are found in the generated folder
// when the assets folder has no generated/ of its own; a folder that has one (an installed
// game's, or one given with --assets) uses it. Which of the two holds generated/ is settled once,
// when the search is made, so that finding a file asks the disk nothing.
class AssetSearch {
 public:
  AssetSearch(std::filesystem::path assets, const std::filesystem::path& generated);

  const std::filesystem::path& assetsFolder() const { return assets_; }
  // The file `relative` names, whether or not it exists; a caller that refuses paths leaving
  // the assets folder ("..", absolute) checks that first.
  std::filesystem::path find(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path assets_;
  std::filesystem::path generated_;  // empty: generated/ is the assets folder's own
};

// The search over defaultAssetsFolder() and defaultGeneratedFolder(), for loads made while no
// engine runs.
const AssetSearch& defaultAssetSearch();

}  // namespace engine::paths
