// A linked GLSL program and its uniform locations, looked up once when it is built so that the
// frame sets uniforms by location, never by name.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace engine {

// Compiles and links; 0 with the compiler's message in `error` on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// The scene's one surface program: meshes with a base colour, an optional texture, the sun (and
// its shadow map) and the sky's ambient light, and distance fog into the sky.
struct SurfaceProgram {
  GLuint program = 0;
  GLint viewProjection = -1;
  GLint tiling = -1;
  GLint uvOffset = -1;
  GLint worldMapped = -1;
  GLint color = -1;
  GLint texture = -1;
  GLint textured = -1;
  GLint lit = -1;
  GLint transparent = -1;
  GLint lightDirection = -1;
  GLint lightColor = -1;
  GLint ambient = -1;
  GLint cameraPosition = -1;
  GLint fogColor = -1;
  GLint fogZenith = -1;
  GLint fogStart = -1;
  GLint fogEnd = -1;
  GLint shadows = -1;
  GLint shadowMap = -1;
  GLint shadowMatrix = -1;
  GLint shadowOffset = -1;
  GLint shadowTexel = -1;

  bool build(std::string& error);
  ~SurfaceProgram();
};

// The sun's shadow map: the depth of every casting instance as the sun sees it.
struct ShadowProgram {
  GLuint program = 0;
  GLint lightViewProjection = -1;

  bool build(std::string& error);
  ~ShadowProgram();
};

// The sky behind the scene: a gradient from the horizon colour up to the zenith colour.
struct SkyProgram {
  GLuint program = 0;
  GLint clipToDirection = -1;
  GLint horizon = -1;
  GLint zenith = -1;

  bool build(std::string& error);
  ~SkyProgram();
};

// The overlay's program: screen-pixel rectangles with a texture and a colour.
struct OverlayProgram {
  GLuint program = 0;
  GLint screen = -1;
  GLint texture = -1;

  bool build(std::string& error);
  ~OverlayProgram();
};

// Vertex attribute slots shared by the meshes and the program.
inline constexpr GLuint kAttribPosition = 0;
inline constexpr GLuint kAttribNormal = 1;
inline constexpr GLuint kAttribUv = 2;
inline constexpr GLuint kAttribModel = 3;         // a mat4: slots 3 to 6, one per instance
inline constexpr GLuint kAttribNormalMatrix = 7;  // a mat3: slots 7 to 9, one per instance

// What each drawn instance carries. The normal matrix (the model matrix's inverse transpose,
// which keeps normals upright on non-uniformly scaled objects) is worked out once per object
// here rather than once per vertex in the shader.
struct InstanceData {
  float model[16];
  float normal[9];
};

}  // namespace engine
