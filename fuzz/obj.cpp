// Wavefront OBJ models, read from a file by both of their readers: the model loader (drawn
// meshes, with materials) and the physics loader (static mesh colliders, the navigation mesh).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/physics/ObjMesh.h"
#include "engine/render/ModelLoader.h"

#include "FuzzFile.h"
#include "FuzzLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::writeScratch("model.obj", data, size);
  std::string error;
  engine::ModelData model;
  (void)engine::loadModel(file, model, error);
  engine::TriangleMesh mesh;
  if (engine::loadObjMesh(file, mesh, error)) {
    // Every index the colliders hand Bullet must name a vertex.
    if (mesh.indices.size() % 3 != 0) __builtin_trap();
    for (unsigned i : mesh.indices)
      if (i >= mesh.vertices.size()) __builtin_trap();
  }
  return 0;
}
