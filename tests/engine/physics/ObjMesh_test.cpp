// The OBJ reader behind mesh colliders: the face forms exporters write, and bad files refused
// with the path, the line and what is wrong.
#include "engine/physics/ObjMesh.h"

#include <fstream>

#include "engine/platform/FileBytes.h"

#include "NotRegularFiles.h"
#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

// Gives each test a folder of its own, made before the test and removed with everything in it
// afterwards. The process id and the test's name in the folder's name keep test processes running
// at the same time out of each other's files.
class ObjMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tarnquil-obj-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  const std::filesystem::path& folder() const { return folder_; }
  // Each call takes the next number, so the first file is mesh1.obj and a later case in the same
  // test never overwrites an earlier one.
  std::filesystem::path write(const std::string& text) {
    const auto path = folder_ / ("mesh" + std::to_string(++files_) + ".obj");
    // Binary mode keeps "\n" and "\r\n" exactly as the case spells them on every platform. The
    // unnamed stream closes at the end of this statement, so the text is on disk before the path
    // is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

 private:
  std::filesystem::path folder_;
  int files_ = 0;
};

constexpr const char* kCorners = "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n";

TEST_F(ObjMeshTest, ReadsTheFaceFormsExportersWrite) {
  using Indices = std::vector<unsigned>;
  struct Case {
    const char* name;
    std::string text;
    Indices indices;
  };
  // OBJ counts vertices from 1 and the mesh from 0, so "f 1 2 3" gives 0, 1, 2. A negative index
  // counts back from the vertices read so far: with four of them, -4 is 4 - 4 = 0.
  const Case cases[] = {
      {"triangle", std::string(kCorners) + "f 1 2 3\n", {0, 1, 2}},
      {"quad as a fan", std::string(kCorners) + "f 1 2 3 4\n", {0, 1, 2, 0, 2, 3}},
      {"texture and normal indices",
       std::string(kCorners) + "vt 0 0\nvn 0 1 0\nf 1/1/1 2/1/1 3/1/1\n",
       {0, 1, 2}},
      {"normal indices only", std::string(kCorners) + "f 4//1 3//1 1//1\n", {3, 2, 0}},
      {"counting back", std::string(kCorners) + "f -4 -3 -2\n", {0, 1, 2}},
      {"comments, groups, materials, tabs and CRLF",
       "# exported\r\no Floor\r\nmtllib a.mtl\r\nv\t0 0 0\r\nv 1 0 0\r\nv 1 0 1\r\n"
       "usemtl stone\r\ns off\r\n\r\nf 1 2 3\r\n",
       {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TriangleMesh mesh;
    std::string error;
    ASSERT_TRUE(engine::loadObjMesh(write(c.text), mesh, error)) << error;
    EXPECT_EQ(mesh.indices, c.indices);
    // The CRLF case has just three vertices, the others four. Stopping here on fewer keeps the
    // next line from reading past the end; the third vertex is (1, 0, 1) in every case.
    ASSERT_GE(mesh.vertices.size(), 3u);
    expectVecNear(mesh.vertices[2], {1, 0, 1}, 0);
  }
}

TEST_F(ObjMeshTest, RefusesABadFileWithItsPathLineAndReason) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"two numbers", "v 0 0 0\nv 1 0\n", 2, "three numbers"},
      {"not a number", "v 0 zero 0\n", 1, "three numbers"},
      {"past the last vertex", std::string(kCorners) + "f 1 2 5\n", 5, "\"5\""},
      {"a vertex defined later", "v 0 0 0\nf 1 2 3\nv 1 0 0\nv 1 0 1\n", 2, "\"2\""},
      {"index zero", std::string(kCorners) + "f 0 1 2\n", 5, "\"0\""},
      {"counting back too far", std::string(kCorners) + "f -5 1 2\n", 5, "\"-5\""},
      {"two corners", std::string(kCorners) + "f 1 2\n", 5, "three corners"},
      {"no faces", kCorners, 4, "no faces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = write(c.text);
    engine::TriangleMesh mesh;
    std::string error;
    ASSERT_FALSE(engine::loadObjMesh(path, mesh, error));
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the error begins with the path and line.
    EXPECT_EQ(error.rfind(path.string() + ":" + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }

  engine::TriangleMesh mesh;
  std::string error;
  const auto missing = std::filesystem::temp_directory_path() / "tarnquil-no-such-mesh.obj";
  ASSERT_FALSE(engine::loadObjMesh(missing, mesh, error));
  // A file that can't be opened has no line to name, so only its path is looked for.
  EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
}

TEST_F(ObjMeshTest, PipesDevicesAndOversizedFilesAreRefusedWithoutBeingRead) {
  for (const auto& c :
       testsupport::makeNotRegularFiles(folder(), "mesh", ".obj", engine::files::kModel.maxBytes)) {
    SCOPED_TRACE(c.what);
    engine::TriangleMesh mesh;
    std::string error;
    ASSERT_FALSE(engine::loadObjMesh(c.path, mesh, error));
    // Here the reason follows the path directly, with no line number between them.
    EXPECT_EQ(error.rfind(c.path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace phystest
