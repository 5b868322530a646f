/*
 * Puts bytes from memory on disk: the first write creates a uniquely named folder, later ones
 * reuse it, and a failure of either step aborts.
 */
#include "FuzzFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzz {

namespace {

struct Scratch {
  std::filesystem::path folder;
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarnquil-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data())) {
      std::perror("fuzz: cannot make a scratch folder");
      std::abort();
    }
    folder = pattern;
  }
  ~Scratch() {
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

}  // namespace

const std::filesystem::path& scratchFolder() {
  static Scratch scratch;
  return scratch.folder;
}

std::filesystem::path writeScratch(std::string_view name, const std::uint8_t* data,
                                   std::size_t size) {
  std::filesystem::path file = scratchFolder() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  // Closing flushes buffered bytes, so the check below also catches a disk that fills up late.
  out.close();
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
    std::abort();
  }
  return file;
}

}  // namespace fuzz
