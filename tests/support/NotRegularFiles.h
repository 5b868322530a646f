// Files no reader may wait on or read without end, made in a test's folder: a named pipe that
// nobody writes to, a link to /dev/zero, and a sparse file one byte over a size limit (its size
// costs no disk, so the check must come before any reading for the test to stay cheap). Each
// comes with the words its refusal should hold.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

struct NotRegularFile {
  std::string what;  // for SCOPED_TRACE
  std::filesystem::path path;
  std::string reason;  // a part of the refusal
};

// Three files named `stem` + "-pipe", "-zero" and "-large" + `extension` in `folder` (made if
// missing); the large one has `limitBytes` + 1 bytes (a whole number of MB) and a refusal that
// gives its exact size and the limit.
inline std::vector<NotRegularFile> makeNotRegularFiles(const std::filesystem::path& folder,
                                                       const std::string& stem,
                                                       const std::string& extension,
                                                       std::size_t limitBytes) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const fs::path pipe = folder / (stem + "-pipe" + extension);
  const fs::path zero = folder / (stem + "-zero" + extension);
  const fs::path large = folder / (stem + "-large" + extension);
  if (::mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + pipe.string());
  fs::create_symlink("/dev/zero", zero);
  std::ofstream{large};
  fs::resize_file(large, limitBytes + 1);
  return {{"named pipe", pipe, "not a regular file (a named pipe)"},
          {"link to /dev/zero", zero, "not a regular file (a character device)"},
          {"one byte too large", large,
           std::to_string(limitBytes + 1) + " bytes, more than the " +
               std::to_string(limitBytes >> 20) + " MB"}};
}

}  // namespace testsupport
