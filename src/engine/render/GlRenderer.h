// The OpenGL 3.3 renderer: the render world's backend in a window. Each frame it draws every
// camera into an offscreen framebuffer the size of the window (so screenshots and tests read
// exactly what was drawn, shown or not), takes the screenshots asked for, copies the frame to
// the window and swaps.
//
// Drawing a camera: opaque meshes grouped by mesh and material, each group one instanced call;
// then transparent ones, farthest first. Sprites are quads in the same list, their picture's
// rectangle a material of its own. Meshes, models and textures are uploaded on first use
// and kept; what each renderer resolved to is cached per component and looked at again only
// when its mesh, model or materials change, so a frame does no file or string look-ups.
//
// Light: the sun shines along its object's forward axis and casts shadows from a map fitted
// around each camera's nearer view (every lit, opaque surface casts and receives); the ambient
// light is lighter from above than from below; a camera that clears to the sky draws a gradient
// from the scene's sky colour at the horizon up to the camera's background colour, and distant
// surfaces fade into the sky behind them.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Image.h"
#include "engine/render/RenderWorld.h"

namespace engine {

class Window;
struct MeshPart;

class GlRenderer : public RenderBackend {
 public:
  // Needs the window's GL context current. Throws std::runtime_error when the shaders do not
  // build (a driver without GL 3.3 core never gets this far).
  explicit GlRenderer(Window& window);

  // How much the picture may cost: Low draws no shadows, High a shadow map of kHighShadowMap
  // texels a side. A new renderer draws at High.
  enum class Quality { Low, High };
  static constexpr int kHighShadowMap = 2048;
  void setQuality(Quality quality);
  Quality quality() const { return quality_; }
  // What this machine draws at full frame rate: Low on a software rasteriser, High on a GPU.
  Quality automaticQuality() const;
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void draw(RenderWorld& world) override;

  // The last drawn frame, rows bottom-up (tests, screenshots).
  Image readFrame() const;
  // Tests draw without showing frames.
  void setSwapBuffers(bool swap) { swapBuffers_ = swap; }

  struct Stats {
    int drawCalls = 0;  // instanced calls
    int instances = 0;  // meshes drawn
    // Seconds of this frame spent on our side of the GL calls: gathering, resolving, sorting
    // and filling the instance data (what a fast GPU leaves as the renderer's cost).
    double prepareSeconds = 0;
  };
  const Stats& stats() const { return stats_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    std::uint32_t id = 0;  // its place in meshes_ order, for sorting
  };
  struct GpuModel {
    std::vector<GpuMesh*> parts;
    std::vector<int> partMaterial;
    std::vector<host::Material> materials;  // from the file, its pictures as textures
  };
  struct ResolvedMaterial {
    host::Material material;
    host::Texture texture;  // the image or the loaded picture; empty for none
    // Sprites: where their rectangle starts in the texture (its size is the material's tiling),
    // and drawn from both sides.
    glm::vec2 uvOffset{0.0f};
    bool twoSided = false;
  };
  // What a MeshRenderer resolved to, kept by its component slot.
  struct RendererCache {
    std::uint32_t generation = 0;
    host::PrimitiveMesh mesh = host::PrimitiveMesh::None;
    std::string model;
    std::vector<host::Material> materials;
    std::vector<GpuMesh*> parts;
    std::vector<std::uint32_t> partMaterial;  // into resolved_
  };
  // What a SpriteRenderer resolved to, kept by its component slot.
  struct SpriteCache {
    std::uint32_t generation = 0;
    host::Material material;
    host::Picture picture;
    std::uint32_t resolved = 0;  // into resolved_
  };
  struct DrawItem {
    std::uint64_t key;     // transparent bit, mesh id, material id
    std::uint32_t matrix;  // into matrices_
    float distance;        // from the camera, for transparent ones
  };

  void drawCamera(RenderWorld& world, const host::Camera& camera, glm::ivec2 size);
  void drawSky(const glm::mat4& projection, const glm::mat4& view, glm::vec3 horizon,
               glm::vec3 zenith);
  // Fills the shadow map for a camera's view; returns the world to map-texture matrix.
  glm::mat4 drawShadowMap(const glm::mat4& cameraWorld, float fieldOfView, float aspect,
                          float nearClip, float farClip, glm::vec3 lightDirection,
                          float& texelMetres);
  void prepareShadowMap();
  // Points the bound mesh's per-instance attributes at instances_ from `begin` on.
  void bindInstances(std::size_t begin);
  void collect(RenderWorld& world);
  RendererCache& resolve(const host::MeshRenderer& renderer);
  std::uint32_t resolve(const host::SpriteRenderer& sprite, const host::Picture& picture);
  void collectSprites(RenderWorld& world);
  GpuMesh* upload(const MeshPart& part);
  GpuMesh* primitive(host::PrimitiveMesh shape);
  GpuModel* model(const std::string& path);
  std::uint32_t intern(const host::Material& material, glm::vec2 uvOffset = glm::vec2(0.0f),
                       bool twoSided = false);
  GLuint textureName(host::TextureData& texture);
  void prepareFramebuffer(glm::ivec2 size);
  const glm::mat4& renderMatrix(std::uint32_t slot);
  void takeScreenshots();
  void drawOverlay(RenderWorld& world, glm::ivec2 size);

  Window& window_;
  std::uint32_t context_ = 0;  // see textureName
  Engine* engine_ = nullptr;   // the one being drawn
  SurfaceProgram surface_;
  ShadowProgram shadowProgram_;
  SkyProgram skyProgram_;
  GLuint skyVao_ = 0;
  Quality quality_ = Quality::High;
  int shadowMapSize_ = kHighShadowMap;  // texels a side; 0: no shadows
  GLuint shadowFramebuffer_ = 0, shadowTexture_ = 0;
  int shadowTextureSize_ = 0;  // what shadowTexture_ holds
  OverlayProgram overlayProgram_;
  GLuint overlayVao_ = 0, overlayVertices_ = 0, overlayIndices_ = 0;
  std::size_t overlayCapacity_ = 0;  // quads
  OverlayList overlay_;
  struct OverlayVertex {
    glm::vec2 position, uv;
    glm::vec4 color;
  };
  std::vector<OverlayVertex> overlayVertexData_;
  bool swapBuffers_ = true;
  Stats stats_;

  GLuint framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
  glm::ivec2 framebufferSize_{0, 0};
  GLuint instanceBuffer_ = 0;
  std::size_t instanceCapacity_ = 0;  // instances
  GLuint whiteTexture_ = 0;

  std::vector<std::unique_ptr<GpuMesh>> meshes_;
  std::unordered_map<int, GpuMesh*> primitives_;
  std::unordered_map<std::string, std::unique_ptr<GpuModel>> models_;  // null: failed
  std::vector<ResolvedMaterial> resolved_;
  std::unordered_map<std::size_t, std::vector<std::uint32_t>> resolvedByHash_;
  long resolvedForScene_ = -1;
  std::vector<RendererCache> caches_;
  std::vector<SpriteCache> spriteCaches_;

  // This frame: render matrices by object slot (valid where stamp_ equals frameStamp_), the
  // interpolated poses, and the draw list.
  std::vector<glm::mat4> slotMatrices_;
  std::vector<std::uint64_t> slotStamp_;
  std::vector<std::uint64_t> poseStamp_;
  std::vector<std::uint32_t> poseIndex_;
  std::vector<std::pair<host::Object, PhysicsPose>> poses_;
  std::uint64_t frameStamp_ = 0;
  std::vector<glm::mat4> matrices_;
  std::vector<DrawItem> items_;
  std::vector<InstanceData> instances_;
  std::vector<const host::Camera*> cameras_;
};

}  // namespace engine
