/*
 * Holds the GLSL sources for surfaces, shadow depth, sky and overlay, and turns them into linked
 * GL programs. Each build method passes its pair of sources through buildProgram, which compiles
 * both stages, links them and reports the first failure as text. On success the uniform locations
 * are stored for the renderer; on failure the program name stays 0. The destructors delete the GL
 * program, so the context it was built in must still be current when they run.
 */
#include "engine/render/GlProgram.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// The attribute locations must match the kAttrib constants: a mat4 takes one slot per column, so
// aModel fills 3 to 6 and aNormalMatrix 7 to 9. vNormal is passed on without being normalised,
// because scaling changes its length; the shadow lookup divides by that length and skips the
// offset when it is zero.
const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uTiling;
uniform vec2 uUvOffset;  // where a sprite's rectangle starts in its texture
uniform mat4 uShadowMatrix;  // world to the shadow map's texture space and depth
uniform float uShadowOffset;  // m along the normal: keeps a surface from shadowing itself
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadow;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv * uTiling + uUvOffset;
  // Looked up a little off the surface, so that the map's texels, each a patch of surface seen
  // from the sun, do not half shadow the surface they were taken from.
  float len = length(vNormal);
  vec3 offset = len > 0.0 ? vNormal / len * uShadowOffset : vec3(0.0);
  vShadow = (uShadowMatrix * vec4(world.xyz + offset, 1.0)).xyz;
  gl_Position = uViewProjection * world;
}
)";

// Colour is built in order: base colour times texture, then light, then fog. Ambient light is
// scaled by 1.2 for a face looking straight up, 1.0 for a wall and 0.7 for one looking down.
// Shadows reach full strength 0.05 of the map inside its edge, since 0.05 * 20 = 1; at 0.02 they
// have 0.4 of it. World mapping uses uTiling but neither the mesh's coordinates nor uUvOffset. An
// opaque surface writes alpha 1 whatever its colour holds.
const char* kSurfaceFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadow;
uniform vec2 uTiling;
uniform bool uWorldMapped;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform bool uTextured;
uniform bool uLit;
uniform bool uTransparent;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;   // at the horizon and below
uniform vec3 uFogZenith;  // straight up; the same as uFogColor for a flat clear colour
uniform float uFogStart;
uniform float uFogEnd;
uniform bool uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;  // one texel of the map, in texture space
out vec4 oColor;

// The sky's colour along a direction; the sky program draws the same curve.
vec3 skyAlong(vec3 direction) {
  float up = 1.0 - clamp(direction.y, 0.0, 1.0);
  return mix(uFogColor, uFogZenith, 1.0 - up * up * sqrt(up));
}

// How much of the sun reaches this point: four filtered taps (each itself a 2 × 2 comparison)
// soften the edge over about three texels; beyond the map everything is lit.
float sunlight() {
  if (!uShadows) return 1.0;
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float d = uShadowTexel;
  float lit = texture(uShadowMap, p + vec3(-d, -d, 0.0)) + texture(uShadowMap, p + vec3(d, -d, 0.0)) +
              texture(uShadowMap, p + vec3(-d, d, 0.0)) + texture(uShadowMap, p + vec3(d, d, 0.0));
  // Fades out toward the map's edge instead of stopping at a line.
  vec2 edge = min(p.xy, 1.0 - p.xy);
  float fade = clamp(min(edge.x, edge.y) * 20.0, 0.0, 1.0);
  return mix(1.0, lit * 0.25, fade);
}

void main() {
  vec4 color = uColor;
  if (uTextured) {
    vec2 uv = vUv;
    if (uWorldMapped) {
      // Projected along the normal's largest axis: x faces take z and y, y faces x and z.
      vec3 n = abs(vNormal);
      vec2 plane = n.x >= n.y && n.x >= n.z ? vWorld.zy : (n.y >= n.z ? vWorld.xz : vWorld.xy);
      uv = plane * uTiling;
    }
    color *= texture(uTexture, uv);
  }
  if (uLit) {
    vec3 n = normalize(vNormal);
    float facing = max(dot(n, -uLightDirection), 0.0);
    if (facing > 0.0) facing *= sunlight();
    // The ambient light comes from the sky above more than from the ground below: faces that
    // look up are lighter, faces that look down darker, and a wall gets the scene's ambient.
    vec3 ambient = uAmbient * (1.0 + (n.y > 0.0 ? 0.2 : 0.3) * n.y);
    color.rgb *= ambient + uLightColor * facing;
  }
  vec3 toPoint = vWorld - uCameraPosition;
  float distance = length(toPoint);
  float fog = clamp((distance - uFogStart) / max(uFogEnd - uFogStart, 1e-4), 0.0, 1.0);
  color.rgb = mix(color.rgb, skyAlong(toPoint / max(distance, 1e-4)), fog);
  oColor = vec4(color.rgb, uTransparent ? color.a : 1.0);
}
)";

// Depth only, from the sun: every instance's model matrix, nothing else.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * (aModel * vec4(aPosition, 1.0)); }
)";

// Empty on purpose: the depth is written by the pipeline itself, and the shadow framebuffer has no
// colour to fill.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle over the whole view; each pixel looks up its direction into the world.
const char* kSkyVertex = R"(#version 330 core
out vec2 vClip;
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vClip = corner;
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vClip;
uniform mat4 uClipToDirection;  // the inverse of the camera's rotation and projection
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 oColor;
void main() {
  vec4 far = uClipToDirection * vec4(vClip, 1.0, 1.0);
  vec3 direction = normalize(far.xyz / far.w);
  // Quickest just above the horizon, yet without a seam there.
  float up = 1.0 - clamp(direction.y, 0.0, 1.0);
  oColor = vec4(mix(uHorizon, uZenith, 1.0 - up * up * sqrt(up)), 1.0);
}
)";

// The compiler's or linker's message for a shader or program.
template <class GetValue, class GetLog>
std::string infoLog(GLuint name, GetValue getValue, GetLog getLog) {
  // The length GL reports includes the terminating zero. It is 0 when there is no message, so at
  // least one zeroed character is kept and the result is then an empty string.
  GLint length = 0;
  getValue(name, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(std::max(length, 1));
  getLog(name, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log.data();
}

// Pixel positions are mapped without turning y over, so y = 0 is the bottom edge. On a 1280 x 720
// screen, (0, 0) becomes (-1, -1) and (640, 360) becomes (0, 0).
const char* kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;  // screen pixels
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With a white texture bound, the product is just the vertex colour, which is how untextured
// rectangles are drawn.
const char* kOverlayFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() { oColor = vColor * texture(uTexture, vUv); }
)";

// Gives the shader's name, or 0 with the stage and the compiler's message in error. A failed
// shader is deleted here, so the caller has nothing to free for it.
GLuint compile(GLenum kind, const char* source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          " shader does not compile: " + infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vertex) return 0;
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fragment) {
    // The vertex stage did compile, so it must be freed before giving up.
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it together with the program. That covers
  // the failed link below as well.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  error = "shaders do not link: " + infoLog(program, glGetProgramiv, glGetProgramInfoLog);
  glDeleteProgram(program);
  return 0;
}

bool SurfaceProgram::build(std::string& error) {
  program = buildProgram(kSurfaceVertex, kSurfaceFragment, error);
  if (!program) return false;
  // A name that the linked program does not use gives -1, and GL silently ignores uniforms set at
  // -1. A misspelt name therefore shows up as a missing effect, not as an error.
  auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
  viewProjection = at("uViewProjection");
  tiling = at("uTiling");
  uvOffset = at("uUvOffset");
  worldMapped = at("uWorldMapped");
  color = at("uColor");
  texture = at("uTexture");
  textured = at("uTextured");
  lit = at("uLit");
  transparent = at("uTransparent");
  lightDirection = at("uLightDirection");
  lightColor = at("uLightColor");
  ambient = at("uAmbient");
  cameraPosition = at("uCameraPosition");
  fogColor = at("uFogColor");
  fogZenith = at("uFogZenith");
  fogStart = at("uFogStart");
  fogEnd = at("uFogEnd");
  shadows = at("uShadows");
  shadowMap = at("uShadowMap");
  shadowMatrix = at("uShadowMatrix");
  shadowOffset = at("uShadowOffset");
  shadowTexel = at("uShadowTexel");
  return true;
}

bool ShadowProgram::build(std::string& error) {
  program = buildProgram(kShadowVertex, kShadowFragment, error);
  if (!program) return false;
  // The one uniform of this program: the model matrices arrive as instance attributes.
  lightViewProjection = glGetUniformLocation(program, "uLightViewProjection");
  return true;
}

ShadowProgram::~ShadowProgram() {
  if (program) glDeleteProgram(program);
}

bool SkyProgram::build(std::string& error) {
  program = buildProgram(kSkyVertex, kSkyFragment, error);
  if (!program) return false;
  // The three values are set by GlRenderer::drawSky for each sky it draws.
  clipToDirection = glGetUniformLocation(program, "uClipToDirection");
  horizon = glGetUniformLocation(program, "uHorizon");
  zenith = glGetUniformLocation(program, "uZenith");
  return true;
}

SkyProgram::~SkyProgram() {
  if (program) glDeleteProgram(program);
}

bool OverlayProgram::build(std::string& error) {
  program = buildProgram(kOverlayVertex, kOverlayFragment, error);
  if (!program) return false;
  // The screen size in pixels, which the vertex shader divides by; it must be set before drawing.
  screen = glGetUniformLocation(program, "uScreen");
  texture = glGetUniformLocation(program, "uTexture");
  return true;
}

OverlayProgram::~OverlayProgram() {
  if (program) glDeleteProgram(program);
}

SurfaceProgram::~SurfaceProgram() {
  // A program whose build failed, or was never run, still has the name 0 and needs no GL call.
  if (program) glDeleteProgram(program);
}

}  // namespace engine
