#pragma once
// What the renderer's pass files share (internal to src/platform/gl): the
// recorded state of a GlRenderer, the instance layouts its buffers hold,
// the shader sources each pass file keeps, and small GL helpers.
//
// The renderer draws a pass in a fixed order, one file per part:
//   opaque_pass.cpp    the sky, then opaque meshes (one instanced draw per
//                      mesh), later translucent meshes
//   ground_pass.cpp    decals and blob shadows lying on the ground
//   particle_pass.cpp  ribbons and particles, alpha far to near, then additive
//   ui_pass.cpp        the UI in submission order, over everything
//   post_pass.cpp      the multisampled scene buffer and its resolve
// gl_renderer.cpp holds the resources (meshes, textures, targets), the pass
// set-up (camera, lights) and reading pixels back.

#include "platform/gl/gl_renderer.h"

#include "platform/gl/gl_api.h"
#include "platform/gl/font_atlas.h"
#include "platform/gl/shadow_caster_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace platform {

namespace glr {

extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kShadowVs;
extern const char* const kShadowFs;
extern const char* const kSpriteVs;
extern const char* const kParticleVs;
extern const char* const kParticleFs;
extern const char* const kBasicVs;
extern const char* const kTexturedFs;
extern const char* const kDepthVs;
extern const char* const kDepthFs;
extern const char* const kPostVs;
extern const char* const kPostFs;
extern const char* const kStretchFs;

// Instances larger than this (the ground, the field's border) receive the
// sun's shadow but are left out when its map is fitted around the casters.
inline constexpr float kMaxCasterRadius = 20.0f;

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
  // Over this pass's instances, the least distance from the eye to the far
  // side of an instance's bounding sphere. Drawing the runs in this order
  // puts small near things before what lies behind them, and the ground,
  // whose spheres reach far, after what stands on it, so that the depth test
  // rejects the hidden pixels before they are shaded.
  float reach = 0;
  std::vector<MeshInstance> opaque;
  std::vector<MeshInstance> translucent;
  // Instances whose transform mirrors them (negative determinant) wind their
  // triangles the other way round and are drawn with the front face flipped.
  std::vector<MeshInstance> mirrored;
  std::vector<MeshInstance> mirroredTranslucent;
  // What it casts into the sun's shadow map (MakeCasterMesh): the same
  // vertices through index lists from fine to coarse, one after another in
  // casterIbo; no caster VAO, no shadow.
  GLuint casterVao = 0, casterIbo = 0;
  GLsizei casterFirst[kShadowCasterLevels] = {}, casterCount[kShadowCasterLevels] = {};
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

inline bool SameClip(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

struct MeshRun {
  MeshId mesh;
  GLintptr offset;
  GLsizei count;
  bool mirrored;
  // The nearest far side of the run's instances from the eye (see
  // MeshRecord::reach), the order the opaque runs are drawn in.
  float reach;
};

// Sets up m's caster shape from the mesh's welded vertices and indices
// (its vertex buffer already filled), or none for a mesh too small or too
// large to cast; DestroyCasterMesh frees it.
void MakeCasterMesh(MeshRecord& m, GLuint instanceVbo, std::span<const MeshVertex> vertices,
                    std::span<const std::uint32_t> indices);
void DestroyCasterMesh(MeshRecord& m);

struct Program {
  GLuint id = 0;
  GLint viewProj = -1;
};

// Grows a streaming buffer to hold size bytes and replaces its contents. The
// old storage is orphaned first so that the driver need not wait for draws
// that still read it.
inline void Stream(GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr size) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (size > capacity) capacity = std::max<GLsizeiptr>(size, capacity * 2);
  glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
  if (size > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, size, data);
}

inline void InstanceAttrib(GLuint location, GLint components, GLsizei stride, std::size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(location, 1);
}

inline void SetBlend(Blend blend) {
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

inline bool IsAlphaGroup(Blend blend) { return blend != Blend::Additive; }


inline void AppendRun(std::vector<Run>& runs, TextureId texture, Blend blend, std::size_t first, std::size_t count,
               const Rect& clip = Rect{0, 0, -1, -1}) {
  if (!runs.empty() && runs.back().texture == texture && runs.back().blend == blend &&
      SameClip(runs.back().clip, clip) && static_cast<std::size_t>(runs.back().first + runs.back().count) == first) {
    runs.back().count += static_cast<GLsizei>(count);
    return;
  }
  runs.push_back({texture, blend, static_cast<GLint>(first), static_cast<GLsizei>(count), clip});
}

// Rows [first, last) of the one-channel glyph atlas as luminance-alpha pairs
// (white, coverage), for contexts without texture swizzles. The buffer is
// kept for the next upload, so only the first one allocates.
inline const std::vector<std::uint8_t>& WhiteWithAlpha(const std::uint8_t* atlas, int first, int last) {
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

// The mesh program and its uniforms, in each of its builds.
enum class MeshVariant { Plain, Haze, HazeShadows, Count };
struct MeshProgram {
  Program program;
  GLint lightDir = -1, lightColor = -1, ambient = -1;
  GLint pointCount = -1, pointPosRange = -1, pointColor = -1;
  GLint eye = -1, haze = -1, hazeRange = -1;
  GLint lightViewProj = -1, shadowMap = -1;
};

// The texture unit the soft particles read the scene's depth from (unit 1
// holds the shadow map).
inline constexpr GLint kSceneDepthUnit = 2;

// The view-space z of a window depth (0 near, 1 far) under a projection
// whose z row's depth terms are rows.x, rows.y and w row's rows.z, rows.w:
// ndc = (A z + B) / (C z + D), solved for z.
inline float WindowDepthToEye(const glm::vec4& rows, float depth) {
  const float ndc = depth * 2.0f - 1.0f;
  const float div = ndc * rows.z - rows.x;
  return div != 0.0f ? (rows.y - ndc * rows.w) / div : 0.0f;
}

struct ParticleProgram {
  Program program;
  GLint camRight = -1, camUp = -1, eye = -1, ground = -1, premultiplied = -1;
  GLint sceneDepth = -1, depthToEye = -1, depthSign = -1;
};

}  // namespace glr

using namespace glr;  // NOLINT: the pass files are one renderer

// The share of the window's width and height that low's scene is drawn at.
inline constexpr float kLowSceneScale = 0.5f;

struct GlRenderer::State {
  Program shadow, sprite, basic, sky;
  // The particle program plain, and soft against the scene's depth.
  ParticleProgram particles[2];
  MeshProgram meshVariants[static_cast<int>(MeshVariant::Count)];
  GLint skyInvViewProj = -1, skyEye = -1, skyZenith = -1, skyHorizon = -1;
  GLuint skyVao = 0;
  // The screen's scene is drawn into this multisampled buffer when the
  // preset asks for smooth edges, and resolved into the window before the UI.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneWidth = 0, sceneHeight = 0, sceneSamples = 0;
  bool sceneBound = false;  // this frame's screen passes draw into it
  // Where the scene buffer is single-sampled at the window's size and the
  // context has depth textures, its depth is a texture that the particles
  // read, drawn through particleFbo (the scene's colour, no depth).
  GLuint sceneDepthTexture = 0, particleFbo = 0;
  bool sceneDepthTextureWanted = false;  // as the buffer was made
  bool sceneHasDepthTexture = false;     // and what it got
  bool sceneDepthReadable = false;    // this frame's window passes
  // Window depth to distance along the view (SetCamera): the projection's
  // z and w rows' depth terms, and the sign that makes it grow away from
  // the eye.
  glm::vec4 depthRows{0, 1, 0, 1};
  float depthSign = 1;
  bool postSmoothing = false;  // the edge pass instead of multisampling
  GLuint sceneTexture = 0;     // the edge pass's single-sampled colour
  // Low's scene buffer is smaller than the window (frameWidth x frameHeight)
  // and stretched into it by ResolveScene.
  bool sceneScaled = false;
  int frameWidth = 0, frameHeight = 0;
  // OpenGL ES and WebGL 2: the multisampled scene resolves into sceneTexture
  // through resolveFbo, and the post pass copies it into the window.
  bool resolveViaTexture = false;
  GLuint resolveFbo = 0;
  Program post;
  Program stretch;  // low's smaller scene into the window; the resolved scene on ES
  GLint postTexel = -1;
  GLint maxSamples = 0;
  // The sun's shadow map (high): wanted for this pass (a window pass at
  // high), drawn and ready for the meshes once FlushOpaque made it.
  Program depth;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  bool depthTextures = false;
  bool shadowWanted = false, shadowReady = false;
  glm::mat4 lightViewProj{1};
  std::vector<glm::vec4> casters;  // centre, radius
  GLuint passFbo = 0;
  GLint passViewport[4] = {0, 0, 1, 1};
  bool passScissor = false;
  // The pass's sky and haze (SetSky), off until set.
  bool skyOn = false;
  bool skyDrawn = false;
  glm::vec3 zenith{0}, horizon{0};
  float hazeStart = 0, hazeEnd = 1;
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

}  // namespace platform
