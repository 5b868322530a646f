// glTF models as JSON text (.gltf), buffers inline or beside the file, read from a file by the
// model loader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/ModelLoader.h"

#include "FuzzFile.h"
#include "FuzzLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::writeScratch("model.gltf", data, size);
  std::string error;
  engine::ModelData model;
  (void)engine::loadModel(file, model, error);
  return 0;
}
