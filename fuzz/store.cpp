// The settings store file: the bytes become the SQLite file the store opens, with nothing left
// of the input before (journal, write-ahead log, a damaged file moved aside), then it is read and
// written as the game does.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/store/SettingsStore.h"

#include "FuzzFile.h"
#include "FuzzLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder = fuzz::scratchFolder() / "store";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  const auto file = fuzz::writeScratch("store/settings.db", data, size);
  engine::SettingsStore store(file);
  std::size_t count = 0;
  store.forEachEntry([&](std::string_view, const engine::SettingsStore::Value&) { ++count; });
  (void)store.readInt("Volume", 0);
  (void)store.readFloat("Sensitivity", 1);
  // A change and the same value again, as a settings menu makes them.
  store.writeInt("Volume", int(count) + 1);
  store.writeInt("Volume", int(count) + 1);
  store.writeFloat("Sensitivity", 0.5f);
  return 0;
}
