#include "platform/gl/gl_renderer.h"

#include "platform/gl/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/gl_shader.h"

namespace platform {
namespace {

const char* const kMeshVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iTint;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  gl_Position = uViewProj * world;
  // Normals go through the inverse transpose of the model's 3x3 part, which
  // is its cofactor matrix over the determinant. The fragment shader
  // normalises, so only the determinant's sign is kept (mirrored models).
  vec3 a = iModel0.xyz;
  vec3 b = iModel1.xyz;
  vec3 c = iModel2.xyz;
  mat3 cofactor = mat3(cross(b, c), cross(c, a), cross(a, b));
  float side = dot(a, cross(b, c)) < 0.0 ? -1.0 : 1.0;
  vNormal = side * (cofactor * aNormal);
  vColor = aColor * iTint;
}
)";

const char* const kMeshFs = R"(
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPosRange[4];
uniform vec3 uPointColor[4];
uniform vec3 uEye;
uniform vec4 uHaze;      // rgb: the haze at the horizon; a: 0 none, 1 on
uniform vec2 uHazeRange; // where it starts and where it is whole, from the eye
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
  float len = length(vNormal);
  vec3 n = len > 0.0 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 toLight = uPointPosRange[i].xyz - vWorld;
    float d = length(toLight);
    float x = min(d / uPointPosRange[i].w, 1.0);
    float fade = (1.0 - x * x) * (1.0 - x * x);
    float facing = d > 0.0 ? max(dot(n, toLight / d), 0.0) : 1.0;
    light += uPointColor[i] * (facing * fade);
  }
  vec3 lit = vColor.rgb * light;
  float haze = uHaze.a * smoothstep(uHazeRange.x, uHazeRange.y, distance(vWorld, uEye));
  oColor = vec4(mix(lit, uHaze.rgb, haze), vColor.a);
}
)";

// The sky behind everything: a full-screen triangle at the far plane, its
// colour from the height of the view ray through the pixel, the zenith
// colour high up grading to the haze at the horizon, which the far ground
// fades into, so that the two meet without a line.
const char* const kSkyVs = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vNdc;
void main() {
  vNdc = aCorner * 2.0;
  gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

const char* const kSkyFs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
in vec2 vNdc;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  float up = clamp(dir.y, 0.0, 1.0);
  oColor = vec4(mix(uHorizon, uZenith, pow(up, 0.6)), 1.0);
}
)";

const char* const kShadowVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreRadius;
layout(location = 2) in float iOpacity;
uniform mat4 uViewProj;
out vec2 vCorner;
out float vOpacity;
void main() {
  vec3 p = iCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * (2.0 * iCentreRadius.w);
  gl_Position = uViewProj * vec4(p, 1.0);
  vCorner = aCorner * 2.0;
  vOpacity = iOpacity;
}
)";

const char* const kShadowFs = R"(
in vec2 vCorner;
in float vOpacity;
layout(location = 0) out vec4 oColor;
void main() {
  float r = length(vCorner);
  oColor = vec4(0.0, 0.0, 0.0, vOpacity * (1.0 - smoothstep(0.35, 1.0, r)));
}
)";

const char* const kSpriteVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iModel0;
layout(location = 2) in vec4 iModel1;
layout(location = 3) in vec4 iModel2;
layout(location = 4) in vec4 iModel3;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec4 iUv;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uViewProj * (model * vec4(aCorner, 0.0, 1.0));
  vUv = mix(iUv.xy, iUv.zw, vec2(aCorner.x + 0.5, 0.5 - aCorner.y));
  vColor = iColor;
}
)";

const char* const kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in float iRotation;
layout(location = 4) in vec4 iUv;
layout(location = 5) in vec4 iAxis;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uEye;
uniform float uGroundY;
out vec2 vUv;
out vec4 vColor;
out vec2 vFade;
void main() {
  float c = cos(iRotation);
  float s = sin(iRotation);
  vec2 r = vec2(aCorner.x * c - aCorner.y * s, aCorner.x * s + aCorner.y * c);
  float size = iPositionSize.w;
  vec3 centre = iPositionSize.xyz;
  vec3 p;
  if (iAxis.w > 1.5) {
    // Lying flat: the quad's x along world x, its y along world z.
    p = centre + vec3(r.x, 0.0, r.y) * size;
  } else if (iAxis.w > 0.5) {
    // Stretched along the axis, as wide as size, turned about the axis to
    // face the eye.
    float len = length(iAxis.xyz);
    vec3 along = len > 0.0 ? iAxis.xyz / len : uCamUp;
    vec3 side = cross(along, uEye - centre);
    float sl = length(side);
    side = sl > 1e-6 ? side / sl : uCamRight;
    p = centre + side * (aCorner.x * size) + along * (aCorner.y * (size + len));
  } else {
    p = centre + (uCamRight * r.x + uCamUp * r.y) * size;
  }
  gl_Position = uViewProj * vec4(p, 1.0);
  vUv = mix(iUv.xy, iUv.zw, vec2(aCorner.x + 0.5, 0.5 - aCorner.y));
  vColor = iColor;
  // Height above the ground and the height over which the quad fades in
  // from it; flat quads lie on the ground and do not fade.
  vFade = vec2(p.y - uGroundY, iAxis.w > 1.5 ? 0.0 : max(size * 0.3, 0.02));
}
)";

// A quad that stands in the ground would end in a straight cut where the
// ground hides it; it fades out toward the ground instead (for premultiplied
// colours the colour fades with the coverage).
const char* const kParticleFs = R"(
uniform sampler2D uTexture;
uniform float uPremultiplied;
in vec2 vUv;
in vec4 vColor;
in vec2 vFade;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 c = texture(uTexture, vUv) * vColor;
  float f = vFade.y > 0.0 ? smoothstep(0.0, 1.0, vFade.x / vFade.y) : 1.0;
  c.a *= f;
  c.rgb *= mix(1.0, f, uPremultiplied);
  oColor = c;
}
)";

const char* const kBasicVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPosition, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

const char* const kTexturedFs = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
  oColor = texture(uTexture, vUv) * vColor;
}
)";

struct MeshInstance {
  glm::vec4 model[4];
  glm::vec4 tint;
};

struct ShadowInstance {
  glm::vec4 centreRadius;
  float opacity;
};

struct SpriteInstance {
  glm::vec4 model[4];
  glm::vec4 color;
  glm::vec4 uv;
};

struct ParticleInstance {
  glm::vec4 positionSize;
  glm::vec4 color;
  float rotation;
  glm::vec4 uv;
  glm::vec4 axis;  // xyz: stretch axis; w: 0 billboard, 1 stretched, 2 flat
};

struct BasicVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
};

struct MeshRecord {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  // Bounding sphere in model space, for skipping instances out of view.
  glm::vec3 centre{0};
  float radius = 0;
  bool live = false;
  bool queued = false;
  std::vector<MeshInstance> opaque;
  std::vector<MeshInstance> translucent;
  // Instances whose transform mirrors them (negative determinant) wind their
  // triangles the other way round and are drawn with the front face flipped.
  std::vector<MeshInstance> mirrored;
  std::vector<MeshInstance> mirroredTranslucent;
};

struct TextureRecord {
  GLuint id = 0;
  int width = 0, height = 0;
  bool live = false;
};

struct TargetRecord {
  GLuint fbo = 0, depth = 0;
  TextureId color = kNone;
  int width = 0, height = 0;
  bool live = false;
};

struct SpriteCommand {
  TextureId texture;
  SpriteInstance instance;
};

struct ParticleCommand {
  TextureId texture;
  Blend blend;
  float depth;
  ParticleInstance instance;
};

struct Run {
  TextureId texture;
  Blend blend;
  GLint first;
  GLsizei count;
  Rect clip{0, 0, -1, -1};  // negative size: not clipped
};

bool SameClip(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

struct MeshRun {
  MeshId mesh;
  GLintptr offset;
  GLsizei count;
  bool mirrored;
};

struct Program {
  GLuint id = 0;
  GLint viewProj = -1;
};

// Grows a streaming buffer to hold size bytes and replaces its contents. The
// old storage is orphaned first so that the driver need not wait for draws
// that still read it.
void Stream(GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr size) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (size > capacity) capacity = std::max<GLsizeiptr>(size, capacity * 2);
  glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
  if (size > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, size, data);
}

void InstanceAttrib(GLuint location, GLint components, GLsizei stride, std::size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(location, 1);
}

void SetBlend(Blend blend) {
  switch (blend) {
    case Blend::Alpha:
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Blend::Additive:
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
    case Blend::Premultiplied:
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}

bool IsAlphaGroup(Blend blend) { return blend != Blend::Additive; }

}  // namespace

struct GlRenderer::State {
  Program mesh, shadow, sprite, particle, basic, sky;
  GLint meshEye = -1, meshHaze = -1, meshHazeRange = -1;
  GLint skyInvViewProj = -1, skyEye = -1, skyZenith = -1, skyHorizon = -1;
  GLuint skyVao = 0;
  // The screen's scene is drawn into this multisampled buffer when the
  // preset asks for smooth edges, and resolved into the window before the UI.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneWidth = 0, sceneHeight = 0, sceneSamples = 0;
  bool sceneBound = false;  // this frame's screen passes draw into it
  GLint maxSamples = 0;
  // The pass's sky and haze (SetSky), off until set.
  bool skyOn = false;
  bool skyDrawn = false;
  glm::vec3 zenith{0}, horizon{0};
  float hazeStart = 0, hazeEnd = 1;
  GLint lightDir = -1, lightColor = -1, ambient = -1, camRight = -1, camUp = -1, particleEye = -1;
  GLint particleGround = -1, particlePremultiplied = -1;
  GLint pointCountLoc = -1, pointPosRangeLoc = -1, pointColorLoc = -1;
  GLuint quadVbo = 0;
  GLuint instanceVbo = 0, shadowVbo = 0, spriteVbo = 0, particleVbo = 0, basicVbo = 0;
  GLsizeiptr instanceCap = 0, shadowCap = 0, spriteCap = 0, particleCap = 0, basicCap = 0;
  GLuint shadowVao = 0, spriteVao = 0, particleVao = 0, basicVao = 0;
  GLint maxTextureSize = 0;
  TextureId white = kNone;
  TextureId atlas = kNone;

  std::vector<MeshRecord> meshes{1};
  std::vector<TextureRecord> textures{1};
  std::vector<TargetRecord> targets{1};

  // The pass being recorded.
  RenderTargetId target = kNone;
  int width = 0, height = 0;
  glm::mat4 viewProj{1};
  glm::vec3 camRightVec{1, 0, 0}, camUpVec{0, 1, 0};
  glm::vec3 eye{0};
  // Height in pixels of the pass's viewport, and the world size of one
  // pixel per unit of clip w (the depth of a perspective view), for ribbons.
  float viewportHeight = 1;
  float pixelPerClipW = 0;
  // Planes (normal, distance) facing inward, in world space; none cut until
  // a camera is set.
  glm::vec4 frustum[6] = {glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1),
                          glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1)};
  DirectionalLight light;
  PointLight points[GlRenderer::kMaxPointLights];
  int pointCount = 0;

  std::vector<MeshId> queuedMeshes;
  std::vector<MeshInstance> instanceData;
  std::vector<MeshRun> opaqueRuns, translucentRuns;
  std::vector<ShadowInstance> shadows;
  std::vector<SpriteCommand> sprites;
  std::vector<SpriteInstance> spriteData;
  std::vector<Run> spriteRuns;
  std::vector<ParticleCommand> alphaParticles, additiveParticles;
  std::vector<ParticleInstance> particleData;
  std::vector<Run> particleRuns;
  std::vector<BasicVertex> ribbonVerts;
  std::vector<Run> ribbonRuns;
  std::vector<BasicVertex> uiVerts;
  std::vector<Run> uiRuns;
  Rect uiClip{0, 0, -1, -1};
  std::vector<BasicVertex> basicData;

  GLuint TextureName(TextureId id) const {
    if (id < textures.size() && textures[id].live) return textures[id].id;
    return textures[white].id;
  }
};

namespace {

// The mesh builders emit three vertices per triangle. Vertices equal in
// every byte (a quad's shared corners, a flat face's fan) are stored once,
// so the vertex shader runs once for each.
void WeldVertices(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices,
                  std::vector<MeshVertex>& welded, std::vector<std::uint32_t>& remapped) {
  struct Key {
    const MeshVertex* v;
    bool operator==(const Key& o) const { return std::memcmp(v, o.v, sizeof(MeshVertex)) == 0; }
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      std::uint32_t words[sizeof(MeshVertex) / 4];
      std::memcpy(words, k.v, sizeof(words));
      // FNV-1a over the words in 64 bits, folded to the size of size_t (a
      // 32-bit size_t in the browser build would cut the constants).
      std::uint64_t h = 14695981039346656037ull;
      for (std::uint32_t w : words) h = (h ^ w) * 1099511628211ull;
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
  };
  static_assert(sizeof(MeshVertex) == 10 * sizeof(float), "MeshVertex holds floats only");
  std::unordered_map<Key, std::uint32_t, Hash> slots;
  slots.reserve(vertices.size());
  std::vector<std::uint32_t> newIndex(vertices.size());
  welded.clear();
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const auto [it, added] = slots.try_emplace(Key{&vertices[i]}, static_cast<std::uint32_t>(welded.size()));
    if (added) welded.push_back(vertices[i]);
    newIndex[i] = it->second;
  }
  remapped.resize(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) remapped[i] = newIndex[indices[i]];
}

// The least alpha factor of a ribbon widened to a pixel: far lines stay
// visible instead of fading out with their width.
constexpr float kMinRibbonCoverage = 0.6f;

// Rows [first, last) of the one-channel glyph atlas as luminance-alpha pairs
// (white, coverage), for contexts without texture swizzles. The buffer is
// kept for the next upload, so only the first one allocates.
const std::vector<std::uint8_t>& WhiteWithAlpha(const std::uint8_t* atlas, int first, int last) {
  static std::vector<std::uint8_t> rows;
  const std::size_t count = static_cast<std::size_t>(last - first) * FontAtlas::kSize;
  rows.resize(count * 2);
  const std::uint8_t* src = atlas + static_cast<std::size_t>(first) * FontAtlas::kSize;
  for (std::size_t i = 0; i < count; ++i) {
    rows[2 * i] = 255;
    rows[2 * i + 1] = src[i];
  }
  return rows;
}

bool MakeProgram(GlRenderer::State& s, Program& p, const char* name, const char* vs, const char* fs,
                 std::string& error) {
  p.id = BuildProgram(name, vs, fs, CurrentDialect(), error);
  if (!p.id) return false;
  p.viewProj = glGetUniformLocation(p.id, "uViewProj");
  const GLint sampler = glGetUniformLocation(p.id, "uTexture");
  if (sampler >= 0) {
    glUseProgram(p.id);
    glUniform1i(sampler, 0);
  }
  (void)s;
  return true;
}

void AppendRun(std::vector<Run>& runs, TextureId texture, Blend blend, std::size_t first, std::size_t count,
               const Rect& clip = Rect{0, 0, -1, -1}) {
  if (!runs.empty() && runs.back().texture == texture && runs.back().blend == blend &&
      SameClip(runs.back().clip, clip) && static_cast<std::size_t>(runs.back().first + runs.back().count) == first) {
    runs.back().count += static_cast<GLsizei>(count);
    return;
  }
  runs.push_back({texture, blend, static_cast<GLint>(first), static_cast<GLsizei>(count), clip});
}

}  // namespace

GlRenderer::GlRenderer() : s_(std::make_unique<State>()), fonts_(std::make_unique<FontAtlas>()) {}

GlRenderer::~GlRenderer() {
  State& s = *s_;
  for (MeshId id = 1; id < s.meshes.size(); ++id) DestroyMesh(id);
  for (RenderTargetId id = 1; id < s.targets.size(); ++id) DestroyRenderTarget(id);
  for (TextureId id = 1; id < s.textures.size(); ++id) DestroyTexture(id);
  const GLuint buffers[] = {s.quadVbo, s.instanceVbo, s.shadowVbo, s.spriteVbo, s.particleVbo, s.basicVbo};
  glDeleteBuffers(6, buffers);
  const GLuint vaos[] = {s.shadowVao, s.spriteVao, s.particleVao, s.basicVao};
  glDeleteVertexArrays(4, vaos);
  for (const Program* p : {&s.mesh, &s.shadow, &s.sprite, &s.particle, &s.basic, &s.sky}) glDeleteProgram(p->id);
  glDeleteVertexArrays(1, &s.skyVao);
  if (s.sceneFbo) {
    glDeleteFramebuffers(1, &s.sceneFbo);
    glDeleteRenderbuffers(1, &s.sceneColor);
    glDeleteRenderbuffers(1, &s.sceneDepth);
  }
}

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->Init(error)) return nullptr;
  return r;
}

bool GlRenderer::Init(std::string& error) {
  const int version = GlVersion();
  if (GlIsDesktop() ? version < 33 : version < 30) {
    error = "OpenGL 3.3 or OpenGL ES 3.0 is needed, the context offers " + std::to_string(version / 10) + "." +
            std::to_string(version % 10);
    return false;
  }
  State& s = *s_;
  if (!MakeProgram(s, s.mesh, "mesh", kMeshVs, kMeshFs, error) ||
      !MakeProgram(s, s.shadow, "shadow", kShadowVs, kShadowFs, error) ||
      !MakeProgram(s, s.sprite, "sprite", kSpriteVs, kTexturedFs, error) ||
      !MakeProgram(s, s.particle, "particle", kParticleVs, kParticleFs, error) ||
      !MakeProgram(s, s.basic, "basic", kBasicVs, kTexturedFs, error) ||
      !MakeProgram(s, s.sky, "sky", kSkyVs, kSkyFs, error)) {
    return false;
  }
  s.meshEye = glGetUniformLocation(s.mesh.id, "uEye");
  s.meshHaze = glGetUniformLocation(s.mesh.id, "uHaze");
  s.meshHazeRange = glGetUniformLocation(s.mesh.id, "uHazeRange");
  s.skyInvViewProj = glGetUniformLocation(s.sky.id, "uInvViewProj");
  s.skyEye = glGetUniformLocation(s.sky.id, "uEye");
  s.skyZenith = glGetUniformLocation(s.sky.id, "uZenith");
  s.skyHorizon = glGetUniformLocation(s.sky.id, "uHorizon");
  glGetIntegerv(GL_MAX_SAMPLES, &s.maxSamples);
  const GLubyte* contextName = glGetString(GL_RENDERER);
  contextRenderer_ = contextName ? reinterpret_cast<const char*>(contextName) : "";
  s.lightDir = glGetUniformLocation(s.mesh.id, "uLightDir");
  s.lightColor = glGetUniformLocation(s.mesh.id, "uLightColor");
  s.ambient = glGetUniformLocation(s.mesh.id, "uAmbient");
  s.pointCountLoc = glGetUniformLocation(s.mesh.id, "uPointCount");
  s.pointPosRangeLoc = glGetUniformLocation(s.mesh.id, "uPointPosRange");
  s.pointColorLoc = glGetUniformLocation(s.mesh.id, "uPointColor");
  s.camRight = glGetUniformLocation(s.particle.id, "uCamRight");
  s.camUp = glGetUniformLocation(s.particle.id, "uCamUp");
  s.particleEye = glGetUniformLocation(s.particle.id, "uEye");
  s.particleGround = glGetUniformLocation(s.particle.id, "uGroundY");
  s.particlePremultiplied = glGetUniformLocation(s.particle.id, "uPremultiplied");
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &s.maxTextureSize);

  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenBuffers(1, &s.quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  GLuint buffers[5];
  glGenBuffers(5, buffers);
  s.instanceVbo = buffers[0];
  s.shadowVbo = buffers[1];
  s.spriteVbo = buffers[2];
  s.particleVbo = buffers[3];
  s.basicVbo = buffers[4];
  GLuint vaos[4];
  glGenVertexArrays(4, vaos);
  s.shadowVao = vaos[0];
  s.spriteVao = vaos[1];
  s.particleVao = vaos[2];
  s.basicVao = vaos[3];
  glGenVertexArrays(1, &s.skyVao);

  const auto corner = [&] {
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  };
  glBindVertexArray(s.skyVao);
  corner();
  glBindVertexArray(s.shadowVao);
  corner();
  glBindBuffer(GL_ARRAY_BUFFER, s.shadowVbo);
  InstanceAttrib(1, 4, sizeof(ShadowInstance), offsetof(ShadowInstance, centreRadius));
  InstanceAttrib(2, 1, sizeof(ShadowInstance), offsetof(ShadowInstance, opacity));

  glBindVertexArray(s.spriteVao);
  corner();
  glBindBuffer(GL_ARRAY_BUFFER, s.spriteVbo);
  for (GLuint i = 0; i < 4; ++i) {
    InstanceAttrib(1 + i, 4, sizeof(SpriteInstance), offsetof(SpriteInstance, model) + i * sizeof(glm::vec4));
  }
  InstanceAttrib(5, 4, sizeof(SpriteInstance), offsetof(SpriteInstance, color));
  InstanceAttrib(6, 4, sizeof(SpriteInstance), offsetof(SpriteInstance, uv));

  glBindVertexArray(s.particleVao);
  corner();
  glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
  InstanceAttrib(1, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, positionSize));
  InstanceAttrib(2, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, color));
  InstanceAttrib(3, 1, sizeof(ParticleInstance), offsetof(ParticleInstance, rotation));
  InstanceAttrib(4, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, uv));
  InstanceAttrib(5, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, axis));

  glBindVertexArray(s.basicVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.basicVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BasicVertex),
                        reinterpret_cast<const void*>(offsetof(BasicVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BasicVertex),
                        reinterpret_cast<const void*>(offsetof(BasicVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BasicVertex),
                        reinterpret_cast<const void*>(offsetof(BasicVertex, color)));
  glBindVertexArray(0);

  Image white;
  white.width = white.height = 1;
  white.rgba = {255, 255, 255, 255};
  s.white = CreateTexture(white, error);

  // A round soft-edged dot, the default look of particles.
  Image dot;
  dot.width = dot.height = 64;
  dot.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
      const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      const float a = (1.0f - r * r) * (1.0f - r * r);
      std::uint8_t* p = &dot.rgba[static_cast<std::size_t>(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  }
  softCircle_ = CreateTexture(dot, error);

  // The glyph atlas is one channel; the swizzle makes it read as white with
  // the coverage as alpha, so that text goes through the same shader as images.
  // WebGL 2 has no swizzle: there it is luminance (always white) and alpha.
  GLuint atlas = 0;
  glGenTextures(1, &atlas);
  glBindTexture(GL_TEXTURE_2D, atlas);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (kHasTextureSwizzle) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 fonts_->Pixels());
  } else {
    const std::vector<std::uint8_t>& rows = WhiteWithAlpha(fonts_->Pixels(), 0, FontAtlas::kSize);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, FontAtlas::kSize, FontAtlas::kSize, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, rows.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (kHasTextureSwizzle) {
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
  }
  s.textures.push_back({atlas, FontAtlas::kSize, FontAtlas::kSize, true});
  s.atlas = static_cast<TextureId>(s.textures.size() - 1);
  fonts_->ClearDirty();

  if (!s.white || !softCircle_) return false;
  const GLenum glError = glGetError();
  if (glError != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(glError) + " while setting up the renderer";
    return false;
  }
  return true;
}

MeshId GlRenderer::CreateMesh(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices,
                              std::string& error) {
  if (vertices.empty() || indices.empty() || indices.size() % 3 != 0) {
    error = "a mesh needs vertices and a whole number of triangles";
    return kNone;
  }
  for (std::uint32_t index : indices) {
    if (index >= vertices.size()) {
      error = "mesh index " + std::to_string(index) + " is past its " + std::to_string(vertices.size()) +
              " vertices";
      return kNone;
    }
  }
  State& s = *s_;
  MeshId id = kNone;
  for (MeshId i = 1; i < s.meshes.size(); ++i) {
    if (!s.meshes[i].live) {
      id = i;
      break;
    }
  }
  if (id == kNone) {
    s.meshes.emplace_back();
    id = static_cast<MeshId>(s.meshes.size() - 1);
  }
  MeshRecord& m = s.meshes[id];
  m.live = true;
  m.queued = false;
  m.indexCount = static_cast<GLsizei>(indices.size());
  std::vector<MeshVertex> welded;
  std::vector<std::uint32_t> weldedIndices;
  WeldVertices(vertices, indices, welded, weldedIndices);
  vertices = welded;
  indices = weldedIndices;
  glm::vec3 lo = vertices[0].position, hi = lo;
  for (const MeshVertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  m.centre = (lo + hi) * 0.5f;
  m.radius = 0;
  for (const MeshVertex& v : vertices) m.radius = std::max(m.radius, glm::length(v.position - m.centre));
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
  for (GLuint i = 3; i <= 7; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);
  return id;
}

void GlRenderer::DestroyMesh(MeshId mesh) {
  State& s = *s_;
  if (mesh == kNone || mesh >= s.meshes.size() || !s.meshes[mesh].live) return;
  MeshRecord& m = s.meshes[mesh];
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  m.opaque.clear();
  m.translucent.clear();
  m.mirrored.clear();
  m.mirroredTranslucent.clear();
  m.live = false;
  // A mesh destroyed between a draw and EndPass stays queued; the flush skips it.
}

TextureId GlRenderer::CreateTexture(const Image& image, std::string& error) {
  return CreateTexture(image.width, image.height, image.rgba, error);
}

TextureId GlRenderer::CreateTexture(int width, int height, std::span<const std::uint8_t> rgba, std::string& error) {
  State& s = *s_;
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    error = "texture image is empty or its pixels do not match its size";
    return kNone;
  }
  if (width > s.maxTextureSize || height > s.maxTextureSize) {
    error = "texture of " + std::to_string(width) + "x" + std::to_string(height) + " exceeds the limit of " +
            std::to_string(s.maxTextureSize);
    return kNone;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  for (TextureId i = 1; i < s.textures.size(); ++i) {
    if (!s.textures[i].live) {
      s.textures[i] = {name, width, height, true};
      return i;
    }
  }
  s.textures.push_back({name, width, height, true});
  return static_cast<TextureId>(s.textures.size() - 1);
}

void GlRenderer::DestroyTexture(TextureId texture) {
  State& s = *s_;
  if (texture == kNone || texture >= s.textures.size() || !s.textures[texture].live) return;
  glDeleteTextures(1, &s.textures[texture].id);
  s.textures[texture] = TextureRecord{};
}

int GlRenderer::TextureWidth(TextureId texture) const {
  return texture < s_->textures.size() && s_->textures[texture].live ? s_->textures[texture].width : 0;
}

int GlRenderer::TextureHeight(TextureId texture) const {
  return texture < s_->textures.size() && s_->textures[texture].live ? s_->textures[texture].height : 0;
}

RenderTargetId GlRenderer::CreateRenderTarget(int width, int height, std::string& error) {
  State& s = *s_;
  if (width <= 0 || height <= 0 || width > s.maxTextureSize || height > s.maxTextureSize) {
    error = "render target size " + std::to_string(width) + "x" + std::to_string(height) + " is not possible";
    return kNone;
  }
  TargetRecord t;
  t.width = width;
  t.height = height;
  GLuint color = 0;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) {
    // A new target reads as transparent until something draws into it.
    glClearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // A target may be made while a pass is being recorded; its flush draws
  // into the framebuffer bound now.
  glBindFramebuffer(GL_FRAMEBUFFER, s.target == kNone ? 0 : s.targets[s.target].fbo);
  s.textures.push_back({color, width, height, true});
  t.color = static_cast<TextureId>(s.textures.size() - 1);
  t.live = true;
  s.targets.push_back(t);
  const RenderTargetId id = static_cast<RenderTargetId>(s.targets.size() - 1);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    DestroyRenderTarget(id);
    error = "render target is incomplete (status " + std::to_string(status) + ")";
    return kNone;
  }
  return id;
}

void GlRenderer::DestroyRenderTarget(RenderTargetId target) {
  State& s = *s_;
  if (target == kNone || target >= s.targets.size() || !s.targets[target].live) return;
  TargetRecord& t = s.targets[target];
  glDeleteFramebuffers(1, &t.fbo);
  glDeleteRenderbuffers(1, &t.depth);
  DestroyTexture(t.color);
  t = TargetRecord{};
}

TextureId GlRenderer::RenderTargetTexture(RenderTargetId target) const {
  const State& s = *s_;
  return target < s.targets.size() && s.targets[target].live ? s.targets[target].color : kNone;
}

void GlRenderer::BeginPass(RenderTargetId target, int width, int height, const glm::vec4* clearColor,
                           bool clearDepth, const Rect* viewport) {
  State& s = *s_;
  if (target >= s.targets.size() || (target != kNone && !s.targets[target].live)) target = kNone;
  s.target = target;
  if (target != kNone) {
    width = s.targets[target].width;
    height = s.targets[target].height;
  }
  s.width = std::max(width, 1);
  s.height = std::max(height, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, target != kNone ? s.targets[target].fbo : s.sceneBound ? s.sceneFbo : 0);
  s.skyOn = false;
  s.skyDrawn = false;
  s.uiClip = Rect{0, 0, -1, -1};
  if (viewport && viewport->w > 0 && viewport->h > 0) {
    const GLint x = static_cast<GLint>(std::lround(viewport->x));
    const GLint w = static_cast<GLint>(std::lround(viewport->w));
    const GLint h = static_cast<GLint>(std::lround(viewport->h));
    const GLint y = static_cast<GLint>(std::lround(ToGlY(*viewport)));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    s.viewportHeight = static_cast<float>(std::max(h, 1));
    glEnable(GL_SCISSOR_TEST);
  } else {
    glViewport(0, 0, s.width, s.height);
    glDisable(GL_SCISSOR_TEST);
    s.viewportHeight = static_cast<float>(s.height);
  }
  GLbitfield mask = 0;
  if (clearColor) {
    glClearColor(clearColor->r, clearColor->g, clearColor->b, clearColor->a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (clearDepth) {
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (mask) glClear(mask);
  glDisable(GL_SCISSOR_TEST);
  if (fonts_->IsFull()) fonts_->Reset();
  SetCamera(glm::mat4(1), glm::mat4(1));
  s.pointCount = 0;
}

float GlRenderer::ToGlY(const Rect& r) const {
  // Offscreen targets are stored top down (see SetCamera), the window bottom up.
  return s_->target != kNone ? r.y : static_cast<float>(s_->height) - (r.y + r.h);
}

void GlRenderer::SetCamera(const glm::mat4& view, const glm::mat4& projection) {
  State& s = *s_;
  // Offscreen targets are drawn upside down so that their texture reads top
  // down like every loaded image, and shows the right way up in the UI.
  glm::mat4 flip(1);
  if (s.target != kNone) flip[1][1] = -1;
  s.viewProj = flip * projection * view;
  // Gribb and Hartmann: each clip plane is a sum or difference of rows of
  // the view-projection matrix. (The y flip of offscreen passes only swaps
  // the top and bottom planes.)
  const glm::mat4 t = glm::transpose(s.viewProj);
  const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(glm::vec3(planes[i]));
    s.frustum[i] = len > 0 ? planes[i] / len : glm::vec4(0, 0, 0, 1);
  }
  const float yScale = std::abs(projection[1][1]);
  s.pixelPerClipW = yScale > 0 ? 2.0f / (yScale * s.viewportHeight) : 0.0f;
  s.camRightVec = glm::vec3(view[0][0], view[1][0], view[2][0]);
  s.camUpVec = glm::vec3(view[0][1], view[1][1], view[2][1]);
  s.eye = glm::vec3(glm::inverse(view)[3]);
}

void GlRenderer::SetLight(const DirectionalLight& light) {
  s_->light = light;
  const float len = glm::length(light.direction);
  s_->light.direction = len > 0 ? light.direction / len : glm::vec3(0, -1, 0);
}

void GlRenderer::SetPointLights(std::span<const PointLight> lights) {
  State& s = *s_;
  s.pointCount = 0;
  // Kept sorted by distance to the eye; a farther light than the last kept
  // one is dropped once the list is full.
  float distance[kMaxPointLights] = {};
  for (const PointLight& l : lights) {
    if (!(l.range > 0) || !(glm::dot(l.color, l.color) > 0)) continue;
    bool inView = true;
    for (const glm::vec4& plane : s.frustum) {
      if (glm::dot(glm::vec3(plane), l.position) + plane.w < -l.range) inView = false;
    }
    if (!inView) continue;
    const float d = glm::distance(l.position, s.eye);
    int at = s.pointCount;
    while (at > 0 && distance[at - 1] > d) --at;
    if (at >= kMaxPointLights) continue;
    const int last = std::min(s.pointCount, kMaxPointLights - 1);
    for (int i = last; i > at; --i) {
      s.points[i] = s.points[i - 1];
      distance[i] = distance[i - 1];
    }
    s.points[at] = l;
    distance[at] = d;
    s.pointCount = std::min(s.pointCount + 1, kMaxPointLights);
  }
}

void GlRenderer::DrawMesh(MeshId mesh, const glm::mat4& model, const glm::vec4& tint) {
  State& s = *s_;
  if (mesh == kNone || mesh >= s.meshes.size() || !s.meshes[mesh].live) return;
  MeshRecord& m = s.meshes[mesh];
  // An instance whose bounding sphere lies wholly outside one plane of the
  // view is not drawn at all.
  const glm::vec3 centre(model * glm::vec4(m.centre, 1));
  const float scale = std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                          glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                          glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
  for (const glm::vec4& plane : s.frustum) {
    if (glm::dot(glm::vec3(plane), centre) + plane.w < -m.radius * scale) {
      ++stats_.culledMeshes;
      return;
    }
  }
  MeshInstance inst;
  for (int i = 0; i < 4; ++i) inst.model[i] = model[i];
  inst.tint = tint;
  if (glm::determinant(glm::mat3(model)) < 0) {
    (tint.a < 1.0f ? m.mirroredTranslucent : m.mirrored).push_back(inst);
  } else {
    (tint.a < 1.0f ? m.translucent : m.opaque).push_back(inst);
  }
  if (!m.queued) {
    m.queued = true;
    s.queuedMeshes.push_back(mesh);
  }
}

void GlRenderer::DrawBlobShadow(const glm::vec3& centre, float radius, float opacity) {
  if (!(radius > 0) || !(opacity > 0)) return;
  s_->shadows.push_back({glm::vec4(centre, radius), std::min(opacity, 1.0f)});
}

void GlRenderer::DrawSprite(TextureId texture, const glm::mat4& model, const glm::vec4& color,
                            const glm::vec4& uvRect) {
  if (!(color.a > 0)) return;
  SpriteCommand c;
  c.texture = texture;
  for (int i = 0; i < 4; ++i) c.instance.model[i] = model[i];
  c.instance.color = color;
  c.instance.uv = uvRect;
  s_->sprites.push_back(c);
}

void GlRenderer::DrawParticles(std::span<const Particle> particles, Blend blend, TextureId texture) {
  State& s = *s_;
  std::vector<ParticleCommand>& list = IsAlphaGroup(blend) ? s.alphaParticles : s.additiveParticles;
  const glm::vec4 row(s.viewProj[0][3], s.viewProj[1][3], s.viewProj[2][3], s.viewProj[3][3]);
  for (const Particle& p : particles) {
    if (!(p.size > 0) || !(p.color.a > 0)) continue;
    ParticleCommand c;
    c.texture = texture;
    c.blend = blend;
    c.depth = glm::dot(row, glm::vec4(p.position, 1));
    c.instance = {glm::vec4(p.position, p.size), p.color, p.rotation, p.uv,
                  glm::vec4(p.axis, static_cast<float>(p.align))};
    list.push_back(c);
  }
}

void GlRenderer::DrawRibbon(std::span<const RibbonPoint> points, Blend blend, TextureId texture) {
  State& s = *s_;
  if (points.size() < 2) return;
  const std::size_t first = s.ribbonVerts.size();
  glm::vec3 lastSide = s.camRightVec;
  glm::vec3 prevA{0}, prevB{0};
  glm::vec4 prevColor{0};
  const glm::vec4 clipW(s.viewProj[0][3], s.viewProj[1][3], s.viewProj[2][3], s.viewProj[3][3]);
  float along = 0;
  const float last = static_cast<float>(points.size() - 1);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const RibbonPoint& p = points[i];
    const glm::vec3 tangent = points[std::min(i + 1, points.size() - 1)].position - points[i == 0 ? 0 : i - 1].position;
    glm::vec3 side = glm::cross(tangent, s.eye - p.position);
    const float len = glm::length(side);
    if (len > 1e-6f) {
      side /= len;
      lastSide = side;
    } else {
      side = lastSide;
    }
    // A ribbon thinner than a pixel would fall between the pixel centres
    // and break into dashes: it is drawn a pixel wide instead, its alpha
    // lowered by the part of that pixel it really covers.
    glm::vec4 color = p.color;
    float width = p.width;
    const float pixel = s.pixelPerClipW * std::abs(glm::dot(clipW, glm::vec4(p.position, 1)));
    if (pixel > 0 && width < pixel) {
      color.a *= std::max(width / pixel, kMinRibbonCoverage);
      width = pixel;
    }
    const glm::vec3 a = p.position + side * (width * 0.5f);
    const glm::vec3 b = p.position - side * (width * 0.5f);
    along = static_cast<float>(i) / last;
    if (i > 0) {
      const float prevAlong = static_cast<float>(i - 1) / last;
      s.ribbonVerts.push_back({prevA, {prevAlong, 0}, prevColor});
      s.ribbonVerts.push_back({prevB, {prevAlong, 1}, prevColor});
      s.ribbonVerts.push_back({a, {along, 0}, color});
      s.ribbonVerts.push_back({a, {along, 0}, color});
      s.ribbonVerts.push_back({prevB, {prevAlong, 1}, prevColor});
      s.ribbonVerts.push_back({b, {along, 1}, color});
    }
    prevA = a;
    prevB = b;
    prevColor = color;
  }
  AppendRun(s.ribbonRuns, texture, blend, first, s.ribbonVerts.size() - first);
  stats_.ribbonSegments += static_cast<int>(points.size() - 1);
}

void GlRenderer::PushUiQuad(const Rect& r, const glm::vec4& uv, const glm::vec4& color, TextureId texture) {
  State& s = *s_;
  if (!(r.w > 0) || !(r.h > 0)) return;
  const std::size_t first = s.uiVerts.size();
  const glm::vec3 p00(r.x, r.y, 0), p10(r.x + r.w, r.y, 0), p01(r.x, r.y + r.h, 0), p11(r.x + r.w, r.y + r.h, 0);
  s.uiVerts.push_back({p00, {uv.x, uv.y}, color});
  s.uiVerts.push_back({p01, {uv.x, uv.w}, color});
  s.uiVerts.push_back({p10, {uv.z, uv.y}, color});
  s.uiVerts.push_back({p10, {uv.z, uv.y}, color});
  s.uiVerts.push_back({p01, {uv.x, uv.w}, color});
  s.uiVerts.push_back({p11, {uv.z, uv.w}, color});
  AppendRun(s.uiRuns, texture, Blend::Alpha, first, 6, s.uiClip);
  ++stats_.uiQuads;
}

void GlRenderer::SetUiClip(const Rect* clip) { s_->uiClip = clip ? *clip : Rect{0, 0, -1, -1}; }

void GlRenderer::DrawUiImage(const Rect& rect, TextureId texture, const glm::vec4& color, const glm::vec4& uvRect) {
  if (!(color.a > 0)) return;
  PushUiQuad(rect, uvRect, color, texture);
}

void GlRenderer::DrawUiNineSlice(const Rect& rect, TextureId texture, const NineSlice& slice,
                                 const glm::vec4& color, const glm::vec4& uvRect) {
  if (!(color.a > 0)) return;
  const float tw = static_cast<float>(std::max(TextureWidth(texture), 1));
  const float th = static_cast<float>(std::max(TextureHeight(texture), 1));
  // Borders wider than the rectangle shrink together so that they meet.
  float l = slice.left * slice.scale, r = slice.right * slice.scale;
  float t = slice.top * slice.scale, b = slice.bottom * slice.scale;
  if (l + r > rect.w && l + r > 0) {
    const float k = rect.w / (l + r);
    l *= k;
    r *= k;
  }
  if (t + b > rect.h && t + b > 0) {
    const float k = rect.h / (t + b);
    t *= k;
    b *= k;
  }
  const float xs[4] = {rect.x, rect.x + l, rect.x + rect.w - r, rect.x + rect.w};
  const float ys[4] = {rect.y, rect.y + t, rect.y + rect.h - b, rect.y + rect.h};
  const float us[4] = {uvRect.x, uvRect.x + slice.left / tw, uvRect.z - slice.right / tw, uvRect.z};
  const float vs[4] = {uvRect.y, uvRect.y + slice.top / th, uvRect.w - slice.bottom / th, uvRect.w};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      PushUiQuad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j], us[i + 1], vs[j + 1]}, color,
                 texture);
    }
  }
}

void GlRenderer::DrawText(std::string_view utf8, const Rect& rect, const TextStyle& style, const glm::vec4& color) {
  if (!(color.a > 0) || utf8.empty()) return;
  glyphScratch_.clear();
  fonts_->Layout(utf8, rect, style, glyphScratch_);
  for (const PlacedGlyph& g : glyphScratch_) {
    PushUiQuad({g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0}, {g.u0, g.v0, g.u1, g.v1}, color, s_->atlas);
  }
}

void GlRenderer::UploadGlyphs() {
  int first = 0, last = 0;
  fonts_->DirtyRows(first, last);
  if (first >= last) return;
  glBindTexture(GL_TEXTURE_2D, s_->textures[s_->atlas].id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (kHasTextureSwizzle) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, FontAtlas::kSize, last - first, GL_RED, GL_UNSIGNED_BYTE,
                    fonts_->Pixels() + static_cast<std::size_t>(first) * FontAtlas::kSize);
  } else {
    const std::vector<std::uint8_t>& rows = WhiteWithAlpha(fonts_->Pixels(), first, last);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, FontAtlas::kSize, last - first, GL_LUMINANCE_ALPHA,
                    GL_UNSIGNED_BYTE, rows.data());
  }
  fonts_->ClearDirty();
}

void GlRenderer::SetSky(const glm::vec3& zenith, const glm::vec3& horizon, float hazeStart, float hazeEnd) {
  State& s = *s_;
  s.skyOn = true;
  s.zenith = zenith;
  s.horizon = horizon;
  s.hazeStart = hazeStart;
  s.hazeEnd = std::max(hazeEnd, hazeStart + 1e-3f);
}

Quality GlRenderer::SetQuality(Quality wanted, std::string& note) {
  quality_ = FitQuality(wanted, ContextFeatures{s_->maxSamples}, note);
  return quality_;
}

void GlRenderer::BeginFrame(int width, int height) {
  State& s = *s_;
  const int samples = QualitySamples(quality_);
  s.sceneBound = false;
  if (samples == 0) return;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (s.sceneFbo == 0 || s.sceneWidth != width || s.sceneHeight != height || s.sceneSamples != samples) {
    if (s.sceneFbo == 0) {
      glGenFramebuffers(1, &s.sceneFbo);
      glGenRenderbuffers(1, &s.sceneColor);
      glGenRenderbuffers(1, &s.sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, s.sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.sceneDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.sceneDepth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.sceneWidth = width;
    s.sceneHeight = height;
    s.sceneSamples = samples;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      // Drawn straight into the window instead: the edges stay hard, the
      // picture is there.
      s.sceneSamples = -1;
      return;
    }
  }
  if (s.sceneSamples != samples) return;
  s.sceneBound = true;
}

void GlRenderer::ResolveScene() {
  State& s = *s_;
  if (!s.sceneBound) return;
  s.sceneBound = false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, s.sceneWidth, s.sceneHeight, 0, 0, s.sceneWidth, s.sceneHeight, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::EndPass() {
  FlushScene();
  FlushUi();
  glBindVertexArray(0);
}

void GlRenderer::FlushScene() {
  State& s = *s_;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);

  // Meshes: every instance of the pass in one upload, one draw per mesh and
  // opacity class.
  s.instanceData.clear();
  s.opaqueRuns.clear();
  s.translucentRuns.clear();
  for (MeshId id : s.queuedMeshes) {
    MeshRecord& m = s.meshes[id];
    m.queued = false;
    if (!m.live) continue;
    const auto add = [&](std::vector<MeshRun>& runs, std::vector<MeshInstance>& list, bool mirrored) {
      if (list.empty()) return;
      runs.push_back({id, static_cast<GLintptr>(s.instanceData.size() * sizeof(MeshInstance)),
                      static_cast<GLsizei>(list.size()), mirrored});
      s.instanceData.insert(s.instanceData.end(), list.begin(), list.end());
      list.clear();
    };
    add(s.opaqueRuns, m.opaque, false);
    add(s.opaqueRuns, m.mirrored, true);
    add(s.translucentRuns, m.translucent, false);
    add(s.translucentRuns, m.mirroredTranslucent, true);
  }
  s.queuedMeshes.clear();
  if (s.skyOn && !s.skyDrawn) {
    // At the far plane, behind whatever the pass drew already.
    s.skyDrawn = true;
    glDepthMask(GL_FALSE);
    glUseProgram(s.sky.id);
    const glm::mat4 inverse = glm::inverse(s.viewProj);
    glUniformMatrix4fv(s.skyInvViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(s.skyEye, 1, glm::value_ptr(s.eye));
    glUniform3fv(s.skyZenith, 1, glm::value_ptr(s.zenith));
    glUniform3fv(s.skyHorizon, 1, glm::value_ptr(s.horizon));
    glBindVertexArray(s.skyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.drawCalls;
    stats_.triangles += 2;
    glDepthMask(GL_TRUE);
  }
  const auto drawMeshes = [&](const std::vector<MeshRun>& runs) {
    if (runs.empty()) return;
    glUseProgram(s.mesh.id);
    glUniformMatrix4fv(s.mesh.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
    glUniform3fv(s.meshEye, 1, glm::value_ptr(s.eye));
    glUniform4f(s.meshHaze, s.horizon.r, s.horizon.g, s.horizon.b, s.skyOn ? 1.0f : 0.0f);
    glUniform2f(s.meshHazeRange, s.hazeStart, s.hazeEnd);
    glUniform3fv(s.lightDir, 1, glm::value_ptr(s.light.direction));
    glUniform3fv(s.lightColor, 1, glm::value_ptr(s.light.color));
    glUniform3fv(s.ambient, 1, glm::value_ptr(s.light.ambient));
    glm::vec4 posRange[kMaxPointLights];
    glm::vec3 colors[kMaxPointLights];
    for (int i = 0; i < s.pointCount; ++i) {
      posRange[i] = glm::vec4(s.points[i].position, s.points[i].range);
      colors[i] = s.points[i].color;
    }
    glUniform1i(s.pointCountLoc, s.pointCount);
    if (s.pointCount > 0) {
      glUniform4fv(s.pointPosRangeLoc, s.pointCount, glm::value_ptr(posRange[0]));
      glUniform3fv(s.pointColorLoc, s.pointCount, glm::value_ptr(colors[0]));
    }
    if (cullBackFaces_) glEnable(GL_CULL_FACE);
    for (const MeshRun& run : runs) {
      const MeshRecord& m = s.meshes[run.mesh];
      // Offscreen passes are drawn upside down, which turns the winding too.
      glFrontFace(run.mirrored != (s.target != kNone) ? GL_CW : GL_CCW);
      glBindVertexArray(m.vao);
      glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
      for (GLuint i = 0; i < 4; ++i) {
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<const void*>(run.offset + offsetof(MeshInstance, model) +
                                                            i * sizeof(glm::vec4)));
      }
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            reinterpret_cast<const void*>(run.offset + offsetof(MeshInstance, tint)));
      glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, run.count);
      ++stats_.drawCalls;
      stats_.meshInstances += run.count;
      stats_.triangles += static_cast<std::int64_t>(m.indexCount / 3) * run.count;
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  };
  if (!s.instanceData.empty()) {
    Stream(s.instanceVbo, s.instanceCap, s.instanceData.data(),
           static_cast<GLsizeiptr>(s.instanceData.size() * sizeof(MeshInstance)));
  }
  drawMeshes(s.opaqueRuns);

  // Everything from here on is blended and leaves the depth buffer alone.
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);

  // Decals lie on the ground, shadows over them; the offset pulls both in
  // front of the surface they lie on, so that they never z-fight with it.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  if (!s.sprites.empty()) {
    s.spriteData.clear();
    s.spriteRuns.clear();
    for (const SpriteCommand& c : s.sprites) {
      AppendRun(s.spriteRuns, c.texture, Blend::Alpha, s.spriteData.size(), 1);
      s.spriteData.push_back(c.instance);
    }
    Stream(s.spriteVbo, s.spriteCap, s.spriteData.data(),
           static_cast<GLsizeiptr>(s.spriteData.size() * sizeof(SpriteInstance)));
    glUseProgram(s.sprite.id);
    glUniformMatrix4fv(s.sprite.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
    SetBlend(Blend::Alpha);
    glBindVertexArray(s.spriteVao);
    for (const Run& run : s.spriteRuns) {
      glBindTexture(GL_TEXTURE_2D, s.TextureName(run.texture));
      glBindBuffer(GL_ARRAY_BUFFER, s.spriteVbo);
      for (GLuint i = 0; i < 4; ++i) {
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                              reinterpret_cast<const void*>(run.first * sizeof(SpriteInstance) +
                                                            offsetof(SpriteInstance, model) + i * sizeof(glm::vec4)));
      }
      glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                            reinterpret_cast<const void*>(run.first * sizeof(SpriteInstance) +
                                                          offsetof(SpriteInstance, color)));
      glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                            reinterpret_cast<const void*>(run.first * sizeof(SpriteInstance) +
                                                          offsetof(SpriteInstance, uv)));
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, run.count);
      ++stats_.drawCalls;
      stats_.triangles += 2 * run.count;
    }
    s.sprites.clear();
  }
  if (!s.shadows.empty()) {
    Stream(s.shadowVbo, s.shadowCap, s.shadows.data(),
           static_cast<GLsizeiptr>(s.shadows.size() * sizeof(ShadowInstance)));
    glUseProgram(s.shadow.id);
    glUniformMatrix4fv(s.shadow.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
    SetBlend(Blend::Alpha);
    glBindVertexArray(s.shadowVao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.shadows.size()));
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<std::int64_t>(s.shadows.size());
    s.shadows.clear();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);

  if (!s.translucentRuns.empty()) {
    SetBlend(Blend::Alpha);
    drawMeshes(s.translucentRuns);
  }

  // Particles: far to near for the blended ones, submission order for the
  // additive ones (their sum does not depend on order). One upload for both.
  std::sort(s.alphaParticles.begin(), s.alphaParticles.end(),
            [](const ParticleCommand& a, const ParticleCommand& b) { return a.depth > b.depth; });
  s.particleData.clear();
  s.particleRuns.clear();
  for (const auto* list : {&s.alphaParticles, &s.additiveParticles}) {
    for (const ParticleCommand& c : *list) {
      AppendRun(s.particleRuns, c.texture, c.blend, s.particleData.size(), 1);
      s.particleData.push_back(c.instance);
    }
  }
  stats_.particles += static_cast<int>(s.particleData.size());
  const std::size_t alphaParticleCount = s.alphaParticles.size();
  s.alphaParticles.clear();
  s.additiveParticles.clear();
  if (!s.particleData.empty()) {
    Stream(s.particleVbo, s.particleCap, s.particleData.data(),
           static_cast<GLsizeiptr>(s.particleData.size() * sizeof(ParticleInstance)));
  }
  if (!s.ribbonVerts.empty()) {
    Stream(s.basicVbo, s.basicCap, s.ribbonVerts.data(),
           static_cast<GLsizeiptr>(s.ribbonVerts.size() * sizeof(BasicVertex)));
  }
  const auto drawRibbons = [&](bool alphaGroup) {
    bool bound = false;
    for (const Run& run : s.ribbonRuns) {
      if (IsAlphaGroup(run.blend) != alphaGroup) continue;
      if (!bound) {
        glUseProgram(s.basic.id);
        glUniformMatrix4fv(s.basic.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
        glBindVertexArray(s.basicVao);
        bound = true;
      }
      SetBlend(run.blend);
      glBindTexture(GL_TEXTURE_2D, s.TextureName(run.texture));
      glDrawArrays(GL_TRIANGLES, run.first, run.count);
      ++stats_.drawCalls;
      stats_.triangles += run.count / 3;
    }
  };
  const auto drawParticles = [&](bool alphaGroup) {
    bool bound = false;
    for (const Run& run : s.particleRuns) {
      if ((static_cast<std::size_t>(run.first) < alphaParticleCount) != alphaGroup) continue;
      if (!bound) {
        glUseProgram(s.particle.id);
        glUniformMatrix4fv(s.particle.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
        glUniform3fv(s.camRight, 1, glm::value_ptr(s.camRightVec));
        glUniform3fv(s.camUp, 1, glm::value_ptr(s.camUpVec));
        glUniform3fv(s.particleEye, 1, glm::value_ptr(s.eye));
        glUniform1f(s.particleGround, groundHeight_);
        glBindVertexArray(s.particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
        bound = true;
      }
      SetBlend(run.blend);
      glUniform1f(s.particlePremultiplied, run.blend == Blend::Premultiplied ? 1.0f : 0.0f);
      glBindTexture(GL_TEXTURE_2D, s.TextureName(run.texture));
      const std::size_t base = static_cast<std::size_t>(run.first) * sizeof(ParticleInstance);
      glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, positionSize)));
      glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, color)));
      glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, rotation)));
      glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, uv)));
      glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, axis)));
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, run.count);
      ++stats_.drawCalls;
      stats_.triangles += 2 * run.count;
    }
  };
  drawRibbons(true);
  drawParticles(true);
  drawRibbons(false);
  drawParticles(false);
  s.ribbonVerts.clear();
  s.ribbonRuns.clear();
  glDepthMask(GL_TRUE);
}

void GlRenderer::FlushUi() {
  State& s = *s_;
  if (s.uiRuns.empty()) return;
  UploadGlyphs();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  SetBlend(Blend::Alpha);
  glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(s.width), static_cast<float>(s.height), 0.0f, -1.0f, 1.0f);
  if (s.target != kNone) {
    glm::mat4 flip(1);
    flip[1][1] = -1;
    ortho = flip * ortho;
  }
  Stream(s.basicVbo, s.basicCap, s.uiVerts.data(), static_cast<GLsizeiptr>(s.uiVerts.size() * sizeof(BasicVertex)));
  glUseProgram(s.basic.id);
  glUniformMatrix4fv(s.basic.viewProj, 1, GL_FALSE, glm::value_ptr(ortho));
  glBindVertexArray(s.basicVao);
  glActiveTexture(GL_TEXTURE0);
  for (const Run& run : s.uiRuns) {
    if (run.clip.w >= 0 && run.clip.h >= 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(std::lround(run.clip.x)), static_cast<GLint>(std::lround(ToGlY(run.clip))),
                static_cast<GLsizei>(std::lround(run.clip.w)), static_cast<GLsizei>(std::lround(run.clip.h)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, s.TextureName(run.texture));
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    ++stats_.drawCalls;
    stats_.triangles += run.count / 3;
  }
  glDisable(GL_SCISSOR_TEST);
  s.uiVerts.clear();
  s.uiRuns.clear();
  glEnable(GL_DEPTH_TEST);
}

bool GlRenderer::ReadPixels(Image& out) const {
  const State& s = *s_;
  out.width = s.width;
  out.height = s.height;
  out.rgba.resize(static_cast<std::size_t>(s.width) * s.height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, s.target == kNone ? 0 : s.targets[s.target].fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL rows run bottom up; offscreen targets are already stored top down.
  if (s.target == kNone) {
    const std::size_t stride = static_cast<std::size_t>(s.width) * 4;
    for (int y = 0; y < s.height / 2; ++y) {
      std::swap_ranges(out.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride),
                       out.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                       out.rgba.begin() + static_cast<std::ptrdiff_t>((s.height - 1 - y) * stride));
    }
  }
  // The window's alpha channel is whatever blending left in it; a picture of
  // the frame is opaque. An offscreen target keeps its alpha (portraits).
  if (s.target == kNone) {
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  }
  return true;
}

void GlRenderer::Finish() const { glFinish(); }

bool GlRenderer::SaveScreenshot(const std::string& path, std::string& error) const {
  Image image;
  if (!ReadPixels(image)) {
    error = "cannot read the frame back from OpenGL";
    return false;
  }
  return SavePng(path, image, error);
}

}  // namespace platform
