// The log's counts by level: a long run keeps only the newest lines, but must still say how many
// errors and warnings it met in all.
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

namespace {

using host::log::Level;

class LogCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.setEcho(false);
    log_.clear();
  }
  void TearDown() override {
    log_.clear();
    log_.setEcho(true);
  }
  engine::Log& log_ = engine::Log::instance();
};

TEST_F(LogCounts, EachLevelIsCountedOnItsOwnAndClearForgetsThem) {
  log_.write(Level::Info, "a");
  log_.write(Level::Warning, "b");
  log_.write(Level::Warning, "c");
  log_.write(Level::Error, "d");
  EXPECT_EQ(log_.count(Level::Info), 1u);
  EXPECT_EQ(log_.count(Level::Warning), 2u);
  EXPECT_EQ(log_.count(Level::Error), 1u);

  log_.clear();
  for (Level level : {Level::Info, Level::Warning, Level::Error}) EXPECT_EQ(log_.count(level), 0u);
}

TEST_F(LogCounts, LinesDroppedPastTheLimitStillCount) {
  constexpr std::size_t kWritten = engine::Log::kLineLimit + 5;
  for (std::size_t i = 0; i < kWritten; ++i) log_.write(Level::Error, "again");
  EXPECT_EQ(log_.lines().size(), engine::Log::kLineLimit);
  EXPECT_EQ(log_.count(Level::Error), kWritten);
  EXPECT_EQ(log_.count(Level::Warning), 0u);
}

}  // namespace
