// The application's facts follow the engine's options, quit sets the flag the programs' loops
// read, and the wall clock tells the real time of day in the local zone.
#include "host/Application.h"

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>

#include "engine/platform/WallClock.h"
#include "host/Time.h"

#include "PlatformTestSupport.h"

namespace platformtest {
namespace {

TEST(Application, VersionIsTheBuildsVersion) {
  EXPECT_EQ(host::application::version(), TARNQUIL_VERSION);
  EXPECT_FALSE(host::application::version().empty());
}

TEST(Application, WithoutAnEngineTheFactsAreTheirDefaults) {
  EXPECT_FALSE(host::application::isMobilePlatform());
  EXPECT_FALSE(host::application::isDevelopmentRun());
  EXPECT_EQ(host::application::streamingAssetsPath(), "");
  host::application::quit();  // nothing to ask; must not fail
}

class ApplicationTest : public EngineTest {};

TEST_F(ApplicationTest, MobileAndDevelopmentFlagsFollowTheOptions) {
  for (bool mobile : {false, true}) {
    for (bool dev : {false, true}) {
      engine::EngineOptions options;
      options.mobile = mobile;
      options.dev = dev;
      startEngine(options);
      EXPECT_EQ(host::application::isMobilePlatform(), mobile);
      EXPECT_EQ(host::application::isDevelopmentRun(), dev);
    }
  }
}

TEST_F(ApplicationTest, QuitSetsTheEnginesFlagOnceAndANewEngineStartsWithout) {
  frames(2);
  EXPECT_FALSE(engine().quitRequested());
  host::application::quit();
  host::application::quit();
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_EQ(testsupport::logLinesContaining("the game asked to quit in frame 2"), 1);
  startEngine({});
  EXPECT_FALSE(engine().quitRequested());
}

TEST_F(ApplicationTest, TheStreamingPathIsTheAssetsFoldersStreamingFolder) {
  const std::string path = host::application::streamingAssetsPath();
  EXPECT_EQ(path, streaming().string());
  EXPECT_TRUE(std::filesystem::path(path).is_absolute());
}

TEST(WallClock, NowIsTheSystemsTimeAndItsLocalFieldsAreInRange) {
  const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const host::time::WallTime now = host::time::wallNow();
  const auto after = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  EXPECT_GE(now.seconds, before.time_since_epoch().count());
  EXPECT_LE(now.seconds, after.time_since_epoch().count());

  const host::time::LocalTime local = host::time::localTime(now);
  EXPECT_GE(local.year, 2024);
  EXPECT_TRUE(local.month >= 1 && local.month <= 12);
  EXPECT_TRUE(local.day >= 1 && local.day <= 31);
  EXPECT_TRUE(local.hour >= 0 && local.hour <= 23);
  EXPECT_TRUE(local.minute >= 0 && local.minute <= 59);
  EXPECT_TRUE(local.second >= 0 && local.second <= 60);

  EXPECT_LT(now, now.plusMinutes(1));
  EXPECT_EQ(now.plusMinutes(1), now.plusSeconds(60));
  EXPECT_GT(now, now.plusMinutes(-1));
}

// Sets the time zone for one test (POSIX zone strings need no zone files).
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(WallClock, LocalTimeFollowsTheZoneAndAPinnedClockStands) {
  const host::time::WallTime moment{1700000000};  // 2023-11-14 22:13:20 UTC
  {
    TimeZone utc("UTC0");
    EXPECT_EQ(host::time::localTime(moment), (host::time::LocalTime{2023, 11, 14, 22, 13, 20}));
    EXPECT_EQ(host::time::localTime(moment.plusMinutes(47)),
              (host::time::LocalTime{2023, 11, 14, 23, 0, 20}));
  }
  {
    TimeZone east("XXX-2");  // two hours ahead of UTC: past midnight
    EXPECT_EQ(host::time::localTime(moment), (host::time::LocalTime{2023, 11, 15, 0, 13, 20}));
  }
  // A moment no calendar year of the system can hold falls back to the fields' defaults.
  EXPECT_EQ(host::time::localTime({INT64_MAX}), host::time::LocalTime{});

  engine::pinWallClock(moment);
  EXPECT_EQ(host::time::wallNow(), moment);
  engine::pinWallClock(std::nullopt);
  EXPECT_GT(host::time::wallNow(), moment);
}

}  // namespace
}  // namespace platformtest
