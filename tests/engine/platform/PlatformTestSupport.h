// Shared pieces of the platform tests: an engine with the standard services on a temporary
// folder that serves as its assets folder (the streaming folder is made inside it), and small
// file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/services/StandardServices.h"

#include "LogLines.h"
#include "TempFolder.h"

namespace platformtest {

// Gives engine tests a fresh engine in a temporary folder, plus two helpers that write and read
// whole files. SetUp clears the shared log before it starts the engine, so lines from earlier
// tests are not counted. A test may call startEngine again to restart with other options on the
// same files. engine() and frames() dereference the pointer, so after stopEngine() they need a new
// startEngine() first.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string readFile(const std::filesystem::path& path) {
  // A file that cannot be opened reads as no bytes, just like an empty one.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::instance().clear();
    startEngine({});
  }
  void TearDown() override { engine_.reset(); }

  void startEngine(engine::EngineOptions options) {
    // The old engine must go before the new one is built: assignment alone would construct the
    // second while the first still used the same settings file.
    engine_.reset();
    options.assets = folder_.path() / "assets";
    options.storeFile = folder_.path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine::startStandardServices(*engine_, folder_.path() / "navmesh");
  }
  void stopEngine() { engine_.reset(); }

  engine::Engine& engine() { return *engine_; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->runFrame(1.0 / 120);
  }
  const std::filesystem::path& root() const { return folder_.path(); }
  std::filesystem::path assets() const { return folder_.path() / "assets"; }
  std::filesystem::path streaming() const { return assets() / "streaming"; }

 private:
  testsupport::TempFolder folder_{"platform"};
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace platformtest
