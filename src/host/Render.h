// What the renderer draws: cameras, meshes with materials, and the directional light. All are
// components with fields, so scenes describe them; the renderer reads them every frame it draws
// (nothing is drawn headless, but the fields keep working). Objects are drawn where their
// transforms put them, except bodies marked for interpolation (and their children), which are
// drawn between their last two physics poses so that slow time looks smooth.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Texture.h"

namespace host {

// What a camera draws before the scene: the scene's sky colour, its own background colour, or
// nothing but a fresh depth buffer (for a camera drawn over another).
enum class ClearMode : std::uint8_t { Sky, SolidColor, DepthOnly };

template <>
struct EnumNames<ClearMode> {
  static constexpr std::pair<const char*, ClearMode> entries[] = {
      {"Sky", ClearMode::Sky},
      {"SolidColor", ClearMode::SolidColor},
      {"DepthOnly", ClearMode::DepthOnly}};
};

// A view into the scene from its object, looking along the object's forward axis. Distance fog
// fades the scene into the clear colour and ends at farClip.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // degrees, vertical, 1..179
  float nearClip = 0.1f;      // m, > 0
  float farClip = 1000.0f;    // m, beyond nearClip: nothing farther is drawn
  ClearMode clearFlags = ClearMode::Sky;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};  // SolidColor; alpha is ignored
  // SolidColor drawn as a sky: the background colour at the horizon rising to the background
  // colour times this tint overhead, so whatever sets the background (the player's health tint)
  // colours the whole sky. Alpha 0, the default, keeps the clear one flat colour.
  Color skyShade{1.0f, 1.0f, 1.0f, 0.0f};
  int depth = 0;  // cameras draw in rising depth order; the highest is the main camera

  static void fields(Fields<Camera>& f);
  void onCreate() override;  // joins the render world
};

// How a surface looks: a base colour, optionally multiplied by a picture, lit by the scene's
// light or drawn flat, opaque or blended by its alpha (transparent surfaces are drawn after
// the opaque ones, the farthest first).
struct Material {
  std::string name;
  Color color{1.0f};
  Asset texture;                 // a PNG or JPEG under the assets folder, or none
  glm::vec2 tiling{1.0f, 1.0f};  // texture repeats across the surface
  // Laid on in world space: the picture is projected along the surface's main axis and
  // `tiling` counts repeats per metre, so walls and floors of any size keep one texel size.
  bool worldMapped = false;
  bool lit = true;
  bool transparent = false;
  // Set by code, never by scenes: a texture made at run time, used instead of `texture`.
  Texture image;

  friend bool operator==(const Material&, const Material&) = default;
  static void fields(StructFields<Material>& f) {
    f("name", &Material::name)("color", &Material::color)("texture", &Material::texture);
    f("tiling", &Material::tiling)("worldMapped", &Material::worldMapped);
    f("lit", &Material::lit)("transparent", &Material::transparent);
  }
};

// The engine's built-in shapes, in metres: a unit box centred on the origin; a sphere of
// diameter 1; a capsule and a cylinder of radius 0.5 and height 2 along y (like a default
// CapsuleCollider); a 10 × 10 plane in x and z facing up; a 1 × 1 quad in x and y facing −z
// (toward a camera in front of it).
enum class PrimitiveMesh : std::uint8_t { None, Box, Sphere, Capsule, Cylinder, Plane, Quad };

template <>
struct EnumNames<PrimitiveMesh> {
  static constexpr std::pair<const char*, PrimitiveMesh> entries[] = {
      {"None", PrimitiveMesh::None},         {"Box", PrimitiveMesh::Box},
      {"Sphere", PrimitiveMesh::Sphere},     {"Capsule", PrimitiveMesh::Capsule},
      {"Cylinder", PrimitiveMesh::Cylinder}, {"Plane", PrimitiveMesh::Plane},
      {"Quad", PrimitiveMesh::Quad}};
};

// Draws a mesh at its object, scaled by the object's scale, while the component is enabled and
// the object active. Objects with the same mesh and material are drawn together in one call.
class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Asset model;  // a glTF 2.0 (.gltf, .glb) or OBJ file; drawn instead of `mesh` when set
  // One material per part of the mesh, the last one repeated for further parts. Empty: the
  // model file's own materials, or plain white for a built-in shape.
  std::vector<Material> materials;

  static void fields(Fields<MeshRenderer>& f);
  void onCreate() override;  // joins the render world

  // Any time. The first material, which every part without its own shares; an empty list gets
  // a white one first.
  Material& sharedMaterial();
  // Any time. Replaces the first material (an empty list gets it as its only one).
  void setSharedMaterial(const Material& material);
};

// Draws a picture in the world as a flat quad at its object: the picture's rectangle, sized by
// its pixels per unit (a 200-pixel-wide picture at 100 is 2 m wide, before the object's scale),
// laid in the object's x and y axes around the picture's pivot and facing −z like the Quad
// shape, seen from both sides. The material's colour tints it and its `lit` flag says whether the
// sun lights it; the picture stands in for the material's texture, and where the picture is
// transparent the quad is too (unless the material is not transparent: then its alpha is
// ignored). Sprites with the same picture and material are drawn together with the meshes.
class SpriteRenderer : public Component {
 public:
  Picture picture;  // set by code; shown when not empty
  Asset sprite;     // a picture file, shown whole while `picture` is empty (and then kept in it)
  // Unlit and blended unless the scene says otherwise.
  Material material = [] {
    Material m;
    m.lit = false;
    m.transparent = true;
    return m;
  }();

  static void fields(Fields<SpriteRenderer>& f);
  void onCreate() override;  // joins the render world

  // Any time. The picture drawn: `picture`, after loading `sprite` into it when it is empty (a
  // file that cannot be read leaves it empty, logged once, and is not tried again).
  const Picture& shown();
  // Any time. The shown picture's size in metres before the object's scale; (0, 0) for none.
  glm::vec2 size();

 private:
  Asset failed_;  // a sprite file that could not be loaded, not tried again
};

// The scene's sun: light shining along its object's forward axis. The first active one counts;
// with none, a light from above and slightly behind the origin lights the scene.
class Light : public Component {
 public:
  Color color{1.0f, 0.97f, 0.92f, 1.0f};
  float intensity = 1.0f;  // 0 switches it off

  static void fields(Fields<Light>& f);
  void onCreate() override;  // joins the render world
};

namespace render {

// Any time. The camera that views the scene: among active, enabled cameras the one with the
// highest depth (the first made among equals); empty when there is none.
Ref<Camera> mainCamera();

}  // namespace render

}  // namespace host
