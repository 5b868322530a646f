// host::AudioClip over ClipData, and the table AudioClip::load keeps: one decoded clip per full
// path, and the paths already reported as failing, so a bad file costs one log line however
// often game code asks for it.
#include <algorithm>
#include <climits>
#include <fstream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/ClipData.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileBytes.h"
#include "engine/platform/Paths.h"
#include "host/Audio.h"
#include "host/Log.h"

namespace engine {
namespace {

// Both are keyed by the normalised full path, and load() puts a path in one or the other, never
// both.
struct ClipCache {
  std::unordered_map<std::string, host::AudioClip> loaded;
  std::unordered_set<std::string> failed;
};

ClipCache& clipCache() {
  static ClipCache cache;
  return cache;
}

// Starts at 1 and is not reset by clearClipCache(), so a file decoded again after a clear gets a
// new serial.
std::uint64_t nextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

// Compares whole path parts, so a name such as "a..b.wav" passes and only a part that is exactly
// ".." is refused.
bool insideAssets(const std::string& path) {
  const std::filesystem::path relative(path);
  return !relative.is_absolute() &&
         std::none_of(relative.begin(), relative.end(),
                      [](const std::filesystem::path& part) { return part == ".."; });
}

}  // namespace

// Forgetting the failures too lets a file that could not be loaded before be tried again.
void clearClipCache() {
  clipCache().loaded.clear();
  clipCache().failed.clear();
}

}  // namespace engine

namespace host {

AudioClip AudioClip::load(const Asset& sound) {
  const engine::Engine* running = engine::Engine::running();
  const engine::paths::AssetSearch& search =
      running ? running->assetSearch() : engine::paths::defaultAssetSearch();
  // Normalising makes "a/./b.wav" and "a/b.wav" share one entry.
  const std::string path = search.find(sound.path()).lexically_normal().string();

  engine::ClipCache& cache = engine::clipCache();
  if (const auto it = cache.loaded.find(path); it != cache.loaded.end()) return it->second;
  if (cache.failed.count(path)) return {};

  auto data = std::make_shared<ClipData>();
  std::vector<std::uint8_t> bytes;
  std::string error;
  bool decoded = false;
  // The reference is checked before the file is read, and decoding runs only on bytes that were
  // read, so the error tells of the first step that failed.
  if (sound.empty())
    error = "empty asset reference";
  else if (!engine::insideAssets(sound.path()))
    error = "asset paths stay inside the assets folder";
  else
    decoded = engine::readFileBytes(path, engine::files::kSound, bytes, error) &&
              engine::decodeSound(bytes, *data, error);
  if (!decoded) {
    log::warning("no sound " + path + ": " + error);
    cache.failed.insert(path);
    return {};
  }
  // The clip keeps the reference that first led to this path; a later one spelled differently gets
  // the same clip, with this asset, from the cache.
  data->asset = sound;
  data->serial = engine::nextSerial();
  // The data is moved away here, so its asset and serial have to be set before.
  AudioClip clip(std::move(data));
  cache.loaded.emplace(path, clip);
  return clip;
}

float AudioClip::length() const { return data_ ? float(data_->length()) : 0.0f; }
int AudioClip::channels() const { return data_ ? data_->channels : 0; }
int AudioClip::frequency() const { return data_ ? data_->rate : 0; }
// Clamped because a frame count may not fit an int: 3000000000 frames report as 2147483647.
int AudioClip::samples() const {
  return data_ ? int(std::min<std::size_t>(data_->frames(), INT_MAX)) : 0;
}

// Returning a reference needs an object that outlives the call, hence the static for a clip
// without data.
const Asset& AudioClip::asset() const {
  static const Asset none;
  return data_ ? data_->asset : none;
}

}  // namespace host
