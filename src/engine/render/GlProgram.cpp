#include "engine/render/GlProgram.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uTiling;
uniform vec2 uUvOffset;  // where a sprite's rectangle starts in its texture
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv * uTiling + uUvOffset;
  gl_Position = uViewProjection * world;
}
)";

const char* kSurfaceFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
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
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 oColor;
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
    float facing = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    color.rgb *= uAmbient + uLightColor * facing;
  }
  float distance = length(vWorld - uCameraPosition);
  float fog = clamp((distance - uFogStart) / max(uFogEnd - uFogStart, 1e-4), 0.0, 1.0);
  color.rgb = mix(color.rgb, uFogColor, fog);
  oColor = vec4(color.rgb, uTransparent ? color.a : 1.0);
}
)";

// The compiler's or linker's message for a shader or program.
template <class GetValue, class GetLog>
std::string infoLog(GLuint name, GetValue getValue, GetLog getLog) {
  GLint length = 0;
  getValue(name, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(std::max(length, 1));
  getLog(name, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log.data();
}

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

const char* kOverlayFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() { oColor = vColor * texture(uTexture, vUv); }
)";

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
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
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
  fogStart = at("uFogStart");
  fogEnd = at("uFogEnd");
  return true;
}

bool OverlayProgram::build(std::string& error) {
  program = buildProgram(kOverlayVertex, kOverlayFragment, error);
  if (!program) return false;
  screen = glGetUniformLocation(program, "uScreen");
  texture = glGetUniformLocation(program, "uTexture");
  return true;
}

OverlayProgram::~OverlayProgram() {
  if (program) glDeleteProgram(program);
}

SurfaceProgram::~SurfaceProgram() {
  if (program) glDeleteProgram(program);
}

}  // namespace engine
