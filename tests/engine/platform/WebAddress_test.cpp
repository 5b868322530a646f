// Opening web addresses: only plain http(s) addresses reach the opener, each as exactly one
// argument of a program started without a shell; everything else starts nothing. A small
// script stands in for xdg-open and writes down the arguments it was given.
#include "engine/platform/WebAddress.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Log.h"
#include "host/Application.h"

#include "LogLines.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Checks from a table which addresses isWebAddress accepts, then what openUrl really starts. For
// the second part the fixture writes a shell script, makes it the opener and reads back what it
// recorded. Openers run as separate processes, so both reading the record and tearing down wait
// for them first. The opener is a setting shared by the whole program, so the fixture sets it
// before each test and puts xdg-open back afterwards.
TEST(WebAddress, OnlyPlainHttpAddressesAreValid) {
  struct Case {
    const char* url;
    bool valid;
  };
  // Most refused entries break one rule each. Ports show the range from outside: 0 and 65536 both
  // fail, as do a port with no digits and one with a letter in it.
  const Case cases[] = {
      {"https://example.com/a?b=c", true},
      {"http://example.com", true},
      {"HTTPS://Example.COM/", true},
      {"http://localhost:8080/x#frag", true},
      {"https://[::1]:443/", true},
      {"https://192.168.0.1/p", true},
      {"https://example.com/a%20b?q=x&y=(1)!*'$,;:@/?", true},
      {"https://example.com?q", true},
      {"https://example.com#", true},
      {"", false},
      {"example.com", false},
      {"ftp://x", false},
      {"file:///etc/passwd", false},
      {"javascript:x", false},
      {"javascript://x/%0aalert(1)", false},
      {"http:/x", false},
      {"https://", false},
      {"https:///path", false},
      {"https://x; rm -rf ~", false},
      {"https://x/a b", false},
      {"https://x/\n", false},
      {"https://x/\t", false},
      {"https://x/\x7f", false},
      {"https://x/\xc3\xa4", false},
      {"https://user@example.com/", false},
      {"https://bank.example:pw@evil.example/", false},
      {"https://x:0/", false},
      {"https://x:65536/", false},
      {"https://x:/", false},
      {"https://x:8a/", false},
      {"https://x..y/", false},
      {"https://.x/", false},
      {"https://x;y/", false},
      {"https://[::1/", false},
      {"https://[zz]/", false},
      {"https://x/%zz", false},
      {"https://x/%2", false},
      {"https://x/a#b#c", false},
      {"https://x/\"quoted\"", false},
      {"https://x/`id`", false},
      {"https://x/a|b", false},
      {"https://x/a\\b", false},
      {"https://x/<a>", false},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(engine::isWebAddress(c.url, &reason), c.valid) << "\"" << c.url << "\": " << reason;
    if (!c.valid) {
      // A refusal must also say why, since callers have only this text to show.
      EXPECT_FALSE(reason.empty()) << c.url;
    }
  }
}

class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::instance().clear();
    script_ = folder_.path() / "opener.sh";
    // The first line of the record is the argument count, then one line per argument, written to
    // the script's own path plus ".out". The stream is a temporary, so the file is closed before
    // anything runs it.
    std::ofstream(script_) << "#!/bin/sh\n"
                              "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                              " > \"$0.out\"\n";
    fs::permissions(script_, fs::perms::owner_all);
    engine::setUrlOpener(script_.string());
  }
  void TearDown() override {
    // An opener still running could write its record after the test, so it has to end before the
    // fixture goes away.
    engine::waitForUrlOpeners();
    engine::setUrlOpener("xdg-open");
  }

  // What the opener was given for the last address, or "" when it did not run.
  std::string recorded() {
    engine::waitForUrlOpeners();
    const fs::path out = script_.string() + ".out";
    std::ifstream in(out);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Without this, an address that starts nothing would read the record of the address before it.
    // Removing a file that is not there is no error.
    fs::remove(out);
    return text;
  }

  testsupport::TempFolder folder_{"opener"};
  fs::path script_;
};

TEST_F(OpenUrlTest, AValidAddressReachesTheOpenerAsItsOneArgument) {
  // Shell syntax in a valid address stays text: no shell ever sees it.
  const char* const urls[] = {"https://example.com/a?b=c",
                              "http://example.com:8080/p;q=$(touch%20x)&r='1'#top"};
  for (const char* url : urls) {
    EXPECT_TRUE(host::application::openUrl(url)) << url;
    // The count of 1 catches an address split in two, and the second line catches one that was
    // changed on the way.
    EXPECT_EQ(recorded(), "1\n" + std::string(url) + "\n");
  }
  EXPECT_FALSE(fs::exists(folder_.path() / "x"));
}

TEST_F(OpenUrlTest, AnythingElseStartsNothing) {
  const char* const urls[] = {"file:///etc/passwd", "javascript:x", "https://x; rm -rf ~", "",
                              "ftp://x"};
  for (const char* url : urls) {
    engine::Log::instance().clear();
    EXPECT_FALSE(host::application::openUrl(url)) << url;
    EXPECT_EQ(recorded(), "") << url;
    EXPECT_EQ(testsupport::logLinesContaining("not opening the address"), 1) << url;
  }
}

TEST_F(OpenUrlTest, AControlCharacterIsShownEscapedInTheLog) {
  EXPECT_FALSE(host::application::openUrl("https://x/\n[error] forged"));
  // The line break, byte 0x0a, has to appear as the four characters \x0a. Written raw, it would
  // begin a new line that reads like an entry of its own.
  EXPECT_EQ(testsupport::logLinesContaining("\"https://x/\\x0a[error] forged\""), 1);
}

TEST_F(OpenUrlTest, AnOpenerThatCannotStartOrIsTurnedOffOpensNothing) {
  engine::setUrlOpener((folder_.path() / "no-such-opener").string());
  // The address is valid here and below, so the refusal comes from the opener and not from the
  // check of the address.
  EXPECT_FALSE(host::application::openUrl("https://example.com/"));
  EXPECT_EQ(testsupport::logLinesContaining("does not start"), 1);

  engine::setUrlOpener("");
  EXPECT_FALSE(host::application::openUrl("https://example.com/"));
  EXPECT_EQ(testsupport::logLinesContaining("opening addresses is off"), 1);
  EXPECT_EQ(recorded(), "");
}

}  // namespace
