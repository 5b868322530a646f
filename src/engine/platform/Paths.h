// Where the game keeps its files: the user's data folder (settings store, log) follows the XDG
// base-directory rules; the assets folder is found next to the program or in the source tree.
#pragma once

#include <filesystem>

namespace engine::paths {

// $XDG_DATA_HOME/tarnquil, else $HOME/.local/share/tarnquil, else ./tarnquil-data. Not created.
std::filesystem::path userDataFolder();

// The folder holding scenes/ and templates/: ../share/tarnquil/assets beside the program when
// the game is installed, else the source tree's (the runner's --assets overrides both).
std::filesystem::path defaultAssetsFolder();

}  // namespace engine::paths
