// The comparison reads the old file whole (the largest is a few hundred kilobytes); the write is
// the engine's whole-file write, which goes through a name of this process's own beside the
// target, so two generators never share one.
#include "OutputFiles.h"

#include <algorithm>
#include <vector>

#include "engine/platform/FileBytes.h"

namespace content {

WriteOutcome writeIfChanged(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                            std::string& error) {
  std::vector<std::uint8_t> old;
  std::string unreadable;
  // An old file larger than the new bytes differs from them; it need not be read.
  const engine::FileKind sameSize{"a generated file", bytes.size()};
  if (engine::readFileBytes(file, sameSize, old, unreadable) &&
      std::equal(old.begin(), old.end(), bytes.begin(), bytes.end()))
    return WriteOutcome::Unchanged;
  return engine::writeFileBytes(file, bytes, error) ? WriteOutcome::Written : WriteOutcome::Failed;
}

}  // namespace content
