// The one whole-file reader: only regular files within their kind's size are read, and nothing
// that is not one (a pipe, a device) is waited on or read without end.
#include "engine/platform/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "NotRegularFiles.h"
#include "PlatformTestSupport.h"
#include "TempFolder.h"

namespace platformtest {
namespace {

namespace fs = std::filesystem;

TEST(FileBytes, RefusesWhatIsNotARegularFileWithinItsKindsLimit) {
  testsupport::TempFolder folder("file-bytes");
  std::vector<testsupport::NotRegularFile> cases = testsupport::makeNotRegularFiles(
      folder.path(), "picture", ".png", engine::files::kPicture.maxBytes);
  const fs::path huge = folder.path() / "huge.png";
  writeFile(huge, "");
  fs::resize_file(huge, 80u << 20);
  cases.push_back({"/dev/zero itself", "/dev/zero", "not a regular file (a character device)"});
  cases.push_back({"a folder", folder.path(), "not a regular file (a folder)"});
  cases.push_back(
      {"missing", folder.path() / "missing.png", "cannot open: No such file or directory"});
  cases.push_back({"80 MB", huge, "80 MB, more than the 64 MB a picture may be"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes{1, 2, 3};
    std::string error;
    EXPECT_FALSE(engine::readFileBytes(c.path, engine::files::kPicture, bytes, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(bytes.empty());
  }
  // One byte over: the count is exact where whole megabytes would hide it.
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(engine::readFileBytes(cases[2].path, engine::files::kPicture, bytes, error));
  EXPECT_EQ(error, "67108865 bytes, more than the 64 MB a picture may be");
}

TEST(FileBytes, ReadsAFileUpToItsLimitAndNoFurtherThanOneByteBeyond) {
  testsupport::TempFolder folder("file-bytes");
  const engine::FileKind small{"a small file", 1u << 20};
  const fs::path full = folder.path() / "full.bin";
  writeFile(full, std::string(small.maxBytes, 'x'));
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(engine::readFileBytes(full, small, bytes, error)) << error;
  EXPECT_EQ(bytes.size(), small.maxBytes);
  writeFile(folder.path() / "empty.bin", "");
  ASSERT_TRUE(engine::readFileBytes(folder.path() / "empty.bin", small, bytes, error)) << error;
  EXPECT_TRUE(bytes.empty());

  // The files of /proc say they hold nothing and then give more: what the read finds counts,
  // not what fstat said, as for a file that grows while it is read.
  ASSERT_TRUE(engine::readFileBytes("/proc/self/status", small, bytes, error)) << error;
  EXPECT_GT(bytes.size(), 100u);
  const engine::FileKind tiny{"a tiny file", 16};
  EXPECT_FALSE(engine::readFileBytes("/proc/self/status", tiny, bytes, error));
  EXPECT_NE(error.find("grew past the 16 bytes a tiny file may be"), std::string::npos) << error;
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace platformtest
