// What the two command lines accept (the refusals are checked against the binary in
// SimBinary_test.cpp): every option lands in its own field, in both spellings of a value.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SimRunner.h"

namespace {

// One command line carries every option with a value unlike the others, so a value that lands in
// the wrong field fails its check. Values come both as a separate argument and joined with an
// equals sign.
TEST(Options, EverySimOptionLandsInItsField) {
  const std::vector<std::string> args = {
      "--scene",    "Level 1",     "--assets", "a",         "--frames", "0",
      "--dt=0.25",  "--input",     "in.json",  "--store",   "s.db",     "--seed",
      "4294967295", "--mobile",    "--dev",    "--dump",    "d.json",   "--trace",
      "t.jsonl",    "--frames=12", "--record", "r.tqreplay"};
  const app::SimOptions o = app::parseSimOptions(args);
  EXPECT_EQ(o.scene, "Level 1");
  EXPECT_EQ(o.assets, "a");
  // The first --frames is followed by a separate 0 and the second is joined as --frames=12, so the
  // override also holds across the two spellings.
  EXPECT_EQ(o.frames, 12);  // the later one wins
  EXPECT_EQ(o.dt, 0.25);
  EXPECT_EQ(o.input, "in.json");
  EXPECT_EQ(o.store, "s.db");
  // 4294967295 is 2^32 − 1, the largest 32-bit unsigned value; reading the seed through a signed
  // 32-bit integer would fail here.
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_TRUE(o.mobile);
  EXPECT_TRUE(o.dev);
  EXPECT_EQ(o.dump, "d.json");
  EXPECT_EQ(o.trace, "t.jsonl");
  EXPECT_EQ(o.record, "r.tqreplay");
  EXPECT_EQ(o.replay, "");
  EXPECT_FALSE(o.help);

  // Whether --store was given decides the kind of store: a named file gives File and its path,
  // none gives Temporary.
  const app::RunConfig config = app::RunConfig::fromSim(o);
  EXPECT_EQ(config.store, app::RunConfig::Store::File);
  EXPECT_EQ(config.storeFile, "s.db");
  EXPECT_EQ(
      app::RunConfig::fromSim(app::parseSimOptions(std::vector<std::string>{"--scene", "x"})).store,
      app::RunConfig::Store::Temporary);
}

// A replay takes its scene, seed, input, store and flags from the recording: only where its
// output goes may be given beside it.
TEST(Options, ReplayTakesOnlyOutputsBesideIt) {
  using Args = std::vector<std::string>;
  const app::SimOptions o = app::parseSimOptions(
      Args{"--replay", "r.tqreplay", "--assets", "a", "--dump", "d.json", "--trace", "t.jsonl"});
  EXPECT_EQ(o.replay, "r.tqreplay");
  // --replay stands in for --scene, so the parser accepts the line without one and leaves the
  // field empty.
  EXPECT_EQ(o.scene, "");
  EXPECT_EQ(o.dump, "d.json");
  // Each option is tried alone beside --replay, so the refusal must come from that option and name
  // it.
  for (const Args& extra : {Args{"--scene", "1"}, Args{"--seed", "2"}, Args{"--input", "i.json"},
                            Args{"--store", "s.db"}, Args{"--frames", "5"}, Args{"--mobile"},
                            Args{"--record", "again.tqreplay"}}) {
    Args args{"--replay", "r.tqreplay"};
    args.insert(args.end(), extra.begin(), extra.end());
    // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE is
    // reached only when the parser accepts the line.
    try {
      app::parseSimOptions(args);
      ADD_FAILURE() << extra[0] << " was taken beside --replay";
    } catch (const app::OptionError& e) {
      // extra[0] is the option without its value: for --seed 2 the text starts with "--seed cannot
      // go with --replay".
      EXPECT_EQ(std::string(e.what()),
                extra[0] + " cannot go with --replay: the recording decides it");
    }
  }
  EXPECT_NE(app::simUsage().find("--record FILE"), std::string::npos);
  EXPECT_NE(app::simUsage().find("--replay FILE"), std::string::npos);
}

TEST(Options, SimDefaultsAndHelpWithoutAScene) {
  const app::SimOptions o = app::parseSimOptions(std::vector<std::string>{"--scene", "x"});
  EXPECT_EQ(o.frames, 600);
  // Doubles are compared exactly, so the default has to be the double nearest 1/120, not a rounded
  // decimal such as 0.0083.
  EXPECT_EQ(o.dt, 1.0 / 120.0);
  EXPECT_EQ(o.seed, 1u);
  EXPECT_TRUE(o.assets.empty() && o.store.empty() && o.input.empty());
  EXPECT_TRUE(app::parseSimOptions(std::vector<std::string>{"--help"}).help);
  // The engine's own cap is allowed exactly.
  EXPECT_EQ(
      app::parseSimOptions(std::vector<std::string>{"--scene", "x", "--dt", "0.33333333333333333"})
          .dt,
      1.0 / 3.0);
}

// --version needs nothing else, like --help, but the rest of the line is still checked.
TEST(Options, VersionOnBothPrograms) {
  const std::vector<std::string> alone{"--version"};
  EXPECT_TRUE(app::parseSimOptions(alone).version);
  EXPECT_TRUE(app::parseGameOptions(alone).version);
  // The flag takes no value, so the joined form is refused, and an unknown option after it still
  // throws: --version does not end the parsing early.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--version=1"}, {"--version", "--colour"}}) {
    SCOPED_TRACE(bad[0]);
    EXPECT_THROW(app::parseSimOptions(bad), app::OptionError);
    EXPECT_THROW(app::parseGameOptions(bad), app::OptionError);
  }
  // The version macro must be a string literal, since it is joined to its neighbours at compile
  // time. Only the start is compared, which leaves the build's own text free.
  EXPECT_TRUE(app::versionLine("tarnquil").starts_with("tarnquil " TARNQUIL_VERSION " (build "));
  EXPECT_NE(app::simUsage().find("--version"), std::string::npos);
  EXPECT_NE(app::gameUsage().find("--version"), std::string::npos);
}

TEST(Options, GameOptions) {
  const app::GameOptions defaults = app::parseGameOptions({});
  EXPECT_EQ(defaults.scene, "splash");
  EXPECT_FALSE(defaults.windowed);
  const app::GameOptions o = app::parseGameOptions(
      std::vector<std::string>{"--scene", "0", "--windowed", "1280x720", "--mobile", "--dev"});
  EXPECT_EQ(o.scene, "0");
  // ASSERT ends the test here when no size was parsed, before the lines below dereference it.
  ASSERT_TRUE(o.windowed);
  EXPECT_EQ(o.windowed->width, 1280);
  EXPECT_EQ(o.windowed->height, 720);
  EXPECT_TRUE(o.mobile && o.dev);
  // In order: no separator, no height, no width, a zero width, a third part and a negative width.
  for (const char* bad : {"1280", "1280x", "x720", "0x720", "1280x720x2", "-5x5"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(app::parseGameOptions(std::vector<std::string>{"--windowed", bad}),
                 app::OptionError);
  }
  // --frames belongs to the simulator's command line; the game's parser does not share it.
  EXPECT_THROW(app::parseGameOptions(std::vector<std::string>{"--frames", "3"}), app::OptionError);
}

TEST(Options, GameSeed) {
  EXPECT_FALSE(app::parseGameOptions({}).seed);
  EXPECT_EQ(app::parseGameOptions(std::vector<std::string>{"--seed", "4294967295"}).seed,
            4294967295u);
  EXPECT_EQ(app::parseGameOptions(std::vector<std::string>{"--seed=0"}).seed, 0u);
  // 4294967296 is one past the 32-bit range, and -1 must be refused instead of wrapping round to
  // 4294967295.
  for (const char* bad : {"-1", "4294967296", "1.5", "x", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(app::parseGameOptions(std::vector<std::string>{"--seed", bad}), app::OptionError);
  }
}

TEST(Options, GameQuality) {
  using Quality = app::GameOptions::Quality;
  EXPECT_EQ(app::parseGameOptions({}).quality, Quality::Automatic);
  EXPECT_EQ(app::parseGameOptions(std::vector<std::string>{"--quality", "low"}).quality,
            Quality::Low);
  EXPECT_EQ(app::parseGameOptions(std::vector<std::string>{"--quality=high"}).quality,
            Quality::High);
  EXPECT_NE(app::gameUsage().find("--quality Q"), std::string::npos);
  // Only the exact lower-case words count, and an empty value is an error, not another way to ask
  // for Automatic.
  for (const char* bad : {"", "medium", "LOW", "1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(app::parseGameOptions(std::vector<std::string>{"--quality", bad}),
                 app::OptionError);
  }
}

TEST(Options, ScreenshotsOnTheWay) {
  const app::GameOptions o = app::parseGameOptions(std::vector<std::string>{
      "--screenshot-at", "2.5:early.png", "--screenshot-at=0:/tmp/a:b.png"});
  // The option adds up: each use appends an entry in command-line order, where a repeated --frames
  // replaces the earlier value.
  ASSERT_EQ(o.screenshotsAt.size(), 2u);
  EXPECT_EQ(o.screenshotsAt[0].seconds, 2.5);
  EXPECT_EQ(o.screenshotsAt[0].file, "early.png");
  EXPECT_EQ(o.screenshotsAt[1].seconds, 0.0);
  EXPECT_EQ(o.screenshotsAt[1].file, "/tmp/a:b.png");  // only the first colon splits
  // Both the time and the file name must be present. The time must also be finite and not
  // negative: nan and 1e999, which overflows a double, are refused though number parsers may read
  // them.
  for (const char* bad : {"2.5", "2.5:", ":a.png", "-1:a.png", "x:a.png", "nan:a.png", "1e999:a"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(app::parseGameOptions(std::vector<std::string>{"--screenshot-at", bad}),
                 app::OptionError);
  }
}

}  // namespace
