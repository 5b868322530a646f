/*
 * Draws a frame into an offscreen framebuffer and copies it to the window. collect() gathers
 * visible meshes and sprites once per frame as items with a sort key and a matrix; drawCamera()
 * then sorts them for its eye, uploads instance data in that order, and draws shadow map, sky and
 * surfaces. The overlay goes on top, followed by screenshots and the copy. Meshes, models and
 * materials are cached between frames, and item keys and caches refer to them by index. Passes
 * depend on GL state left by earlier ones, so their order matters.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshData.h"
#include "engine/render/ModelLoader.h"
#include "engine/render/TextureData.h"
#include "engine/render/Window.h"
#include "host/Log.h"

namespace engine {

namespace {

// Top bit of an item's 64-bit key; below it come 31 bits of mesh id and 32 bits of material id.
// Code that unpacks the mesh id has to mask this bit off.
constexpr std::uint64_t kTransparentBit = 1ull << 63;

// The shadow map covers the camera's view up to this far (m); beyond it the map fades out.
constexpr float kShadowDistance = 40.0f;
// How far behind the covered view toward the sun casters still count (m): tall walls and
// roofs outside the view throw their shadows into it.
constexpr float kShadowCastersBehind = 40.0f;

// Whether the GL renderer rasterises on the CPU.
bool softwareRasteriser(const char* renderer) {
  // glGetString can give null; that becomes an empty name, which matches none of the words and
  // counts as hardware.
  const std::string name = renderer ? renderer : "";
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (name.find(software) != std::string::npos) return true;
  return false;
}

// The shader's and GL's frame is right-handed with the camera looking down −z; ours is
// left-handed with z forward. Mirroring z in the view maps one onto the other, and because a
// mirror turns every triangle over, front faces (whose plain cross product points out) appear
// clockwise on screen.
const glm::mat4 kMirrorZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));

// The shifts make the result depend on the order of the values, so tiling (1, 2) and (2, 1)
// normally land on different hashes.
void hashMix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

// Materials that compare equal must hash equal, or intern would store duplicates and split their
// instances over several draw calls. The image counts by the identity of its data, not by its
// pixels.
std::size_t hashMaterial(const host::Material& m) {
  std::size_t seed = std::hash<std::string>{}(m.texture.path());
  for (int i = 0; i < 4; ++i) hashMix(seed, std::hash<float>{}(m.color[i]));
  hashMix(seed, std::hash<float>{}(m.tiling.x));
  hashMix(seed, std::hash<float>{}(m.tiling.y));
  hashMix(seed, (m.lit ? 1u : 0u) | (m.transparent ? 2u : 0u) | (m.worldMapped ? 4u : 0u));
  hashMix(seed, std::hash<const void*>{}(m.image.data()));
  hashMix(seed, std::hash<std::string>{}(m.name));
  return seed;
}

// The view of a camera whose world matrix may carry its parents' scale.
glm::mat4 viewOf(const glm::mat4& world) {
  glm::mat4 pose(1.0f);
  // Normalising the three axes removes the scale, which would otherwise stretch the picture
  // through the inverse.
  for (int i = 0; i < 3; ++i) pose[i] = glm::vec4(glm::normalize(glm::vec3(world[i])), 0.0f);
  pose[3] = world[3];
  return kMirrorZ * glm::inverse(pose);
}

// Each renderer's context gets a number of its own, so a texture that outlived one renderer is
// uploaded afresh by the next instead of binding a name that means nothing there.
std::uint32_t gContextCount = 0;
// 0 while no renderer lives. Contexts are numbered from 1, so no renderer's number equals it.
std::uint32_t gLiveContext = 0;

void releaseTexture(std::uint32_t name, std::uint32_t context) {
  // GL names are small numbers that are reused in each context. Deleting one that belonged to an
  // earlier context could destroy an unrelated texture of the current one.
  if (context != gLiveContext) return;
  const GLuint texture = name;
  glDeleteTextures(1, &texture);
}

}  // namespace

// Needs a current GL context. The programs are built before other GL objects are made, so when one
// fails and the exception leaves, the members' destructors free what was built.
GlRenderer::GlRenderer(Window& window) : window_(window) {
  std::string error;
  if (!surface_.build(error) || !overlayProgram_.build(error) || !shadowProgram_.build(error) ||
      !skyProgram_.build(error))
    throw std::runtime_error(error);
  // The core profile refuses to draw without a vertex array bound, even when it has no attributes.
  glGenVertexArrays(1, &skyVao_);  // the sky's triangle comes from the vertex ids alone
  glGenVertexArrays(1, &overlayVao_);
  glGenBuffers(1, &overlayVertices_);
  glGenBuffers(1, &overlayIndices_);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVertices_);
  // Slots 0, 1 and 2 are the position, uv and colour locations declared in the overlay's vertex
  // shader.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
  // The vertex array remembers this binding, so drawOverlay gets the index buffer back by binding
  // the array alone. Unbinding the array first, as below, keeps later index bindings out of it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIndices_);
  glBindVertexArray(0);
  glGenBuffers(1, &instanceBuffer_);
  // A 1 × 1 white texture stands in for "no texture", so one program serves every surface.
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  context_ = ++gContextCount;
  gLiveContext = context_;
  // From here on the texture code can ask for GL names to be deleted; the live context number is
  // set first because releaseTexture compares against it.
  setGpuTextureRelease(&releaseTexture);
}

GlRenderer::~GlRenderer() {
  // Textures outlive the renderer in game code's hands; their GL names die with the context
  // (and the context number tells the next renderer so).
  setGpuTextureRelease(nullptr);
  // Makes releaseTexture ignore late requests, as no context number is 0.
  gLiveContext = 0;
  // Models, primitives and renderer caches hold plain pointers into this list; the GL objects are
  // freed here once per mesh.
  for (auto& mesh : meshes_) {
    glDeleteVertexArrays(1, &mesh->vao);
    glDeleteBuffers(1, &mesh->vertices);
    glDeleteBuffers(1, &mesh->indices);
  }
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteVertexArrays(1, &overlayVao_);
  glDeleteBuffers(1, &overlayVertices_);
  glDeleteBuffers(1, &overlayIndices_);
  glDeleteTextures(1, &whiteTexture_);
  glDeleteVertexArrays(1, &skyVao_);
  // These objects are made on first use, so a renderer that drew nothing has none of them.
  if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
  if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
}

void GlRenderer::setQuality(Quality quality) {
  quality_ = quality;
  // Nothing is allocated here: prepareShadowMap notices the changed size at the next camera. Size
  // 0 turns shadows off.
  shadowMapSize_ = quality == Quality::High ? kHighShadowMap : 0;
}

GlRenderer::Quality GlRenderer::automaticQuality() const {
  // Reads the driver's own name, so the context must be current. A software rasteriser gets Low,
  // which means no shadows.
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return softwareRasteriser(renderer) ? Quality::Low : Quality::High;
}

// ---------------------------------------------------------------------------------------------
// Resources

// The map's depth texture, compared on lookup with linear filtering (a 2 × 2 comparison per
// tap). Without shadows it is a single texel at the far depth, so the program's shadow sampler
// always has a depth texture behind it.
void GlRenderer::prepareShadowMap() {
  const int size = std::max(shadowMapSize_, 1);
  // Returns at once while the size is unchanged, so calling it for each camera costs nothing.
  if (shadowTexture_ && shadowTextureSize_ == size) return;
  if (!shadowTexture_) {
    glGenTextures(1, &shadowTexture_);
    // The framebuffer is made together with the texture, so testing the texture's name covers
    // both.
    glGenFramebuffers(1, &shadowFramebuffer_);
  }
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The shader declares a sampler2DShadow, whose lookups need compare mode: the result is how much
  // of the sample lies at or nearer than the stored depth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  // A framebuffer without a colour attachment has to say that it neither draws nor reads colour,
  // or GL 3.3 treats it as incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glViewport(0, 0, size, size);
  glClearDepth(1.0);
  // Filled with the far depth at once, because without shadows nothing else writes it and lookups
  // should then find everything lit.
  glClear(GL_DEPTH_BUFFER_BIT);
  // Back to the frame's framebuffer, but the viewport stays at the map's size; drawCamera sets it
  // again before it clears.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  shadowTextureSize_ = size;
}

// Copies a mesh part into GL buffers and records its layout in a vertex array. The result belongs
// to meshes_ and lives as long as the renderer; since the list holds pointers, its address
// survives later uploads.
GlRenderer::GpuMesh* GlRenderer::upload(const MeshPart& part) {
  auto mesh = std::make_unique<GpuMesh>();
  // The id is the position in meshes_, which is how the draw loops get from a key back to the
  // mesh. Removing or reordering entries would break keys and caches.
  mesh->id = static_cast<std::uint32_t>(meshes_.size());
  mesh->indexCount = static_cast<GLsizei>(part.indices.size());
  glGenVertexArrays(1, &mesh->vao);
  glGenBuffers(1, &mesh->vertices);
  glGenBuffers(1, &mesh->indices);
  glBindVertexArray(mesh->vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices);
  glBufferData(GL_ARRAY_BUFFER, part.vertices.size() * sizeof(Vertex), part.vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, part.indices.size() * sizeof(std::uint32_t),
               part.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(kAttribNormal);
  glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(kAttribUv);
  glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  // The model and normal matrices come per instance; their pointers are set for each group.
  for (GLuint i = 0; i < 7; ++i) {
    // Seven slots in a row: four columns of the model matrix and three of the normal matrix. This
    // relies on kAttribNormalMatrix being kAttribModel + 4.
    glEnableVertexAttribArray(kAttribModel + i);
    // A divisor of 1 steps these attributes once per instance instead of once per vertex.
    glVertexAttribDivisor(kAttribModel + i, 1);
  }
  glBindVertexArray(0);
  meshes_.push_back(std::move(mesh));
  return meshes_.back().get();
}

// Uploads a shape when it is first asked for and reuses it afterwards. None gives null, which
// resolve() turns into a renderer with no parts.
GlRenderer::GpuMesh* GlRenderer::primitive(host::PrimitiveMesh shape) {
  if (shape == host::PrimitiveMesh::None) return nullptr;
  auto& slot = primitives_[static_cast<int>(shape)];
  if (!slot) slot = upload(makePrimitive(shape));
  return slot;
}

GlRenderer::GpuModel* GlRenderer::model(const std::string& path) {
  auto found = models_.find(path);
  // A failed load is stored as null and found here too, so a broken model is logged once instead
  // of in each frame.
  if (found != models_.end()) return found->second.get();
  ModelData data;
  std::string error;
  std::unique_ptr<GpuModel> gpu;
  // Uses engine_, which draw() sets before anything can ask for a model.
  if (loadModel(engine_->assetSearch().find(path), data, error)) {
    gpu = std::make_unique<GpuModel>();
    for (const ModelMaterial& source : data.materials) {
      host::Material m;
      m.name = source.name;
      m.color = source.color;
      m.lit = source.lit;
      m.transparent = source.transparent;
      // Materials without an image, or with an index outside the list, stay untextured.
      if (source.image >= 0 && source.image < static_cast<int>(data.images.size())) {
        const ModelImage& image = data.images[source.image];
        m.image = host::Texture::create(image.width, image.height, true);
        // When the texture could not be made, the material keeps its plain colour and the model is
        // still drawn.
        if (m.image) {
          m.image.data()->pixels = image.rgba;
          m.image.setWrapMode(host::WrapMode::Repeat);
          m.image.apply();
        }
      }
      gpu->materials.push_back(std::move(m));
    }
    // Guarantees at least one material, which the clamp of the part's index below needs for a
    // valid range.
    if (gpu->materials.empty()) gpu->materials.emplace_back();
    for (const MeshPart& part : data.parts) {
      // An empty part would cost a draw call for nothing. parts and partMaterial grow together, so
      // the same index fits both.
      if (part.indices.empty()) continue;
      gpu->parts.push_back(upload(part));
      // An index out of range falls back to the nearest material: with three materials, -1 becomes
      // 0 and 7 becomes 2.
      gpu->partMaterial.push_back(
          std::clamp(part.material, 0, static_cast<int>(gpu->materials.size()) - 1));
    }
  } else {
    host::log::error("cannot draw model " + path + ": " + error);
  }
  return models_.emplace(path, std::move(gpu)).first->second.get();
}

// Gives equal combinations of material, uv offset and sidedness the same id. Equal ids give equal
// keys, and equal keys are what lets opaque objects share one instanced draw call.
std::uint32_t GlRenderer::intern(const host::Material& material, glm::vec2 uvOffset,
                                 bool twoSided) {
  std::size_t hash = hashMaterial(material);
  hashMix(hash, std::hash<float>{}(uvOffset.x));
  hashMix(hash, std::hash<float>{}(uvOffset.y));
  hashMix(hash, twoSided ? 1u : 0u);
  auto& bucket = resolvedByHash_[hash];
  for (std::uint32_t id : bucket) {
    // The hash only narrows the search; the full comparison decides, so two materials with
    // colliding hashes still get separate ids.
    const ResolvedMaterial& r = resolved_[id];
    if (r.material == material && r.uvOffset == uvOffset && r.twoSided == twoSided) return id;
  }
  ResolvedMaterial r;
  r.material = material;
  r.uvOffset = uvOffset;
  r.twoSided = twoSided;
  // An image made at run time wins over a texture path. With neither, the texture stays empty and
  // the white one is bound when drawing.
  r.texture = material.image     ? material.image
              : material.texture ? host::textures::load(material.texture)
                                 : host::Texture();
  resolved_.push_back(std::move(r));
  bucket.push_back(static_cast<std::uint32_t>(resolved_.size() - 1));
  return bucket.back();
}

// Turns a renderer into mesh parts and material ids, and redoes that work only when something it
// depends on has changed. The returned reference holds until a later call enlarges caches_, so use
// it before resolving the next renderer.
GlRenderer::RendererCache& GlRenderer::resolve(const host::MeshRenderer& renderer) {
  const host::ComponentHandle handle = host::ComponentAccess::handle(renderer);
  if (handle.slot >= caches_.size()) caches_.resize(handle.slot + 1);
  RendererCache& cache = caches_[handle.slot];
  // The generation shows that the slot now belongs to another component. The remaining tests catch
  // game code changing the mesh, the model or the materials in place.
  const bool same = cache.generation == handle.generation && cache.mesh == renderer.mesh &&
                    cache.model == renderer.model.path() && cache.materials == renderer.materials;
  if (same) return cache;
  cache.generation = handle.generation;
  cache.mesh = renderer.mesh;
  cache.model = renderer.model.path();
  cache.materials = renderer.materials;
  // The old parts must go before new ones are added; if the model cannot be loaded the lists stay
  // empty and collect() skips the renderer.
  cache.parts.clear();
  cache.partMaterial.clear();
  static const host::Material kWhite;
  if (renderer.model) {
    if (GpuModel* m = model(renderer.model.path())) {
      for (std::size_t i = 0; i < m->parts.size(); ++i) {
        cache.parts.push_back(m->parts[i]);
        // The renderer's own materials replace the model's. When there are fewer than parts, the
        // last one serves the rest: three parts and two materials use 0, 1, 1.
        const host::Material& own =
            renderer.materials.empty()
                ? m->materials[m->partMaterial[i]]
                : renderer.materials[std::min(i, renderer.materials.size() - 1)];
        cache.partMaterial.push_back(intern(own));
      }
    }
  } else if (GpuMesh* mesh = primitive(renderer.mesh)) {
    cache.parts.push_back(mesh);
    cache.partMaterial.push_back(
        intern(renderer.materials.empty() ? kWhite : renderer.materials.front()));
  }
  return cache;
}

// Builds the material for a sprite's current picture and caches its id per component slot. The
// picture must be valid and its texture have a size, since the rectangle is divided by it;
// collectSprites tests the picture first.
std::uint32_t GlRenderer::resolve(const host::SpriteRenderer& sprite,
                                  const host::Picture& picture) {
  const host::ComponentHandle handle = host::ComponentAccess::handle(sprite);
  if (handle.slot >= spriteCaches_.size()) spriteCaches_.resize(handle.slot + 1);
  SpriteCache& cache = spriteCaches_[handle.slot];
  if (cache.generation == handle.generation && cache.picture == picture &&
      cache.material == sprite.material)
    return cache.resolved;
  cache.generation = handle.generation;
  cache.picture = picture;
  cache.material = sprite.material;
  // The picture is the texture, its rectangle picked out by the texture coordinates.
  host::Material m = sprite.material;
  m.texture = host::Asset();
  m.image = picture.texture;
  // World mapping would take coordinates from the position and ignore the picture's rectangle.
  m.worldMapped = false;
  const glm::vec2 texels(picture.texture.width(), picture.texture.height());
  // The quad's 0 to 1 coordinates are shrunk to the rectangle and then shifted. For rectangle (64,
  // 0, 32, 32) in a 256 x 128 texture, tiling is (0.125, 0.25) and the offset (0.25, 0).
  m.tiling = glm::vec2(picture.rect.z, picture.rect.w) / texels;
  // Sprites are marked two-sided, so a flipped or turned one is not culled.
  cache.resolved = intern(m, glm::vec2(picture.rect.x, picture.rect.y) / texels, true);
  return cache.resolved;
}

// Brings a texture's GL copy up to date and leaves it bound to the active unit. The draw loops
// rely on that binding and ignore the returned name, so unit 0 must be active when they call.
GLuint GlRenderer::textureName(host::TextureData& texture) {
  // The name came from another context, so it is forgotten, not deleted. The recorded versions go
  // with it, as they describe what that context held.
  if (texture.gpuContext != context_) {
    texture.gpuName = 0;
    texture.gpuContext = context_;
    texture.gpuPixelVersion = texture.gpuSamplerVersion = 0;
  }
  if (!texture.gpuName) {
    GLuint name = 0;
    glGenTextures(1, &name);
    texture.gpuName = name;
  }
  glBindTexture(GL_TEXTURE_2D, texture.gpuName);
  // Pixels are sent again only when their version has moved on, so an unchanged texture costs a
  // bind and two comparisons.
  if (texture.gpuPixelVersion != texture.pixelVersion) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.pixels.data());
    if (texture.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    texture.gpuPixelVersion = texture.pixelVersion;
    // Makes the sampler settings run again after an upload, as the right minifying filter depends
    // on whether there are mipmaps.
    texture.gpuSamplerVersion = 0;
  }
  if (texture.gpuSamplerVersion != texture.samplerVersion) {
    const bool point = texture.filter == host::FilterMode::Point;
    // A mipmap filter on a texture without mipmaps would leave it incomplete, and it would sample
    // as black.
    const GLint min = texture.mipmaps
                          ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                          : (point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture.wrap == host::WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    texture.gpuSamplerVersion = texture.samplerVersion;
  }
  return texture.gpuName;
}

void GlRenderer::prepareFramebuffer(glm::ivec2 size) {
  // Storage is reallocated only when the drawable size changes; the names are kept, so the
  // attachments are simply renewed.
  if (framebuffer_ && size == framebufferSize_) return;
  if (!framebuffer_) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  framebufferSize_ = size;
}

// ---------------------------------------------------------------------------------------------
// The frame

const glm::mat4& GlRenderer::renderMatrix(std::uint32_t slot) {
  // The stamp marks matrices already worked out in this frame. A parent shared by many children is
  // computed once, and raising frameStamp_ invalidates the whole table without clearing it.
  if (slotStamp_[slot] == frameStamp_) return slotMatrices_[slot];
  const ObjectData& data = engine_->objects().slot(slot);
  glm::mat4 m;
  if (poseStamp_[slot] == frameStamp_) {
    // An interpolated body: drawn at its blended pose, and its children with it.
    const PhysicsPose& pose = poses_[poseIndex_[slot]].second;
    // The pose is already in world space, so the parent's matrix is not applied; only the object's
    // own scale is added.
    m = glm::translate(glm::mat4(1.0f), pose.position) * glm::mat4_cast(pose.rotation) *
        glm::scale(glm::mat4(1.0f), data.localScale);
  } else {
    m = glm::translate(glm::mat4(1.0f), data.localPosition) * glm::mat4_cast(data.localRotation) *
        glm::scale(glm::mat4(1.0f), data.localScale);
    // The recursion climbs to the root or to the first ancestor already stamped. The parent's
    // matrix stands on the left, so the child's is applied first.
    if (data.parent != kNoSlot) m = renderMatrix(data.parent) * m;
  }
  slotStamp_[slot] = frameStamp_;
  slotMatrices_[slot] = m;
  return slotMatrices_[slot];
}

// Fills items_ and matrices_ for the whole frame, before any camera draws. Poses have to be
// stamped before the first renderMatrix call, or a body would be cached at its unblended place.
void GlRenderer::collect(RenderWorld& world) {
  Engine& engine = world.engine();
  ++frameStamp_;
  const std::size_t slots = engine.objects().slotCount();
  // The four tables are indexed by object slot and grow together; renderMatrix does no bounds
  // check of its own.
  if (slotStamp_.size() < slots) {
    slotStamp_.resize(slots, 0);
    poseStamp_.resize(slots, 0);
    poseIndex_.resize(slots, 0);
    slotMatrices_.resize(slots);
  }
  if (auto* physics = engine.service<PhysicsWorld>()) {
    physics->interpolatedPoses(world.interpolationAlpha(), poses_);
    for (std::uint32_t i = 0; i < poses_.size(); ++i) {
      const std::uint32_t slot = poses_[i].first.index();
      // A pose for a slot beyond the tables is skipped, since there is nowhere to stamp it.
      if (slot >= slots) continue;
      poseStamp_[slot] = frameStamp_;
      poseIndex_[slot] = i;
    }
  } else {
    poses_.clear();
  }
  // Materials made at run time pile up in the table; a new scene starts it afresh.
  if (resolvedForScene_ != engine.sceneLoads() || resolved_.size() > 4096) {
    // The caches hold indices into resolved_, so they must be emptied with it; a stale id would
    // point at another material or past the end. Uploaded meshes and models stay.
    resolved_.clear();
    resolvedByHash_.clear();
    caches_.clear();
    spriteCaches_.clear();
    resolvedForScene_ = engine.sceneLoads();
  }
  matrices_.clear();
  items_.clear();
  for (const auto& ref : world.renderers()) {
    const host::MeshRenderer& renderer = *ref.get();
    if (!world.shows(renderer)) continue;
    const RendererCache& cache = resolve(renderer);
    if (cache.parts.empty()) continue;
    // One matrix serves all parts of the object; the items refer to it by index.
    const auto matrix = static_cast<std::uint32_t>(matrices_.size());
    matrices_.push_back(renderMatrix(renderer.object().index()));
    for (std::size_t i = 0; i < cache.parts.size(); ++i) {
      const std::uint32_t material = cache.partMaterial[i];
      // Mesh id in the upper half, material id in the lower: mesh 2 with material 5 gives 2 *
      // 4294967296 + 5 = 8589934597. Sorting by key therefore groups by mesh first, then by
      // material.
      std::uint64_t key = (std::uint64_t(cache.parts[i]->id) << 32) | material;
      if (resolved_[material].material.transparent) key |= kTransparentBit;
      // The distance is filled in by each camera, as it depends on the eye.
      items_.push_back({key, matrix, 0.0f});
    }
  }
  collectSprites(world);
}

void GlRenderer::collectSprites(RenderWorld& world) {
  if (world.sprites().empty()) return;
  const GpuMesh* quad = primitive(host::PrimitiveMesh::Quad);
  for (const auto& ref : world.sprites()) {
    host::SpriteRenderer& sprite = *ref.get();
    if (!world.shows(sprite)) continue;
    const host::Picture& picture = sprite.shown();
    const glm::vec2 size = sprite.size();
    // Nothing to show, or a size that would flatten the quad into a matrix without an inverse.
    if (!picture || size.x <= 0.0f || size.y <= 0.0f) continue;
    const std::uint32_t material = resolve(sprite, picture);
    // The unit quad, scaled to the picture and moved so that the pivot sits on the object.
    const glm::vec2 offset = (glm::vec2(0.5f) - picture.pivot) * size;
    const auto matrix = static_cast<std::uint32_t>(matrices_.size());
    // Read from the right: scale the quad, shift it by the pivot, then place it with the object. A
    // pivot of (0.5, 0) and a size of (2, 4) shift it by (0, 2), so its bottom edge sits on the
    // object.
    matrices_.push_back(renderMatrix(sprite.object().index()) *
                        glm::translate(glm::mat4(1.0f), glm::vec3(offset, 0.0f)) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(size, 1.0f)));
    std::uint64_t key = (std::uint64_t(quad->id) << 32) | material;
    if (resolved_[material].material.transparent) key |= kTransparentBit;
    items_.push_back({key, matrix, 0.0f});
  }
}

void GlRenderer::draw(RenderWorld& world) {
  // Has to come first: model loading and renderMatrix reach the engine through this pointer.
  engine_ = &world.engine();
  stats_ = {};
  const glm::ivec2 size = window_.drawableSize();
  prepareFramebuffer(size);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size.x, size.y);
  // Both the scissor test and the depth mask restrict glClear, so they are put into a known state
  // before it.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const auto collectStart = std::chrono::steady_clock::now();
  // Once for all cameras: they share the items and matrices and differ in sorting and distances.
  collect(world);
  stats_.prepareSeconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - collectStart).count();
  cameras_.clear();
  for (const auto& ref : world.cameras())
    if (world.shows(*ref)) cameras_.push_back(ref.get());
  // Rising depth; among equals the one made first draws first (insertion sort: a handful).
  for (std::size_t i = 1; i < cameras_.size(); ++i)
    for (std::size_t k = i; k > 0 && cameras_[k]->depth < cameras_[k - 1]->depth; --k)
      std::swap(cameras_[k], cameras_[k - 1]);
  for (const host::Camera* camera : cameras_) drawCamera(world, *camera, size);
  // After the last camera, so the overlay covers the whole picture and is not repeated per camera.
  drawOverlay(world, size);

  // Before the copy and the swap, while the offscreen framebuffer holds the finished frame,
  // overlay included.
  takeScreenshots();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Source and target rectangles are equal, so pixels are copied one to one.
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (swapBuffers_) window_.swap();
}

void GlRenderer::bindInstances(std::size_t begin) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const std::size_t first = begin * sizeof(InstanceData);
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(
        kAttribModel + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
        reinterpret_cast<void*>(first + offsetof(InstanceData, model) + i * 4 * sizeof(float)));
  for (GLuint i = 0; i < 3; ++i)
    glVertexAttribPointer(
        kAttribNormalMatrix + i, 3, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
        reinterpret_cast<void*>(first + offsetof(InstanceData, normal) + i * 3 * sizeof(float)));
}

void GlRenderer::drawSky(const glm::mat4& projection, const glm::mat4& view, glm::vec3 horizon,
                         glm::vec3 zenith) {
  // Directions only: the camera's rotation without its place.
  glm::mat4 rotation = view;
  // Without this the camera's position would shift the directions worked out from the inverse.
  rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  const glm::mat4 clipToDirection = glm::inverse(projection * rotation);
  glUseProgram(skyProgram_.program);
  glUniformMatrix4fv(skyProgram_.clipToDirection, 1, GL_FALSE, glm::value_ptr(clipToDirection));
  glUniform3fv(skyProgram_.horizon, 1, glm::value_ptr(horizon));
  glUniform3fv(skyProgram_.zenith, 1, glm::value_ptr(zenith));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // The sky leaves the depth buffer as cleared, so whatever is drawn later lies in front of it.
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  // Vertex ids 0, 1 and 2 become the corners (-1, -1), (3, -1) and (-1, 3), one triangle that
  // covers the whole view.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  ++stats_.drawCalls;
}

// Draws lit opaque items into the shadow map as the sun sees them, and returns the matrix from
// world space to the map's texture space. It needs items_ sorted and the instance buffer filled by
// drawCamera. texelMetres receives the width of a texel in the world, from which the caller
// derives the lookup offset.
glm::mat4 GlRenderer::drawShadowMap(const glm::mat4& cameraWorld, float fieldOfView, float aspect,
                                    float nearClip, float farClip, glm::vec3 lightDirection,
                                    float& texelMetres) {
  // The smallest sphere around the view from the near clip to the shadow distance: its size
  // does not change as the camera turns, so the map's texels stay the same size and, moved in
  // whole texels only, shadow edges do not crawl while the view moves.
  const float n = nearClip;
  // The covered range ends at the shadow distance or the far clip, whichever is nearer, and is
  // kept slightly beyond the near clip so that it is not empty.
  const float f = std::max(std::min(farClip, kShadowDistance), n * 1.001f);
  const float tanY = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Squared distance of a view corner from the axis, per unit of depth squared: at depth d the
  // corner is d * sqrt(k2) off the axis.
  const float k2 = tanY * tanY * (1.0f + aspect * aspect);
  // The point on the axis equally far from near and far corners, capped at f. With 60 degrees,
  // aspect 16:9, n = 0.1 and f = 40, k2 is about 1.39 and the formula gives 47.9, so along is 40
  // and the radius about 47.1.
  const float along = std::min(f, 0.5f * (n + f) * (1.0f + k2));
  const float radius = std::sqrt(
      std::max((f - along) * (f - along) + f * f * k2, (along - n) * (along - n) + n * n * k2));
  const glm::vec3 forward = glm::normalize(glm::vec3(cameraWorld[2]));
  const glm::vec3 centre = glm::vec3(cameraWorld[3]) + forward * along;

  // lookAt needs an up vector that is not parallel to the view direction; a nearly vertical sun
  // therefore uses z.
  const glm::vec3 up = std::abs(lightDirection.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f)
                                                          : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::mat4 lightRotation = glm::lookAt(glm::vec3(0.0f), lightDirection, up);
  const int size = shadowMapSize_;
  // The map spans the sphere's diameter: a radius of 47.1 m on a map 2048 texels wide would give
  // about 4.6 cm per texel.
  const float texel = 2.0f * radius / float(size);
  glm::vec3 c = glm::vec3(lightRotation * glm::vec4(centre, 1.0f));
  // Rounds the centre down to the texel grid in light space: with texels of 0.05, 1.23 becomes
  // 1.20. The centre then moves in whole texels.
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // The light looks down −z: the sphere spans −c.z ± radius in depth, and casters up to
  // kShadowCastersBehind before it.
  const glm::mat4 lightViewProjection =
      glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                 -c.z - radius - kShadowCastersBehind, -c.z + radius) *
      lightRotation;
  texelMetres = texel;

  // Not bound for reading while it is drawn into.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(shadowProgram_.program);
  glUniformMatrix4fv(shadowProgram_.lightViewProjection, 1, GL_FALSE,
                     glm::value_ptr(lightViewProjection));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  // Both sides: planes and sprites are single surfaces, and a closed mesh keeps its nearer one.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the sun, more on steeply slanted faces, to keep surfaces
  // from shadowing themselves.
  glPolygonOffset(2.0f, 2.0f);
  std::size_t begin = 0;
  while (begin < items_.size()) {
    const std::uint64_t key = items_[begin].key;
    if (key & kTransparentBit) break;  // sorted last, and they cast no shadow
    std::size_t end = begin + 1;
    while (end < items_.size() && items_[end].key == key) ++end;
    // The mask drops the transparent bit that shares the upper half with the mesh id.
    const auto meshId = static_cast<std::uint32_t>((key >> 32) & 0x7fffffffu);
    const auto materialId = static_cast<std::uint32_t>(key & 0xffffffffu);
    // Unlit surfaces cast no shadow. The group is still stepped over as a whole below.
    if (resolved_[materialId].material.lit) {
      const GpuMesh& mesh = *meshes_[meshId];
      glBindVertexArray(mesh.vao);
      // Instances are stored in the order of items_, so an item's index is its instance's index
      // too.
      bindInstances(begin);
      glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(end - begin));
      ++stats_.drawCalls;
    }
    begin = end;
  }
  glBindVertexArray(0);
  // The depth offset must not carry over into the visible pass.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Depth −1..1 and x, y −1..1 to the texture's 0..1.
  const glm::mat4 toTexture = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                              glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  // Halving and then adding 0.5 turns -1 into 0 and 1 into 1, which are the ranges the shader's
  // lookup tests against.
  return toTexture * lightViewProjection;
}

// Draws the collected items as one camera sees them: sort, upload, shadow map, clear, sky, then
// surfaces. It reorders items_ and rewrites the instance buffer for its own eye, so nothing may
// depend on an earlier camera's order.
void GlRenderer::drawCamera(RenderWorld& world, const host::Camera& camera, glm::ivec2 size) {
  Engine& engine = world.engine();
  const SceneSettings& settings = engine.sceneSettings();
  const glm::vec3 clear = camera.clearFlags == host::ClearMode::SolidColor
                              ? glm::vec3(camera.backgroundColor)
                              : glm::vec3(settings.skyColor);
  // The sky rises from the scene's sky colour at the horizon to the camera's background colour
  // overhead; a solid colour is the same all the way up unless the camera shades it as a sky,
  // from its background colour at the horizon to that colour tinted overhead.
  const bool shadedSolid =
      camera.clearFlags == host::ClearMode::SolidColor && camera.skyShade.a > 0.0f;
  const bool sky = camera.clearFlags == host::ClearMode::Sky || shadedSolid;
  const glm::vec3 zenith = camera.clearFlags == host::ClearMode::Sky
                               ? glm::vec3(camera.backgroundColor)
                           : shadedSolid ? clear * glm::vec3(camera.skyShade)
                                         : clear;

  // Values from game code are forced into a range the projection can take: a positive near clip, a
  // far clip beyond it, and an angle whose tangent stays finite.
  const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
  const float nearClip = std::max(camera.nearClip, 0.001f);
  const float farClip = std::max(camera.farClip, nearClip * 1.001f);
  const float aspect = float(size.x) / float(size.y);
  const glm::mat4 cameraWorld = renderMatrix(camera.object().index());
  const glm::vec3 eye(cameraWorld[3]);
  const glm::mat4 projection = glm::perspective(glm::radians(fov), aspect, nearClip, farClip);
  const glm::mat4 view = viewOf(cameraWorld);
  const glm::mat4 viewProjection = projection * view;

  // Without a sun in the scene, white light falls at a slant from above.
  glm::vec3 lightDirection = glm::normalize(glm::vec3(0.35f, -1.0f, 0.55f));
  glm::vec3 lightColor(1.0f);
  if (const host::Light* sun = world.sun()) {
    // A light shines along its object's z axis, the third column of its matrix; normalising
    // removes the scale.
    lightDirection = glm::normalize(glm::vec3(renderMatrix(sun->object().index())[2]));
    lightColor = glm::vec3(sun->color) * sun->intensity;
  }

  const auto sortStart = std::chrono::steady_clock::now();
  // Opaque groups by mesh and material; transparent meshes farthest first.
  for (DrawItem& item : items_)
    if (item.key & kTransparentBit)
      item.distance = glm::length(glm::vec3(matrices_[item.matrix][3]) - eye);
  // Opaque items come first, ordered by key so equal ones become neighbours; transparent ones
  // follow from far to near so that they blend over what lies behind. The shadow pass relies on
  // this split when it stops at the first transparent item.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    const bool ta = a.key & kTransparentBit, tb = b.key & kTransparentBit;
    if (ta != tb) return tb;
    if (ta) return a.distance > b.distance;
    return a.key < b.key;
  });
  instances_.resize(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const glm::mat4& model = matrices_[items_[i].matrix];
    // Under a scale of (2, 1, 1) the normal's x is multiplied by 0.5, which keeps it perpendicular
    // to the stretched surface. The shader normalises it.
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
    std::memcpy(instances_[i].model, glm::value_ptr(model), sizeof instances_[i].model);
    std::memcpy(instances_[i].normal, glm::value_ptr(normal), sizeof instances_[i].normal);
  }
  stats_.prepareSeconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - sortStart).count();
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Orphaning the old contents each frame spares the driver a wait for the last frame's draws.
  instanceCapacity_ = std::max({instanceCapacity_, instances_.size(), std::size_t(256)});
  // Allocates the full capacity without data and then fills only the used part. The capacity never
  // shrinks and starts at 256 instances or more.
  glBufferData(GL_ARRAY_BUFFER, instanceCapacity_ * sizeof(InstanceData), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, instances_.size() * sizeof(InstanceData), instances_.data());

  // Called even when shadows are off, since the surface shader's shadow sampler is bound either
  // way.
  prepareShadowMap();
  // A black light adds nothing a shadow could take away, so its map is not drawn.
  const bool shadows = shadowMapSize_ > 0 && glm::dot(lightColor, lightColor) > 0.0f;
  glm::mat4 shadowMatrix(1.0f);
  float texelMetres = 0.0f;
  if (shadows) {
    shadowMatrix =
        drawShadowMap(cameraWorld, fov, aspect, nearClip, farClip, lightDirection, texelMetres);
  }
  // The map is drawn before the camera clears: then nothing is pending in the frame's buffer
  // while the shadow's is drawn into.
  glViewport(0, 0, size.x, size.y);
  // Keeps the colours that earlier cameras drew while clearing their depth, so this camera's
  // objects appear on top of them.
  if (camera.clearFlags == host::ClearMode::DepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else {
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (sky) drawSky(projection, view, clear, zenith);

  glUseProgram(surface_.program);
  glUniformMatrix4fv(surface_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(surface_.lightDirection, 1, glm::value_ptr(lightDirection));
  glUniform3fv(surface_.lightColor, 1, glm::value_ptr(lightColor));
  glUniform3fv(surface_.ambient, 1, glm::value_ptr(glm::vec3(settings.ambientColor)));
  glUniform3fv(surface_.cameraPosition, 1, glm::value_ptr(eye));
  // Fog uses the same two colours as the sky, so distant surfaces fade into what is drawn behind
  // them.
  glUniform3fv(surface_.fogColor, 1, glm::value_ptr(clear));
  glUniform3fv(surface_.fogZenith, 1, glm::value_ptr(zenith));
  // The start is a fraction of the far clip: 0.6 with a far clip of 100 begins the fog at 60, and
  // it is complete at 100.
  glUniform1f(surface_.fogStart, farClip * settings.fogStart);
  glUniform1f(surface_.fogEnd, farClip);
  glUniform1i(surface_.texture, 0);
  glUniform1i(surface_.shadows, shadows);
  glUniform1i(surface_.shadowMap, 1);
  glUniformMatrix4fv(surface_.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
  // One and a half texels along the normal, so the offset grows with the map's coarseness. It is 0
  // without shadows.
  glUniform1f(surface_.shadowOffset, 1.5f * texelMetres);
  glUniform1f(surface_.shadowTexel, shadows ? 1.0f / float(shadowMapSize_) : 0.0f);
  glActiveTexture(GL_TEXTURE1);
  // The shadow pass unbinds unit 1, so the map is bound here again; unit 0 is made active
  // afterwards for the material textures.
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glActiveTexture(GL_TEXTURE0);

  // Drawing the sky turned depth testing and culling off, so both are set again.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // see kMirrorZ

  bool blending = false;
  std::size_t begin = 0;
  while (begin < items_.size()) {
    std::size_t end = begin + 1;
    const bool transparent = items_[begin].key & kTransparentBit;
    // Transparent items are drawn one per call even when their keys match, which keeps their
    // far-to-near order.
    if (!transparent)
      while (end < items_.size() && items_[end].key == items_[begin].key) ++end;
    const auto meshId = static_cast<std::uint32_t>((items_[begin].key >> 32) & 0x7fffffffu);
    const auto materialId = static_cast<std::uint32_t>(items_[begin].key & 0xffffffffu);
    const GpuMesh& mesh = *meshes_[meshId];
    ResolvedMaterial& material = resolved_[materialId];
    if (transparent != blending) {
      blending = transparent;
      if (blending) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are tested against depth but do not write it, so one cannot hide
        // another that is drawn later.
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    const host::Material& m = material.material;
    glUniform4fv(surface_.color, 1, glm::value_ptr(m.color));
    glUniform2fv(surface_.tiling, 1, glm::value_ptr(m.tiling));
    glUniform2fv(surface_.uvOffset, 1, glm::value_ptr(material.uvOffset));
    if (material.twoSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    glUniform1i(surface_.worldMapped, m.worldMapped);
    glUniform1i(surface_.lit, m.lit);
    glUniform1i(surface_.transparent, m.transparent);
    glUniform1i(surface_.textured, material.texture ? 1 : 0);
    if (material.texture)
      textureName(*material.texture.data());
    else
      glBindTexture(GL_TEXTURE_2D, whiteTexture_);

    glBindVertexArray(mesh.vao);
    // After the vertex array is bound, because the pointers are recorded in it.
    bindInstances(begin);
    const auto count = static_cast<GLsizei>(end - begin);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats_.drawCalls;
    stats_.instances += count;
    begin = end;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  // The next camera's depth clear needs the mask on, or it would have no effect.
  glDepthMask(GL_TRUE);
}

// Builds the overlay's quads, uploads four vertices for each and draws them in list order without
// a depth test, so later ones cover earlier ones. With no source or no quads it returns before
// touching GL.
void GlRenderer::drawOverlay(RenderWorld& world, glm::ivec2 size) {
  OverlaySource* source = world.overlay();
  if (!source) return;
  overlay_.clear();
  const auto buildStart = std::chrono::steady_clock::now();
  source->buildOverlay(size, overlay_);
  if (overlay_.quads.empty()) return;
  overlayVertexData_.clear();
  for (const OverlayQuad& q : overlay_.quads) {
    // The corners go round the quad from min to max and back, the order that the index pattern 0,
    // 1, 2, 0, 2, 3 expects.
    overlayVertexData_.push_back({q.min, q.uvMin, q.color});
    overlayVertexData_.push_back({{q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, q.color});
    overlayVertexData_.push_back({q.max, q.uvMax, q.color});
    overlayVertexData_.push_back({{q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, q.color});
  }
  stats_.prepareSeconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - buildStart).count();

  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVertices_);
  glBufferData(GL_ARRAY_BUFFER, overlayVertexData_.size() * sizeof(OverlayVertex),
               overlayVertexData_.data(), GL_STREAM_DRAW);
  if (overlay_.quads.size() > overlayCapacity_) {
    // The same two triangles per quad every frame: the index buffer only grows.
    overlayCapacity_ = std::max<std::size_t>(overlay_.quads.size() * 2, 1024);
    std::vector<std::uint32_t> indices;
    indices.reserve(overlayCapacity_ * 6);
    for (std::uint32_t i = 0; i < overlayCapacity_; ++i)
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(i * 4 + k);
    // Goes to the overlay's index buffer because its vertex array is bound above.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(std::uint32_t), indices.data(),
                 GL_STATIC_DRAW);
  }
  glUseProgram(overlayProgram_.program);
  glUniform2f(overlayProgram_.screen, float(size.x), float(size.y));
  glUniform1i(overlayProgram_.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Runs of quads with the same texture and clip are one call, in the list's order.
  std::size_t begin = 0;
  while (begin < overlay_.quads.size()) {
    const OverlayQuad& first = overlay_.quads[begin];
    std::size_t end = begin + 1;
    // Only neighbours are joined; quads that match further down the list stay separate, because
    // moving them would change what covers what.
    while (end < overlay_.quads.size() && overlay_.quads[end].texture == first.texture &&
           overlay_.quads[end].clip == first.clip)
      ++end;
    if (first.texture)
      textureName(*first.texture);
    else
      glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    // An index outside the clip list, such as -1, means the quad is not clipped.
    if (first.clip >= 0 && first.clip < static_cast<int>(overlay_.clips.size())) {
      const glm::ivec4 c = overlay_.clips[first.clip];
      glEnable(GL_SCISSOR_TEST);
      // GL rejects a negative width or height and would keep the previous rectangle, so these
      // become 0 and hide the run.
      glScissor(c.x, c.y, std::max(c.z, 0), std::max(c.w, 0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The last argument is a byte offset into the index buffer: a run starting at quad 10 begins
    // at 10 * 6 * 4 = 240.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - begin) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(begin * 6 * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
    begin = end;
  }
  // The copy to the window obeys the scissor test too, so a clip left on would cut the frame.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Copies the offscreen frame into memory, bottom row first as GL delivers it. Before the
// framebuffer exists it returns the zero-filled image without reading.
Image GlRenderer::readFrame() const {
  Image image;
  image.width = framebufferSize_.x;
  image.height = framebufferSize_.y;
  image.rgba.resize(std::size_t(image.width) * image.height * 4);
  if (!framebuffer_) return image;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // A screenshot is the picture on screen: opaque.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

void GlRenderer::takeScreenshots() {
  // Most frames have no request and skip the readback, which makes the CPU wait for the GPU.
  const auto requests = window_.takeScreenshotRequests();
  if (requests.empty()) return;
  // Read once and written to each requested file; a failed write is logged and the remaining files
  // are still tried.
  const Image frame = readFrame();
  for (const auto& file : requests) {
    std::string error;
    if (writePng(file, frame, error))
      host::log::info("screenshot saved: " + file.string());
    else
      host::log::error("cannot save screenshot " + file.string() + ": " + error);
  }
}

}  // namespace engine
