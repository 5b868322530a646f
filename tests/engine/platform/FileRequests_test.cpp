// File requests in the streaming folder: they complete in a later frame, never in the call or
// frame that made them; only files inside the folder are read, however the path tries to
// leave it; and a routine waiting for one resumes once it is done.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "engine/platform/LogText.h"
#include "host/Application.h"
#include "host/Component.h"
#include "host/Files.h"
#include "host/Registry.h"
#include "host/Scene.h"
#include "host/Time.h"

#include "PlatformTestSupport.h"

namespace platformtest {
namespace {

namespace fs = std::filesystem;
using host::files::FileRequest;

// Bytes no text reader would keep intact: a NUL, a high byte, a line break.
const std::string kBytes("tarn\0quil\xff\r\n", 12);

// Asks for a file in its frame hook (once) or from a routine, and records the frames.
class Reader : public host::Component {
 public:
  std::string askInFrame;
  std::shared_ptr<FileRequest> asked;
  long askedIn = 0;

  std::optional<long> resumedIn;
  std::string resumedWith;

  void onFrame() override {
    if (askInFrame.empty()) return;
    asked = host::files::request(askInFrame);
    askedIn = host::time::frameCount();
    askInFrame.clear();
  }
  host::Routine load(std::string path) {
    auto file = host::files::request(path);
    askedIn = host::time::frameCount();
    co_await host::waitFor(*file);
    resumedIn = host::time::frameCount();
    resumedWith = file->succeeded() ? std::string(file->text()) : "error: " + file->error();
  }
};

class FileRequestsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host::registry().component<Reader>("Reader");
    writeFile(streaming() / "hello.bin", kBytes);
  }
  Reader& reader() {
    if (!reader_) reader_ = &host::scene::create("Reader").addComponent<Reader>();
    return *reader_;
  }

 private:
  Reader* reader_ = nullptr;
};

TEST_F(FileRequestsTest, AFileCompletesInTheNextFrameWithItsBytes) {
  // Made before the first frame: not in the call, done in frame 1.
  auto early = host::files::request("hello.bin");
  EXPECT_FALSE(early->done());
  frames(1);
  ASSERT_TRUE(early->done());
  EXPECT_TRUE(early->succeeded()) << early->error();
  EXPECT_EQ(early->text(), kBytes);
  EXPECT_EQ(early->bytes().size(), kBytes.size());
  EXPECT_EQ(early->error(), "");

  // Made in a frame hook, by the absolute path the game builds from the folder's: still pending
  // when that frame is over, done in the next.
  const std::string absolute = host::application::streamingAssetsPath() + "/hello.bin";
  reader().askInFrame = absolute;
  frames(1);
  ASSERT_TRUE(reader().asked);
  EXPECT_FALSE(reader().asked->done()) << "completed in the frame it was made in";
  frames(1);
  EXPECT_TRUE(reader().asked->succeeded()) << reader().asked->error();
  EXPECT_EQ(reader().asked->text(), kBytes);
  EXPECT_EQ(reader().asked->path(), absolute);
}

TEST_F(FileRequestsTest, ARoutineWaitingForARequestResumesInTheFrameItCompletes) {
  frames(2);
  reader().startRoutine(reader().load("hello.bin"));
  frames(1);
  ASSERT_TRUE(reader().resumedIn);
  EXPECT_EQ(*reader().resumedIn, reader().askedIn + 1);
  EXPECT_EQ(reader().resumedWith, kBytes);
}

TEST_F(FileRequestsTest, ARoutineAlsoResumesOnAFailure) {
  reader().startRoutine(reader().load("missing.txt"));
  frames(2);
  ASSERT_TRUE(reader().resumedIn);
  EXPECT_NE(reader().resumedWith.find("not in the streaming folder"), std::string::npos)
      << reader().resumedWith;
}

TEST_F(FileRequestsTest, PathsThatLeaveTheFolderOrNameNoFileFailWithOneLogLine) {
  writeFile(assets() / "secret.txt", "outside");
  writeFile(assets() / "streaming-old" / "x.txt", "a neighbour");
  fs::create_directories(streaming() / "sub");
  fs::create_symlink(assets() / "secret.txt", streaming() / "link-out");
  fs::create_symlink(assets(), streaming() / "dir-out");
  fs::create_symlink(streaming() / "hello.bin", streaming() / "link-in");
  ASSERT_EQ(::mkfifo((streaming() / "pipe").c_str(), 0600), 0);
  const std::string folder = host::application::streamingAssetsPath();

  struct Case {
    std::string path;
    const char* error;  // nullptr: read
  };
  const Case cases[] = {
      {"../secret.txt", "outside the streaming folder"},
      {"sub/../../secret.txt", "outside the streaming folder"},
      {"/etc/passwd", "outside the streaming folder"},
      {folder + "/../secret.txt", "outside the streaming folder"},
      {folder + "-old/x.txt", "outside the streaming folder"},
      {"link-out", "outside the streaming folder"},
      {"dir-out/secret.txt", "outside the streaming folder"},
      // The text after "missing/.." names the link again, which leads out.
      {"missing/../link-out", "outside the streaming folder"},
      {"missing.txt", "not in the streaming folder"},
      {"sub", "cannot be read: not a regular file (a folder)"},
      {"pipe", "cannot be read: not a regular file (a named pipe)"},  // without blocking on it
      {"", "names no file"},
      {std::string("hello.bin\0.txt", 14), "NUL"},
      {"a\n[error] b", "not in the streaming folder"},
      {"link-in", nullptr},
      {"sub/../hello.bin", nullptr},
      {"./hello.bin", nullptr},
  };
  std::vector<std::shared_ptr<FileRequest>> requests;
  for (const Case& c : cases) requests.push_back(host::files::request(c.path));
  frames(1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const FileRequest& r = *requests[i];
    SCOPED_TRACE("path \"" + c.path + "\"");
    ASSERT_TRUE(r.done());
    if (!c.error) {
      EXPECT_TRUE(r.succeeded()) << r.error();
      EXPECT_EQ(r.text(), kBytes);
      continue;
    }
    EXPECT_FALSE(r.succeeded());
    EXPECT_TRUE(r.bytes().empty());
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    EXPECT_EQ(testsupport::logLinesContaining("file request " + engine::quotedForLog(c.path)), 1);
  }
  // A NUL or a line break in a path can neither cut its line short nor forge another.
  EXPECT_EQ(testsupport::logLinesContaining("file request \"hello.bin\\x00.txt\": has a NUL"), 1);
  EXPECT_EQ(testsupport::logLinesContaining("file request \"a\\x0a[error] b\": is not in"), 1);
}

// What the build makes for the streaming folder lives in the generated folder's streaming/: a
// name the assets' folder lacks is read from there, one it has is read from it, and a path that
// leaves the folder is not looked for anywhere.
TEST_F(FileRequestsTest, AFileTheFolderLacksIsReadFromTheGeneratedOne) {
  const fs::path generated = assets() / "generated" / "streaming";
  writeFile(generated / "made.bin", "made by the build");
  writeFile(generated / "hello.bin", "the generated one");
  writeFile(assets() / "generated" / "secret.bin", "not streaming");
  startEngine({});  // the asset search settles where generated/ is when the engine starts
  const std::string folder = host::application::streamingAssetsPath();
  auto made = host::files::request(folder + "/made.bin");
  auto relative = host::files::request("made.bin");
  auto own = host::files::request("hello.bin");
  auto escape = host::files::request("../generated/secret.bin");
  auto missing = host::files::request("nowhere.bin");
  frames(1);
  EXPECT_EQ(made->text(), "made by the build") << made->error();
  EXPECT_EQ(relative->text(), "made by the build") << relative->error();
  EXPECT_EQ(own->text(), kBytes);
  EXPECT_FALSE(escape->succeeded());
  EXPECT_NE(escape->error().find("outside the streaming folder"), std::string::npos)
      << escape->error();
  EXPECT_FALSE(missing->succeeded());
  EXPECT_NE(missing->error().find("is not in the streaming folder"), std::string::npos)
      << missing->error();
}

TEST_F(FileRequestsTest, AFileOverTheLimitFailsWithoutBeingRead) {
  // Sparse files: their size costs no disk.
  writeFile(streaming() / "big.bin", "");
  writeFile(streaming() / "limit.bin", "");
  fs::resize_file(streaming() / "big.bin", host::files::kMaxRequestBytes + 1);
  fs::resize_file(streaming() / "limit.bin", host::files::kMaxRequestBytes);
  auto big = host::files::request("big.bin");
  auto limit = host::files::request("limit.bin");
  frames(1);
  EXPECT_FALSE(big->succeeded());
  EXPECT_TRUE(big->bytes().empty());
  EXPECT_NE(big->error().find("67108865 bytes, more than the 64 MB a streaming file may be"),
            std::string::npos)
      << big->error();
  EXPECT_TRUE(limit->succeeded()) << limit->error();
  EXPECT_EQ(limit->bytes().size(), host::files::kMaxRequestBytes);
}

TEST_F(FileRequestsTest, PendingRequestsFailWhenTheEngineStopsAndNoneAreMadeWithoutIt) {
  auto pending = host::files::request("hello.bin");
  stopEngine();
  ASSERT_TRUE(pending->done());
  EXPECT_EQ(pending->error(), "\"hello.bin\" was not read: the engine stopped");

  auto orphan = host::files::request("hello.bin");
  ASSERT_TRUE(orphan->done());
  EXPECT_FALSE(orphan->succeeded());
  EXPECT_NE(orphan->error().find("no engine is running"), std::string::npos) << orphan->error();
}

}  // namespace
}  // namespace platformtest
