// Model files read into mesh data: OBJ (with its .mtl) triangle for triangle as the physics
// loader reads it, glTF mirrored into our frame, both wound the way the renderer culls, and
// damaged files refused with the path and what is wrong, never read past their ends.
#include "engine/render/ModelLoader.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/physics/ObjMesh.h"
#include "engine/platform/FileBytes.h"

#include "LogLines.h"
#include "NotRegularFiles.h"
#include "TempFolder.h"

namespace {

using nlohmann::json;

using Bytes = std::vector<std::uint8_t>;

// Writes small OBJ, glTF and GLB files into a temporary folder, loads them with loadModel and
// compares the resulting parts, materials, images and bounds. The glTF tests share one scene built
// in memory: quadBuffer makes its bytes, quadGltf describes them, and quadGlb packs both into a
// binary file. The failure tests damage a fresh copy of that scene in one place, so a failure
// points at one cause. The fixture does not clear the log, so tests that expect a warning compare
// the number of matching lines before and after the load.
void expectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Every triangle's plain cross product points the way its normals face, and normals are unit.
void expectOutwardWinding(const engine::ModelData& model) {
  for (const engine::MeshPart& part : model.parts) {
    // A failed ASSERT leaves only this helper, so the calling test goes on after it.
    ASSERT_EQ(part.indices.size() % 3, 0u);
    for (std::size_t t = 0; t < part.indices.size(); t += 3) {
      // The indices are checked before they are used, because operator[] below does not check
      // them.
      for (int k = 0; k < 3; ++k) ASSERT_LT(part.indices[t + k], part.vertices.size());
      const engine::Vertex& a = part.vertices[part.indices[t]];
      const engine::Vertex& b = part.vertices[part.indices[t + 1]];
      const engine::Vertex& c = part.vertices[part.indices[t + 2]];
      for (const engine::Vertex* v : {&a, &b, &c}) ASSERT_NEAR(glm::length(v->normal), 1.0f, 1e-5f);
      const glm::vec3 cross = glm::cross(b.position - a.position, c.position - a.position);
      // The sum of the three normals stands for the side the triangle faces. A triangle without
      // area has a zero cross product and fails here too.
      EXPECT_GT(glm::dot(cross, a.normal + b.normal + c.normal), 0.0f) << "triangle " << t / 3;
    }
  }
}

// The corners of every triangle, part after part.
std::vector<engine::Vertex> corners(const engine::ModelData& model) {
  // Writing the vertices out by index lets tests compare triangles without depending on how a
  // loader shares vertices between them.
  std::vector<engine::Vertex> out;
  for (const engine::MeshPart& part : model.parts)
    for (std::uint32_t i : part.indices) out.push_back(part.vertices.at(i));
  return out;
}

Bytes png(int width, int height, const Bytes& rgbaTopDown) {
  Bytes out;
  // The library hands the encoded bytes to a plain function pointer, so the lambda captures
  // nothing and gets the vector through the context pointer. It appends, so the bytes may come in
  // several pieces.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
      },
      &out, width, height, 4, rgbaTopDown.data(), width * 4);
  return out;
}

// A 1 × 2 picture: red on top, blue below.
const Bytes kRedOverBlue = png(1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
const Bytes kBlue = {0, 0, 255, 255};

std::string base64(const Bytes& bytes) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes make one 24-bit number, which is cut into four 6-bit digits. The bytes 1, 2, 3,
    // 4 give 0x010203 first, with digits 0, 16, 8, 3, so "AQID"; the 4 left over gives digits 1
    // and 0 and two fill signs, so "BA==".
    std::uint32_t n = bytes[i] << 16;
    if (i + 1 < bytes.size()) n |= bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) n |= bytes[i + 2];
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

class ModelLoaderTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const std::string& text) {
    const auto path = folder_.path() / name;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when its path is returned. Writing the same name again replaces the contents.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path write(const std::string& name, const Bytes& bytes) {
    // The string carries its length, so zero bytes inside the data are written as well.
    return write(name, std::string(bytes.begin(), bytes.end()));
  }

  testsupport::TempFolder folder_{"model"};
};

// ---- OBJ

TEST_F(ModelLoaderTest, ObjCornersTakeTheirTextureCoordinatesAndNormals) {
  const std::string kCorners = "v 0 0 0\nv 1 0 0\nv 1 0 1\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 -1 0\n";
  const glm::vec3 p0(0, 0, 0), p1(1, 0, 0), p2(1, 0, 1);
  // (p1 − p0) × (p2 − p0) is −y: that is the face's outside when the file gives no normal.
  const glm::vec3 down(0, -1, 0);
  struct Case {
    const char* name;
    std::string face;
    std::vector<engine::Vertex> corners;
  };
  // Negative indices count back from the latest line of their kind: with three v lines −3 is the
  // first, and with one vn line −1 is that one. "Counting back" therefore describes the same
  // triangle as the case before it. In the last case the file's normal 0 2 0 is expected back at
  // unit length.
  const Case cases[] = {
      {"positions only", "f 1 2 3\n", {{p0, down, {0, 0}}, {p1, down, {0, 0}}, {p2, down, {0, 0}}}},
      {"with vt and vn",
       "f 1/1/1 2/2/1 3/3/1\n",
       {{p0, down, {0, 0}}, {p1, down, {1, 0}}, {p2, down, {1, 1}}}},
      {"vt only", "f 1/3 2/2 3/1\n", {{p0, down, {1, 1}}, {p1, down, {1, 0}}, {p2, down, {0, 0}}}},
      {"counting back",
       "f -3/-3/-1 -2/-2/-1 -1/-1/-1\n",
       {{p0, down, {0, 0}}, {p1, down, {1, 0}}, {p2, down, {1, 1}}}},
      {"a normal against the winding is kept",
       "vn 0 2 0\nf 1//2 2//2 3//2\n",
       {{p0, {0, 1, 0}, {0, 0}}, {p1, {0, 1, 0}, {0, 0}}, {p2, {0, 1, 0}, {0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ModelData model;
    std::string error;
    ASSERT_TRUE(engine::loadModel(write("corners.obj", kCorners + c.face), model, error)) << error;
    const auto got = corners(model);
    // Stops the case here if the count is wrong, since the loop below indexes three corners.
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      expectNear(got[i].position, c.corners[i].position);
      expectNear(got[i].normal, c.corners[i].normal);
      EXPECT_EQ(got[i].uv, c.corners[i].uv);
    }
  }
}

// The physics loader is the reference: both read the same file, and their triangles must match
// corner for corner. The faces split into 2 + 1 + 2 + 3 + 1 = 9 triangles, so 27 corners. With
// eight vertices read, the face −8 −3 −1 −2 −5 means 1 6 8 7 4.
TEST_F(ModelLoaderTest, ObjGivesThePhysicsTrianglesWoundOutward) {
  // A box's floor and walls as exporters write them: a quad fan, a pentagon, a triangle,
  // corners counting back, faces with and without normals, materials changing between.
  const auto path = write("room.obj",
                          "mtllib room.mtl\n"
                          "v -2 0 -2\nv -2 0 2\nv 2 0 2\nv 2 0 -2\nv 0 0 -3\n"
                          "v -2 2 -2\nv 2 2 -2\nv 0 3 -2\n"
                          "vn 0 1 0\nvt 0 0\n"
                          "usemtl floor\n"
                          "f 1//1 2//1 3//1 4//1\nf 1 4 5\n"
                          "g walls\nusemtl wall\ns 1\n"
                          "f 1 6 7 4\nf -8 -3 -1 -2 -5\n"
                          "usemtl floor\nf 3/1 4/1 2/1\n");
  engine::ModelData model;
  std::string error;
  ASSERT_TRUE(engine::loadModel(path, model, error)) << error;
  engine::TriangleMesh physics;
  ASSERT_TRUE(engine::loadObjMesh(path, physics, error)) << error;

  const auto got = corners(model);
  ASSERT_EQ(got.size(), physics.indices.size());
  // The comparison is exact, without a tolerance, so what is drawn and what is collided with
  // cannot drift apart.
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i].position, physics.vertices[physics.indices[i]]) << "corner " << i;
  expectOutwardWinding(model);

  // A part per usemtl run, the same name sharing its material.
  ASSERT_EQ(model.parts.size(), 3u);
  EXPECT_EQ(model.parts[0].material, model.parts[2].material);
  EXPECT_NE(model.parts[0].material, model.parts[1].material);
  ASSERT_EQ(model.materials.size(), 2u);
  EXPECT_EQ(model.materials[model.parts[1].material].name, "wall");
  // Two of these limits hang on a single vertex each: z −3 comes only from the fifth and y 3 only
  // from the eighth.
  EXPECT_EQ(model.boundsMin, glm::vec3(-2, 0, -3));
  EXPECT_EQ(model.boundsMax, glm::vec3(2, 3, 2));
}

TEST_F(ModelLoaderTest, ObjMaterialsTakeColourAlphaAndPictureFromTheMtl) {
  write("sign.png", kRedOverBlue);
  write("broken.png", std::string("not a picture"));
  // The first map_Kd has an option with three numbers before the file name, which the loader has
  // to step over to find sign.png. Tr counts the opposite way from d: Tr 0.75 leaves an alpha of 1
  // − 0.75 = 0.25, the same as glass gets from d 0.25. Smoke sets no Kd and so stays white.
  write("kit.mtl",
        "newmtl paint\nKd 1 0.5 0\nmap_Kd -s 1 1 1 sign.png\n"
        "newmtl glass\nKd 0 0 1\nd 0.25\n"
        "newmtl smoke\nTr 0.75\nmap_Kd sign.png\n"
        "newmtl rust\nKd 0.5 0.25 0\nmap_Kd broken.png\n");
  const std::string faces = "v 0 0 0\nv 1 0 0\nv 1 0 1\n";
  const auto path = write("kit.obj", "mtllib kit.mtl\n" + faces +
                                         "usemtl paint\nf 1 2 3\nusemtl glass\nf 1 2 3\n"
                                         "usemtl smoke\nf 1 2 3\nusemtl rust\nf 1 2 3\n"
                                         "usemtl nowhere\nf 1 2 3\n");
  const int brokenBefore = testsupport::logLinesContaining("broken.png");
  const int missingBefore = testsupport::logLinesContaining("\"nowhere\"");
  engine::ModelData model;
  std::string error;
  ASSERT_TRUE(engine::loadModel(path, model, error)) << error;

  // Four materials come from the library. The fifth is the unknown name "nowhere", which still
  // gets a material of its own, in plain white. The references below rely on this count and on the
  // order of the usemtl lines.
  ASSERT_EQ(model.materials.size(), 5u);
  const engine::ModelMaterial &paint = model.materials[0], &glass = model.materials[1],
                              &smoke = model.materials[2], &rust = model.materials[3],
                              &nowhere = model.materials[4];
  EXPECT_EQ(paint.color, glm::vec4(1, 0.5f, 0, 1));
  EXPECT_FALSE(paint.transparent);
  EXPECT_EQ(glass.color, glm::vec4(0, 0, 1, 0.25f));
  EXPECT_TRUE(glass.transparent);
  EXPECT_EQ(smoke.color, glm::vec4(1, 1, 1, 0.25f));
  EXPECT_TRUE(smoke.transparent);
  EXPECT_EQ(nowhere.color, glm::vec4(1));

  // One picture for both materials showing it, its bottom row first.
  ASSERT_EQ(model.images.size(), 1u);
  EXPECT_EQ(paint.image, 0);
  EXPECT_EQ(smoke.image, 0);
  EXPECT_EQ(model.images[0].width, 1);
  EXPECT_EQ(model.images[0].height, 2);
  EXPECT_EQ(model.images[0].rgba, (Bytes{0, 0, 255, 255, 255, 0, 0, 255}));

  // A picture that cannot be decoded, or a material no library has, only warns.
  EXPECT_EQ(rust.image, -1);
  EXPECT_EQ(rust.color, glm::vec4(0.5f, 0.25f, 0, 1));
  // Exactly one more line: the warning must come, and come once per load.
  EXPECT_EQ(testsupport::logLinesContaining("broken.png"), brokenBefore + 1);
  EXPECT_EQ(testsupport::logLinesContaining("\"nowhere\""), missingBefore + 1);
}

TEST_F(ModelLoaderTest, ObjRefusesABadFileWithItsPathLineAndReason) {
  const std::string kCorners = "v 0 0 0\nv 1 0 0\nv 1 0 1\nvt 0 0\nvn 0 1 0\n";
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"vertex past the last", kCorners + "f 1 2 4\n", 6, "\"4\""},
      {"texture coordinate past the last", kCorners + "f 1/1 2/2 3/1\n", 6, "\"2/2\""},
      {"normal counting back too far", kCorners + "f 1//1 2//-2 3//1\n", 6, "\"2//-2\""},
      {"normal defined later", "v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1//1 2//1 3//1\nvn 0 1 0\n", 4,
       "\"1//1\""},
      {"index zero", kCorners + "usemtl a\nf 0 1 2\n", 7, "\"0\""},
      {"two corners", kCorners + "f 1 2\n", 6, "three corners"},
      {"a bad number", "v 0 0 0\nvt 0 half\n", 2, "numbers"},
      {"no faces", kCorners, 5, "no faces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = write("bad.obj", c.text);
    engine::ModelData model;
    // The model starts with a part in it, so the check at the end shows that a failed load leaves
    // no old parts behind.
    model.parts.emplace_back();
    std::string error;
    ASSERT_FALSE(engine::loadModel(path, model, error));
    // rfind with position 0 looks only at the start, so the result is 0 exactly when the message
    // begins with this text.
    EXPECT_EQ(error.rfind(path.string() + ":" + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(model.parts.empty());
  }

  // Neither failure belongs to a line, so the message has only the path before the reason. The
  // .fbx file holds OBJ lines, yet it is turned down without a line number.
  for (const auto& path : {folder_.path() / "missing.obj", write("mesh.fbx", kCorners)}) {
    engine::ModelData model;
    std::string error;
    EXPECT_FALSE(engine::loadModel(path, model, error));
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
  }
}

// ---- glTF

// A 1 × 1 quad in glTF's x/y plane, facing its +z, as one buffer: positions, texture
// coordinates, normals and 16-bit indices.
Bytes quadBuffer() {
  const float positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};  // glTF's v runs down the picture
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  // Positions take 12 floats or 48 bytes, texture coordinates 8 floats or 32, normals 48 again,
  // and the six indices 12. The blocks start at 0, 48, 80 and 128 and end at 140. A change here
  // must be repeated in the buffer views of quadGltf.
  Bytes out(140, 0);
  std::memcpy(out.data(), positions, 48);
  std::memcpy(out.data() + 48, uvs, 32);
  std::memcpy(out.data() + 80, normals, 48);
  std::memcpy(out.data() + 128, indices, 12);
  return out;
}

// The quad twice: moved by a node, and (without normals or texture coordinates) under a
// mirroring node, with a see-through textured material and an unlit one.
json quadGltf() {
  const std::string data = "data:application/octet-stream;base64,";
  json views = json::array();
  // Offset and length of the four blocks in quadBuffer, in the same order.
  for (auto [offset, length] : {std::pair{0, 48}, {48, 32}, {80, 48}, {128, 12}})
    views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}});
  // The JSON library turns braces into an object when each element is a pair that starts with a
  // string, and into an array otherwise; hence the doubled braces. Accessors 0 to 3 are positions,
  // texture coordinates, normals and indices, and later tests damage them by these numbers. The
  // scene lists nodes 0 and 1 only; node 2 is reached as the child of the mirroring node 1.
  return {{"asset", {{"version", "2.0"}}},
          {"buffers", {{{"byteLength", 140}, {"uri", data + base64(quadBuffer())}}}},
          {"bufferViews", views},
          {"accessors",
           {{{"bufferView", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
            {{"bufferView", 1}, {"componentType", 5126}, {"count", 4}, {"type", "VEC2"}},
            {{"bufferView", 2}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
            {{"bufferView", 3}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}}}},
          {"images", {{{"uri", "data:image/png;base64," + base64(kRedOverBlue)}}}},
          {"textures", {{{"source", 0}}}},
          {"materials",
           {{{"name", "glass"},
             {"pbrMetallicRoughness",
              {{"baseColorFactor", {0.25, 0.5, 0.75, 0.5}}, {"baseColorTexture", {{"index", 0}}}}},
             {"alphaMode", "BLEND"}},
            {{"name", "sign"}, {"extensions", {{"KHR_materials_unlit", json::object()}}}}}},
          {"meshes",
           {{{"primitives",
              {{{"attributes", {{"POSITION", 0}, {"TEXCOORD_0", 1}, {"NORMAL", 2}}},
                {"indices", 3},
                {"material", 0}}}}},
            {{"primitives",
              {{{"attributes", {{"POSITION", 0}}}, {"indices", 3}, {"material", 1}},
               {{"attributes", {{"POSITION", 0}}}, {"mode", 1}}}}}}},  // lines: not drawn
          {"nodes",
           {{{"translation", {1, 2, 3}}, {"mesh", 0}},
            {{"scale", {-1, 1, 1}}, {"children", {2}}},
            {{"translation", {0, 0, 5}}, {"mesh", 1}}}},
          {"scenes", {{{"nodes", {0, 1}}}}},
          {"scene", 0}};
}

// The same as a binary file, its buffer in the binary chunk and the picture in a view of it.
Bytes quadGlb() {
  json gltf = quadGltf();
  Bytes bin = quadBuffer();
  // The picture follows the quad's 140 bytes directly, which is why its view below starts at 140.
  bin.insert(bin.end(), kRedOverBlue.begin(), kRedOverBlue.end());
  // Chunks in a binary glTF file must be a multiple of 4 bytes long. Adding 3 and dividing rounds
  // up: 141 becomes 144 / 4 * 4 = 144, while 140 stays 140.
  bin.resize((bin.size() + 3) / 4 * 4, 0);
  // With no uri, this buffer stands for the binary chunk. Its length is taken after the padding,
  // so it equals the chunk's.
  gltf["buffers"] = {{{"byteLength", bin.size()}}};
  gltf["bufferViews"].push_back(
      {{"buffer", 0}, {"byteOffset", 140}, {"byteLength", kRedOverBlue.size()}});
  // View 4 is the one just added after the scene's views 0 to 3.
  gltf["images"] = {{{"bufferView", 4}, {"mimeType", "image/png"}}};
  std::string text = gltf.dump();
  // The text is padded with spaces, which JSON allows at the end, and not with zero bytes.
  text.resize((text.size() + 3) / 4 * 4, ' ');

  Bytes out;
  // Writes the low byte first, as the format wants: 2 becomes the bytes 2, 0, 0, 0.
  const auto word = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  out.insert(out.end(), {'g', 'l', 'T', 'F'});
  word(2);
  // The length of the whole file: 12 bytes of header, then for each chunk 8 bytes for its length
  // and kind, and its padded contents.
  word(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
  word(static_cast<std::uint32_t>(text.size()));
  word(0x4E4F534A);  // JSON
  out.insert(out.end(), text.begin(), text.end());
  word(static_cast<std::uint32_t>(bin.size()));
  word(0x004E4942);  // BIN
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

TEST_F(ModelLoaderTest, GltfComesIntoOurFrameWithItsMaterials) {
  // Both files describe the same scene, so one set of checks serves the text form and the binary
  // form.
  for (const auto& path : {write("quad.gltf", quadGltf().dump()), write("quad.glb", quadGlb())}) {
    SCOPED_TRACE(path.filename().string());
    engine::ModelData model;
    std::string error;
    ASSERT_TRUE(engine::loadModel(path, model, error)) << error;
    // The scene has three primitives, but the one made of lines gives no part.
    ASSERT_EQ(model.parts.size(), 2u);
    expectOutwardWinding(model);

    // Moved by (1, 2, 3), then x mirrored; the normal still faces the quad's front.
    const engine::MeshPart& moved = model.parts[0];
    ASSERT_EQ(moved.vertices.size(), 4u);
    expectNear(moved.vertices[0].position, {-1, 2, 3});
    // Corner 2 of the quad is (1, 1, 0). The node moves it to (2, 3, 3), and turning x round gives
    // (−2, 3, 3).
    expectNear(moved.vertices[2].position, {-2, 3, 3});
    expectNear(moved.vertices[2].normal, {0, 0, 1});
    // v is turned over as 1 − v: corner 0 has (0, 0) in the file and (0, 1) here, corner 2 has (1,
    // 1) and becomes (1, 0).
    EXPECT_EQ(moved.vertices[0].uv, glm::vec2(0, 1));
    EXPECT_EQ(moved.vertices[2].uv, glm::vec2(1, 0));

    // Mirrored twice (by its node and into our frame), with flat normals of its own that face
    // where the quad's front does: a mirroring node turns its triangles round itself.
    const engine::MeshPart& mirrored = model.parts[1];
    ASSERT_EQ(mirrored.indices.size(), 6u);
    for (const engine::Vertex& v : mirrored.vertices) {
      expectNear(v.normal, {0, 0, 1});
      EXPECT_EQ(v.position.z, 5.0f);
    }
    // The first triangle still begins at the quad's corner 0. Its x is 0, so neither mirroring
    // moves it, and node 2 puts it at z 5.
    expectNear(mirrored.vertices.at(mirrored.indices[0]).position, {0, 0, 5});
    // The moved quad covers x −2 to −1, y 2 to 3 at z 3; the mirrored one covers x 0 to 1, y 0 to
    // 1 at z 5. The bounds hold both.
    EXPECT_EQ(model.boundsMin, glm::vec3(-2, 0, 3));
    EXPECT_EQ(model.boundsMax, glm::vec3(1, 3, 5));

    ASSERT_EQ(model.materials.size(), 2u);
    // The material is looked up through the part, which also checks that the part points at the
    // right one.
    const engine::ModelMaterial& glass = model.materials.at(moved.material);
    EXPECT_EQ(glass.name, "glass");
    EXPECT_EQ(glass.color, glm::vec4(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_TRUE(glass.transparent);
    EXPECT_TRUE(glass.lit);
    ASSERT_EQ(glass.image, 0);
    ASSERT_EQ(model.images.size(), 1u);
    EXPECT_EQ(model.images[0].rgba, (Bytes{0, 0, 255, 255, 255, 0, 0, 255}));  // bottom row first
    const engine::ModelMaterial& sign = model.materials.at(mirrored.material);
    EXPECT_FALSE(sign.lit);
    EXPECT_FALSE(sign.transparent);
    EXPECT_EQ(sign.color, glm::vec4(1));
    EXPECT_EQ(sign.image, -1);
  }
}

TEST_F(ModelLoaderTest, GltfWithoutScenesOrMaterialsOrPicturesStillLoads) {
  json gltf = quadGltf();
  gltf.erase("scenes");
  gltf.erase("scene");
  gltf["meshes"][0]["primitives"][0].erase("material");
  // Pictures that are no pictures, or lie past their buffer, only warn.
  gltf["images"][0]["uri"] = "data:image/png;base64," + base64(Bytes{1, 2, 3, 4});
  // The view starts at byte 1000 of a buffer of 140. Only a picture uses it, so the load goes on;
  // in the damage test below, a view of the indices that runs past the buffer fails the whole
  // model.
  gltf["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 1000}, {"byteLength", 64}});
  gltf["images"].push_back({{"bufferView", 4}, {"mimeType", "image/png"}});
  gltf["textures"].push_back({{"source", 1}});
  // This links material 1 through texture 1 to image 1, the one past the buffer. operator[]
  // creates the objects missing on the way.
  gltf["materials"][1]["pbrMetallicRoughness"]["baseColorTexture"]["index"] = 1;
  const int before = testsupport::logLinesContaining("image 0");
  const int pastBefore = testsupport::logLinesContaining("image 1");
  engine::ModelData model;
  std::string error;
  ASSERT_TRUE(engine::loadModel(write("bare.gltf", gltf.dump()), model, error)) << error;
  ASSERT_EQ(model.parts.size(), 2u);  // each mesh once, where it stands
  // Corner 1 is (1, 0, 0) in the file and only has its x turned round. Had the node's move by (1,
  // 2, 3) been applied, it would be (−2, 2, 3).
  expectNear(model.parts[0].vertices[1].position, {-1, 0, 0});
  // The file's two materials, and a white one added for the primitive whose material was taken
  // away.
  ASSERT_EQ(model.materials.size(), 3u);
  EXPECT_EQ(model.materials[model.parts[0].material].color, glm::vec4(1));
  EXPECT_EQ(model.materials[0].image, -1);
  EXPECT_EQ(model.materials[1].image, -1);
  EXPECT_TRUE(model.images.empty());
  EXPECT_EQ(testsupport::logLinesContaining("image 0"), before + 1);
  EXPECT_EQ(testsupport::logLinesContaining("image 1"), pastBefore + 1);
  expectOutwardWinding(model);
}

// ---- Files that are no regular files

TEST_F(ModelLoaderTest, PipesDevicesAndOversizedFilesAreRefusedWithoutBeingRead) {
  // The limit comes from the engine's own constant, so the test follows when that changes.
  const std::size_t limit = engine::files::kModel.maxBytes;
  std::vector<testsupport::NotRegularFile> cases;
  for (const char* extension : {".obj", ".gltf", ".glb"})
    for (auto& c : testsupport::makeNotRegularFiles(folder_.path(), "model", extension, limit))
      cases.push_back(c);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    engine::ModelData model;
    std::string error;
    EXPECT_FALSE(engine::loadModel(c.path, model, error));
    EXPECT_EQ(error.rfind(c.path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(ModelLoaderTest, FilesAModelNamesThatAreNoRegularFilesAreRefusedToo) {
  const auto named = testsupport::makeNotRegularFiles(folder_.path(), "part", ".bin",
                                                      engine::files::kModel.maxBytes);
  for (const auto& c : named) {
    SCOPED_TRACE(c.what);
    // A glTF buffer: the model fails, naming the file and why.
    json gltf = quadGltf();
    // The uri is only a file name, which is looked up beside the model.
    gltf["buffers"][0]["uri"] = c.path.filename().string();
    engine::ModelData model;
    std::string error;
    EXPECT_FALSE(engine::loadModel(write("named.gltf", gltf.dump()), model, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;

    // An OBJ's material library and picture: the model loads without them, with a warning.
    const std::string name = c.path.filename().string();
    write("paint.mtl", "newmtl paint\nKd 1 0 0\nmap_Kd " + name + "\n");
    // In the first round the file is named as the material library itself; in the second the
    // library is good and the file is its picture.
    for (const std::string& library : {name, std::string("paint.mtl")}) {
      // Counted anew in each round, because the round before has already logged the same text.
      const int before = testsupport::logLinesContaining(name + ": " + c.reason);
      const auto obj = write("named.obj", "mtllib " + library +
                                              "\nv 0 0 0\nv 1 0 0\nv 1 0 1\nusemtl paint\n"
                                              "f 1 2 3\n");
      ASSERT_TRUE(engine::loadModel(obj, model, error)) << error;
      EXPECT_EQ(testsupport::logLinesContaining(name + ": " + c.reason), before + 1);
    }
  }
}

TEST_F(ModelLoaderTest, DamagedGltfFailsCleanly) {
  struct Case {
    const char* name;
    std::function<void(json&)> damage;
    const char* reason;
  };
  // Sizes are chosen just past the limits. An accessor moved by 4 needs 4 + 4 * 12 = 52 bytes of a
  // view of 48, and a view at 136 ends at 136 + 12 = 148 in a buffer of 140. In the node loop,
  // node 1 has child 2, which names node 1 again, so a loader that did not notice would never
  // finish.
  const Case cases[] = {
      {"accessor past its view", [](json& g) { g["accessors"][0]["byteOffset"] = 4; },
       "accessor 0 reaches past"},
      {"huge accessor of zeros",
       [](json& g) {
         // An accessor without a view stands for zeros, so no bytes in the file limit its count.
         // The loader has to refuse the number itself before it makes room for it.
         g["accessors"][0].erase("bufferView");
         g["accessors"][0]["count"] = 1u << 31;
       },
       "accessor 0 has too many"},
      {"view past its buffer", [](json& g) { g["bufferViews"][3]["byteOffset"] = 136; },
       "buffer view 3 reaches past"},
      {"view of no buffer", [](json& g) { g["bufferViews"][1]["buffer"] = 4; }, "buffer view 1"},
      {"truncated buffer",
       [](json& g) {
         Bytes cut = quadBuffer();
         // The file still declares 140 bytes, but the data now ends after 100.
         cut.resize(100);
         g["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64(cut);
       },
       ""},
      {"index past the vertices",  // the positions' bytes read as 16-bit indices
       [](json& g) {
         // Byte 12 is where corner 1 starts, with the float 1.0. Read as 16-bit numbers its bytes
         // give 0 and 0x3F80, which is 16256, far past the four vertices. The accessor stays
         // inside its view, so only the check of the index values can catch it.
         g["accessors"].push_back({{"bufferView", 0},
                                   {"byteOffset", 12},
                                   {"componentType", 5123},
                                   {"count", 6},
                                   {"type", "SCALAR"}});
         g["meshes"][0]["primitives"][0]["indices"] = 4;
       },
       "past its 4 vertices"},
      {"float indices", [](json& g) { g["meshes"][0]["primitives"][0]["indices"] = 1; },
       "not whole numbers"},
      {"positions of two numbers", [](json& g) { g["accessors"][0]["type"] = "VEC2"; },
       "accessor 0"},
      {"counts that differ", [](json& g) { g["accessors"][2]["count"] = 3; }, "counts"},
      {"node that does not exist",
       [](json& g) {
         g["scenes"][0]["nodes"] = {0, 9};
       },
       "node 9"},
      {"node loop", [](json& g) { g["nodes"][2]["children"] = {1}; }, "node 1 appears twice"},
      {"short matrix",
       [](json& g) {
         // A node's matrix has 16 numbers, and this one has three.
         g["nodes"][0]["matrix"] = {1, 0, 0};
       },
       "matrix"},
      {"no such material", [](json& g) { g["meshes"][1]["primitives"][0]["material"] = 7; },
       "material 7"},
      {"no such texture",
       [](json& g) { g["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["index"] = 3; },
       "texture"},
      {"only lines",
       [](json& g) {
         for (auto& mesh : g["meshes"])
           for (auto& primitive : mesh["primitives"]) primitive["mode"] = 1;
       },
       "no triangles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that the damages do not add up.
    json gltf = quadGltf();
    c.damage(gltf);
    const auto path = write("damaged.gltf", gltf.dump());
    engine::ModelData model;
    model.parts.emplace_back();
    std::string error;
    ASSERT_FALSE(engine::loadModel(path, model, error));
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(model.parts.empty());
  }

  // Files that are not glTF at all, and binary files whose chunks do not fit.
  const Bytes glb = quadGlb();
  // The header at the front still gives the full length, which the halved file no longer has.
  Bytes cut(glb.begin(), glb.begin() + glb.size() / 2);
  Bytes longBin = glb;
  std::uint32_t jsonLength = 0, binLength = 0;
  // The JSON chunk's length follows the 12-byte header, and its text starts at byte 20. The binary
  // chunk's length therefore stands at 20 + jsonLength.
  std::memcpy(&jsonLength, longBin.data() + 12, 4);
  std::memcpy(&binLength, longBin.data() + 20 + jsonLength, 4);
  binLength += 8;  // the binary chunk claims 8 bytes more than the file has
  std::memcpy(longBin.data() + 20 + jsonLength, &binLength, 4);
  // The short .glb begins with the right four letters but ends after 6 bytes, inside the 12-byte
  // header.
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"text.gltf", Bytes{'n', 'o', 't', ' ', '{'}},
      {"empty.gltf", Bytes{}},
      {"text.glb", Bytes{'g', 'l', 'T', 'F', 1, 2}},
      {"cut.glb", cut},
      {"long.glb", longBin},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const auto path = write(name, bytes);
    engine::ModelData model;
    std::string error;
    EXPECT_FALSE(engine::loadModel(path, model, error));
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
  }
}

}  // namespace
