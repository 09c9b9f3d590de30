#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform.h"
#include "engine/render_frame.h"
#include "platform/gl/atlas_text_metrics.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/gl_surface.h"

namespace platform {

// Draws the engine's render frames with GlRenderer and presents them in the
// window. GPU copies of meshes and textures are made on first sight, keyed on
// the engine's mesh (and its version) and texture id, and dropped once unused
// for a while, so the engine never manages GPU memory.
//
// Each camera draws the world items whose layer is in its culling mask into
// its viewport, those with a target texture first, each group in the order
// the frame lists them; the UI follows over everything. A camera with a target texture draws into an offscreen colour +
// depth target of that texture's size, made on first sight and kept until the
// engine's render texture is gone, so a portrait drawn once stays; sprites
// and UI images whose sprite refers to the render texture show its colour (a
// camera never shows its own target: sprites of it are skipped in its pass).
// The first directional light whose layer the camera sees lights the meshes,
// with the ambient light and up to GlRenderer::kMaxPointLights point lights
// of those layers (the nearest to the camera that reach into its view); with
// no directional light, meshes get the ambient and point lights only. Spot
// lights are not drawn, nor do lights reach sprites, particles or ribbons. Meshes of a blended material are drawn after the opaque ones
// with alpha blending, whatever their blend mode. Shadows are the blob sprites
// the content puts under its models: castShadows is not read.
class GlRenderBackend : public engine::RenderBackend {
 public:
  // window may be null: frames are then drawn but not presented (tests
  // read the pixels back).
  GlRenderBackend(GlRenderer& renderer, GlSurface* window);
  ~GlRenderBackend() override;

  void Render(const engine::RenderFrame& frame) override;
  // The renderer's fonts measure the engine's text; none without a font.
  engine::TextMetrics* textMetrics() override;
  // Draws without presenting, into a target of the given size.
  void Draw(const engine::RenderFrame& frame, int width, int height);

  // The next Render writes its frame to path before presenting it.
  void RequestScreenshot(std::string path);
  // Result of the last screenshot written: empty error on success.
  bool ScreenshotTaken() const { return shotTaken_; }
  const std::string& ScreenshotError() const { return shotError_; }

  const RenderStats& LastStats() const { return stats_; }

  // The graphics preset (render_quality.h); one log line when the context
  // makes it fall back. Returns the preset in force.
  Quality SetQuality(Quality wanted);
  Quality quality() const { return renderer_.quality(); }
  // A line of text drawn over everything at the top left (the frame
  // statistics); empty: none.
  void SetOverlay(std::string_view text);
  std::size_t CachedMeshes() const { return meshes_.size(); }
  std::size_t CachedTextures() const { return textures_.size(); }
  std::size_t CachedTargets() const { return targets_.size(); }

 private:
  struct MeshEntry {
    MeshId id = kNone;  // kNone with tried: the mesh could not be made
    bool tried = false;
    std::uint64_t version = 0;
    std::int64_t lastUsed = 0;
  };
  struct TextureEntry {
    TextureId id = kNone;
    std::int64_t lastUsed = 0;
  };
  struct TargetEntry {
    RenderTargetId id = kNone;  // kNone: the target could not be made
    std::weak_ptr<const engine::RenderTexture> owner;
  };
  MeshId MeshFor(const engine::Mesh* mesh);
  TextureId TextureFor(const engine::Texture* texture);
  RenderTargetId TargetFor(const engine::RenderTexture* texture);
  // The texture a sprite shows: its render texture's colour or its image.
  TextureId SpriteTexture(const engine::Sprite& sprite);
  void DrawCamera(const engine::RenderFrame& frame, const engine::CameraDraw& cam, RenderTargetId target,
                  int width, int height);
  void DrawUi(const engine::RenderFrame& frame, int width, int height);
  void DrawOverlay(int width, int height);
  // Where the haze starts over the field and where it hides it, in world
  // units from the eye: past the far edge of the battlefield seen from the
  // battle camera, so the units stay clear and the horizon melts.
  static constexpr float kHazeStart = 70;
  static constexpr float kHazeEnd = 230;
  void Evict();

  GlRenderer& renderer_;
  GlSurface* window_;
  AtlasTextMetrics textMetrics_;
  std::unordered_map<const engine::Mesh*, MeshEntry> meshes_;
  std::unordered_map<std::uint64_t, TextureEntry> textures_;
  std::unordered_map<std::uint64_t, TargetEntry> targets_;
  std::vector<MeshVertex> vertexScratch_;
  std::vector<RibbonPoint> ribbonScratch_;
  std::vector<Particle> particleScratch_;
  std::vector<PointLight> pointScratch_;
  std::int64_t frame_ = 0;
  RenderStats stats_;
  std::string overlay_;
  std::string qualityNote_;
  std::string shotPath_;
  bool shotTaken_ = false;
  std::string shotError_;
};

}  // namespace platform
