#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gl/font_atlas.h"
#include "platform/gl/image_io.h"
#include "platform/gl/render_quality.h"

namespace platform {

using MeshId = std::uint32_t;
using TextureId = std::uint32_t;
using RenderTargetId = std::uint32_t;
// 0 names nothing: drawing mesh 0 draws nothing, texture 0 is plain white and
// render target 0 is the window.
inline constexpr std::uint32_t kNone = 0;

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec4 color;
};

enum class Blend : std::uint8_t {
  Alpha,          // src * a + dst * (1 - a)
  Additive,       // src * a + dst
  Premultiplied,  // src + dst * (1 - a)
};

struct DirectionalLight {
  glm::vec3 direction{0.3f, -1.0f, 0.4f};  // the way the light travels
  glm::vec3 color{0.85f, 0.82f, 0.75f};
  glm::vec3 ambient{0.35f, 0.37f, 0.42f};
};

// Light from a point, fading to nothing at range: the fall-off is
// (1 - (d / range)^2)^2, smooth at both ends, so a light can be dropped
// where it no longer reaches without a visible edge.
struct PointLight {
  glm::vec3 position{0};
  glm::vec3 color{1, 1, 1};  // times intensity
  float range = 10;
};

struct RibbonPoint {
  glm::vec3 position;
  float width;
  glm::vec4 color;
};

enum class ParticleAlign : std::uint8_t { Billboard, Stretched, Flat };

// Billboard: a size square facing the camera, turned by rotation. Stretched:
// size wide and |axis| + size long along axis, turned about it to face the
// eye. Flat: a size square lying on the ground plane, turned by rotation.
struct Particle {
  glm::vec3 position;
  float size;
  glm::vec4 color;
  float rotation;  // radians, about the view axis
  glm::vec4 uv{0, 0, 1, 1};  // u0, v0 (top row), u1, v1
  glm::vec3 axis{0};
  ParticleAlign align = ParticleAlign::Billboard;
};

// Nine-slice borders in texels of the image: the corners keep their size,
// the edges stretch along one axis and the centre along both.
struct NineSlice {
  float left = 0, top = 0, right = 0, bottom = 0;
  float scale = 1;  // screen pixels per texel for the borders
};

struct RenderStats {
  int drawCalls = 0;
  std::int64_t triangles = 0;  // drawn, instances and quads included
  int meshInstances = 0;
  int culledMeshes = 0;  // outside the camera's view, not drawn
  int particles = 0;
  int ribbonSegments = 0;
  int uiQuads = 0;
};

// The OpenGL renderer of the SDL backend. It draws what it is handed in one
// pass at a time and keeps no scene of its own: between BeginPass and
// EndPass callers submit meshes, shadows, sprites, particles, ribbons and UI,
// and EndPass draws them in a fixed order that makes depth and blending come
// out right whatever the order of submission:
//   opaque meshes (instanced, one draw per mesh), blob shadows, sprites and
//   decals, translucent meshes, alpha ribbons, alpha particles far to near,
//   additive ribbons and particles, then the UI in submission order.
// Submissions are only recorded into vectors that keep their capacity, so a
// steady scene allocates nothing per frame.
//
// Needs a current OpenGL 3.3 core or OpenGL ES 3.0 context for its whole life.
class GlRenderer {
 public:
  // Compiles the shaders and creates the fixed resources. Returns null with a
  // one-line reason when the context lacks what is needed.
  static std::unique_ptr<GlRenderer> Create(std::string& error);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Fonts for text, in lookup order; without any, text draws nothing.
  FontAtlas& Fonts() { return *fonts_; }

  // Returns kNone and a reason when an index is out of range or the mesh is empty.
  MeshId CreateMesh(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices,
                    std::string& error);
  void DestroyMesh(MeshId mesh);
  // rgba is width*height*4 bytes, rows top down. Returns kNone and a reason
  // for an empty or oversized image.
  TextureId CreateTexture(const Image& image, std::string& error);
  TextureId CreateTexture(int width, int height, std::span<const std::uint8_t> rgba, std::string& error);
  void DestroyTexture(TextureId texture);
  TextureId SoftCircleTexture() const { return softCircle_; }
  int TextureWidth(TextureId texture) const;
  int TextureHeight(TextureId texture) const;

  // An offscreen colour + depth target whose colour is a texture that the UI
  // or sprites can show (unit card portraits).
  RenderTargetId CreateRenderTarget(int width, int height, std::string& error);
  void DestroyRenderTarget(RenderTargetId target);
  TextureId RenderTargetTexture(RenderTargetId target) const;

  // Starts a pass on a target of the given size in pixels (for the window,
  // its drawable size). clearColor null keeps the colour buffer; clearDepth
  // false keeps the depth buffer, so several cameras can draw one frame.
  // viewport (pixels, origin top left) limits drawing and clearing to a part
  // of the target; null is all of it. UI coordinates stay those of the target.
  void BeginPass(RenderTargetId target, int width, int height, const glm::vec4* clearColor, bool clearDepth,
                 const Rect* viewport = nullptr);
  // Mesh instances drawn after this whose bounds lie outside this camera's
  // view are skipped.
  void SetCamera(const glm::mat4& view, const glm::mat4& projection);
  void SetLight(const DirectionalLight& light);
  // Point lights for the meshes drawn after this: of those whose reach
  // touches the current camera's view, the kMaxPointLights nearest to the
  // camera. Call after SetCamera; a new pass starts with none.
  static constexpr int kMaxPointLights = 4;
  void SetPointLights(std::span<const PointLight> lights);

  // Meshes whose front faces wind counter-clockwise on screen (OpenGL's
  // convention, and the engine's) can skip their back faces; off by default,
  // as a mesh of another convention would then lose its front.
  void SetBackFaceCulling(bool on) { cullBackFaces_ = on; }
  // The height of the ground plane, toward which particles fade out (by
  // default there is none).
  void SetGroundHeight(float y) { groundHeight_ = y; }
  void ClearGroundHeight() { groundHeight_ = kNoGround; }
  void DrawMesh(MeshId mesh, const glm::mat4& model, const glm::vec4& tint);
  // A soft dark disc on the ground plane through centre, radius in world units.
  void DrawBlobShadow(const glm::vec3& centre, float radius, float opacity);
  // A textured unit quad in the model's local XY plane ([-0.5, 0.5] square),
  // e.g. a crater decal laid flat on the ground. uvRect is (u0, v0, u1, v1).
  void DrawSprite(TextureId texture, const glm::mat4& model, const glm::vec4& color,
                  const glm::vec4& uvRect = glm::vec4(0, 0, 1, 1));
  void DrawParticles(std::span<const Particle> particles, Blend blend, TextureId texture);
  // A camera-facing strip through the points (two or more), as trails and lines draw.
  void DrawRibbon(std::span<const RibbonPoint> points, Blend blend, TextureId texture);

  // UI in pass pixels, origin top left; drawn over the scene in call order.
  // Later UI draws are cut to clip (null: not cut) until the next call.
  void SetUiClip(const Rect* clip);
  void DrawUiImage(const Rect& rect, TextureId texture, const glm::vec4& color,
                   const glm::vec4& uvRect = glm::vec4(0, 0, 1, 1));
  // uvRect: the part of the texture the image is (a sprite of an atlas).
  void DrawUiNineSlice(const Rect& rect, TextureId texture, const NineSlice& slice, const glm::vec4& color,
                       const glm::vec4& uvRect = glm::vec4(0, 0, 1, 1));
  void DrawText(std::string_view utf8, const Rect& rect, const TextStyle& style, const glm::vec4& color);

  // The sky of the pass being recorded (call after BeginPass): the zenith
  // colour grading to horizon, and meshes fading into the horizon colour
  // from hazeStart to hazeEnd world units from the eye. Without it the pass
  // shows its clear colour and no haze.
  void SetSky(const glm::vec3& zenith, const glm::vec3& horizon, float hazeStart, float hazeEnd);

  // The context's GL_RENDERER text (what DefaultQuality reads); in the
  // browser the unmasked renderer's name where it is offered.
  const std::string& ContextRenderer() const { return contextRenderer_; }
  // Applies a preset, falling back a step at a time while the context lacks
  // what it needs; returns the preset in force, with a one-line note when it
  // fell back (else note is empty).
  Quality SetQuality(Quality wanted, std::string& note);
  Quality quality() const { return quality_; }
  // Whether the preset's smooth edges come from the edge pass (no usable
  // multisampling, or a software rasteriser) rather than multisampling.
  bool SmoothsByPostPass() const;
  // A frame of the window, of its drawable size in pixels: with a preset of
  // smooth edges the window's passes draw into a multisampled buffer until
  // ResolveScene copies it into the window (call it before the UI and
  // before reading pixels).
  void BeginFrame(int width, int height);
  void ResolveScene();

  void EndPass();
  // Counts since the last ResetStats (a frame, usually).
  const RenderStats& Stats() const { return stats_; }
  void ResetStats() { stats_ = RenderStats{}; }

  // Reads the colour of the last pass's target (before the window's buffers
  // are swapped) as top-down RGBA.
  bool ReadPixels(Image& out) const;
  // Waits until the GPU has drawn everything submitted (timing, benchmarks).
  void Finish() const;
  bool SaveScreenshot(const std::string& path, std::string& error) const;

  struct State;

 private:
  GlRenderer();
  bool Init(std::string& error);
  // The parts of a pass, in the order FlushScene draws them; each lives in
  // the file of its part (see gl_renderer_internal.h).
  void FlushScene();
  void FlushOpaque();
  void InitSunShadows();
  void RenderSunShadows();
  void DrawMeshRuns(bool translucent);
  void FlushGround();
  void FlushTranslucent();
  void FlushParticles();
  void FlushUi();
  // Draws the scene's texture over the whole of a width x height viewport of
  // the window with `program`; the edge pass is told its texel size through
  // `texelUniform` (-1: none).
  void CopySceneTexture(unsigned program, int width, int height, int texelUniform);
  void PushUiQuad(const Rect& r, const glm::vec4& uv, const glm::vec4& color, TextureId texture);
  void UploadGlyphs();
  float ToGlY(const Rect& r) const;

  std::unique_ptr<State> s_;
  std::unique_ptr<FontAtlas> fonts_;
  std::vector<PlacedGlyph> glyphScratch_;
  TextureId softCircle_ = kNone;
  bool cullBackFaces_ = false;
  Quality quality_ = Quality::Low;
  std::string contextRenderer_;
  static constexpr float kNoGround = -1e30f;
  float groundHeight_ = kNoGround;
  RenderStats stats_;
};

}  // namespace platform
