#include "platform/gl/gl_render_backend.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets.h"
#include "engine/lod_group.h"
#include "engine/log.h"
#include "engine/mesh.h"

namespace platform {
namespace {

// GPU copies unused for this many frames are freed.
constexpr std::int64_t kEvictAfterFrames = 600;

glm::vec4 ToVec(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

Blend ToBlend(engine::BlendMode mode) {
  switch (mode) {
    case engine::BlendMode::Additive: return Blend::Additive;
    case engine::BlendMode::Premultiplied: return Blend::Premultiplied;
    default: return Blend::Alpha;
  }
}

bool InMask(std::uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0; }

// Engine screen rectangles have their origin at the lower left.
Rect FromEngine(const engine::Rect& r, int height) {
  return {r.x, static_cast<float>(height) - (r.y + r.height), r.width, r.height};
}

TextStyle StyleFor(const engine::UiDraw& d) {
  TextStyle style;
  style.size = d.fontSize;
  style.wrap = d.wrap;
  using A = engine::TextAnchor;
  switch (d.alignment) {
    case A::UpperLeft: case A::MiddleLeft: case A::LowerLeft: style.h = HAlign::Left; break;
    case A::UpperCenter: case A::MiddleCenter: case A::LowerCenter: style.h = HAlign::Center; break;
    case A::UpperRight: case A::MiddleRight: case A::LowerRight: style.h = HAlign::Right; break;
  }
  switch (d.alignment) {
    case A::UpperLeft: case A::UpperCenter: case A::UpperRight: style.v = VAlign::Top; break;
    case A::MiddleLeft: case A::MiddleCenter: case A::MiddleRight: style.v = VAlign::Middle; break;
    case A::LowerLeft: case A::LowerCenter: case A::LowerRight: style.v = VAlign::Bottom; break;
  }
  return style;
}

// The part of the sprite's texture it shows, as (u0, v0, u1, v1) with v
// growing down the image (sprite rectangles count y up from the bottom).
glm::vec4 SpriteUv(const engine::Sprite& sprite, bool flipX, bool flipY) {
  const glm::ivec2 source = sprite.sourceSize();
  const float w = static_cast<float>(std::max(source.x, 1));
  const float h = static_cast<float>(std::max(source.y, 1));
  glm::vec4 uv(sprite.rect.x / w, 1.0f - (sprite.rect.y + sprite.rect.height) / h,
               (sprite.rect.x + sprite.rect.width) / w, 1.0f - sprite.rect.y / h);
  if (sprite.rect.width <= 0 || sprite.rect.height <= 0) uv = glm::vec4(0, 0, 1, 1);
  if (flipX) std::swap(uv.x, uv.z);
  if (flipY) std::swap(uv.y, uv.w);
  return uv;
}

}  // namespace

GlRenderBackend::GlRenderBackend(GlRenderer& renderer, GlSurface* window)
    : renderer_(renderer), window_(window), textMetrics_(renderer.Fonts()) {
  // The engine's meshes wind their front faces counter-clockwise on screen.
  renderer_.SetBackFaceCulling(true);
}

engine::TextMetrics* GlRenderBackend::textMetrics() {
  return renderer_.Fonts().FaceCount() > 0 ? &textMetrics_ : nullptr;
}

GlRenderBackend::~GlRenderBackend() {
  for (auto& [mesh, entry] : meshes_) renderer_.DestroyMesh(entry.id);
  for (auto& [id, entry] : textures_) renderer_.DestroyTexture(entry.id);
  for (auto& [id, entry] : targets_) renderer_.DestroyRenderTarget(entry.id);
}

MeshId GlRenderBackend::MeshFor(const engine::Mesh* mesh) {
  if (!mesh) return kNone;
  MeshEntry& entry = meshes_[mesh];
  entry.lastUsed = frame_;
  if (entry.tried && entry.version == mesh->version()) return entry.id;
  renderer_.DestroyMesh(entry.id);
  entry.id = kNone;
  entry.tried = true;
  entry.version = mesh->version();
  if (!mesh->IsValid() || mesh->indices.empty()) {
    engine::Debug::LogError("renderer: mesh '" + mesh->name + "' is malformed and is not drawn");
    return kNone;
  }
  vertexScratch_.resize(mesh->vertexCount());
  for (std::size_t i = 0; i < vertexScratch_.size(); ++i) {
    vertexScratch_[i] = {mesh->positions[i], mesh->normals[i], ToVec(mesh->colors[i])};
  }
  std::string error;
  entry.id = renderer_.CreateMesh(vertexScratch_, mesh->indices, error);
  if (entry.id == kNone) engine::Debug::LogError("renderer: mesh '" + mesh->name + "': " + error);
  return entry.id;
}

TextureId GlRenderBackend::TextureFor(const engine::Texture* texture) {
  if (!texture) return kNone;
  auto found = textures_.find(texture->id);
  if (found != textures_.end()) {
    found->second.lastUsed = frame_;
    return found->second.id;
  }
  std::string error;
  const TextureId id = renderer_.CreateTexture(texture->width, texture->height, texture->rgba, error);
  if (id == kNone) engine::Debug::LogError("renderer: texture '" + texture->name + "': " + error);
  // A texture that cannot be made is remembered too, so it is reported once.
  textures_[texture->id] = {id, frame_};
  return id;
}

RenderTargetId GlRenderBackend::TargetFor(const engine::RenderTexture* texture) {
  if (!texture) return kNone;
  auto found = targets_.find(texture->id());
  if (found != targets_.end()) return found->second.id;
  std::string error;
  const RenderTargetId id = renderer_.CreateRenderTarget(texture->width(), texture->height(), error);
  if (id == kNone) engine::Debug::LogError("renderer: render texture '" + texture->name() + "': " + error);
  // Kept when it failed too, so that it is reported once.
  targets_[texture->id()] = {id, texture->weak_from_this()};
  return id;
}

TextureId GlRenderBackend::SpriteTexture(const engine::Sprite& sprite) {
  if (sprite.renderTexture) return renderer_.RenderTargetTexture(TargetFor(sprite.renderTexture.get()));
  return TextureFor(sprite.texture.get());
}

void GlRenderBackend::Evict() {
  // Targets hold pictures drawn once, so they go only with their texture.
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (it->second.owner.expired()) {
      renderer_.DestroyRenderTarget(it->second.id);
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
      renderer_.DestroyMesh(it->second.id);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
      renderer_.DestroyTexture(it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderBackend::DrawCamera(const engine::RenderFrame& frame, const engine::CameraDraw& cam,
                                 RenderTargetId target, int width, int height) {
  const Rect viewport = FromEngine(cam.pixelRect, height);
  const glm::vec4 background = ToVec(cam.background);
  renderer_.BeginPass(target, width, height, cam.clearColor ? &background : nullptr, true,
                      cam.pixelRect.width > 0 && cam.pixelRect.height > 0 ? &viewport : nullptr);
  renderer_.SetCamera(cam.view, cam.projection);
  if (target == kNone && cam.clearColor && quality() != Quality::Low) {
    // The camera's clear colour is the sky overhead; toward the horizon it
    // pales into a haze that the far field fades into.
    const glm::vec3 zenith = glm::vec3(ToVec(cam.background));
    const glm::vec3 horizon = glm::mix(zenith, glm::vec3(0.86f, 0.87f, 0.85f), 0.65f);
    renderer_.SetSky(zenith * 0.85f, horizon, kHazeStart, kHazeEnd);
  }
  if (frame.hasGround) {
    renderer_.SetGroundHeight(frame.groundHeight);
  } else {
    renderer_.ClearGroundHeight();
  }
  DirectionalLight light;
  light.ambient = glm::vec3(frame.ambient.r, frame.ambient.g, frame.ambient.b);
  light.color = glm::vec3(0);
  for (const engine::LightDraw& l : frame.lights) {
    if (l.type != engine::LightType::Directional || !InMask(cam.cullingMask, l.layer)) continue;
    light.direction = l.direction;
    light.color = glm::vec3(l.color.r, l.color.g, l.color.b) * l.intensity;
    break;
  }
  renderer_.SetLight(light);
  pointScratch_.clear();
  for (const engine::LightDraw& l : frame.lights) {
    if (l.type != engine::LightType::Point || !InMask(cam.cullingMask, l.layer)) continue;
    pointScratch_.push_back({l.position, glm::vec3(l.color.r, l.color.g, l.color.b) * l.intensity, l.range});
  }
  renderer_.SetPointLights(pointScratch_);

  for (const engine::MeshDraw& d : frame.meshes) {
    if (!InMask(cam.cullingMask, d.layer)) continue;
    const MeshId id = MeshFor(d.mesh);
    if (id == kNone) continue;
    glm::vec4 tint = ToVec(d.color);
    if (d.blend == engine::BlendMode::Opaque) tint.a = 1;
    renderer_.DrawMesh(id, d.model, tint);
  }
  // At high the sun casts the shadows of the window's cameras.
  const bool sunShadows = !cam.target && quality() == Quality::High;
  for (const engine::SpriteDraw& d : frame.sprites) {
    if (!InMask(cam.cullingMask, d.layer) || !d.sprite || (sunShadows && d.blobShadow)) continue;
    // Sampling the target being drawn into is undefined in OpenGL.
    if (cam.target && d.sprite->renderTexture.get() == cam.target) continue;
    const glm::vec2 size = d.sprite->worldSize();
    if (!(size.x > 0) || !(size.y > 0)) continue;
    // The unit quad, moved so that the sprite's pivot is the object's origin.
    const glm::vec2 offset = (glm::vec2(0.5f) - d.sprite->pivot) * size;
    const glm::mat4 model =
        glm::scale(glm::translate(d.model, glm::vec3(offset, 0)), glm::vec3(size.x, size.y, 1));
    renderer_.DrawSprite(SpriteTexture(*d.sprite), model, ToVec(d.color),
                         SpriteUv(*d.sprite, d.flipX, d.flipY));
  }
  for (const engine::StripDraw& d : frame.strips) {
    if (!InMask(cam.cullingMask, d.layer)) continue;
    if (d.first > frame.stripPoints.size() || d.count > frame.stripPoints.size() - d.first) continue;
    ribbonScratch_.clear();
    for (std::uint32_t i = d.first; i < d.first + d.count; ++i) {
      const engine::StripPoint& p = frame.stripPoints[i];
      ribbonScratch_.push_back({p.position, p.width, ToVec(p.color)});
    }
    renderer_.DrawRibbon(ribbonScratch_, ToBlend(d.blend), TextureFor(d.texture));
  }
  for (const engine::ParticleDraw& d : frame.particles) {
    if (!InMask(cam.cullingMask, d.layer)) continue;
    if (d.first > frame.particlePoints.size() || d.count > frame.particlePoints.size() - d.first) continue;
    particleScratch_.clear();
    for (std::uint32_t i = d.first; i < d.first + d.count; ++i) {
      const engine::ParticlePoint& p = frame.particlePoints[i];
      particleScratch_.push_back({p.position, p.size, ToVec(p.color), glm::radians(p.rotation), p.uv, p.axis,
                                  static_cast<ParticleAlign>(p.align)});
    }
    const TextureId texture = d.texture ? TextureFor(d.texture) : renderer_.SoftCircleTexture();
    renderer_.DrawParticles(particleScratch_, ToBlend(d.blend), texture);
  }
  renderer_.EndPass();
}

void GlRenderBackend::DrawUi(const engine::RenderFrame& frame, int width, int height) {
  if (frame.ui.empty()) return;
  renderer_.BeginPass(kNone, width, height, nullptr, false);
  for (const engine::UiDraw& d : frame.ui) {
    const Rect rect = FromEngine(d.rect, height);
    if (d.clip.width > 0 && d.clip.height > 0) {
      const Rect clip = FromEngine(d.clip, height);
      renderer_.SetUiClip(&clip);
    } else {
      renderer_.SetUiClip(nullptr);
    }
    switch (d.kind) {
      case engine::UiDraw::Kind::Rect:
        renderer_.DrawUiImage(rect, kNone, ToVec(d.color));
        break;
      case engine::UiDraw::Kind::Image:
        if (d.sprite && d.sprite->hasSource() && d.sliced) {
          const glm::vec4& b = d.sprite->border;  // left, bottom, right, top
          const NineSlice slice{b.x, b.w, b.z, b.y, d.pixelsPerTexel};
          renderer_.DrawUiNineSlice(rect, SpriteTexture(*d.sprite), slice, ToVec(d.color),
                                    SpriteUv(*d.sprite, false, false));
        } else if (d.sprite && d.sprite->hasSource()) {
          renderer_.DrawUiImage(rect, SpriteTexture(*d.sprite), ToVec(d.color), SpriteUv(*d.sprite, false, false));
        } else {
          renderer_.DrawUiImage(rect, kNone, ToVec(d.color));
        }
        break;
      case engine::UiDraw::Kind::Text:
        renderer_.DrawText(d.text, rect, StyleFor(d), ToVec(d.color));
        if (d.bold) {
          // No bold face is looked for; the text is drawn again a little
          // to the right, which thickens every stroke (engine::BoldExtraWidth
          // counts it into a fitted label's width).
          const float shift = engine::BoldExtraWidth(engine::TextPixelSize(d.fontSize));
          renderer_.DrawText(d.text, {rect.x + shift, rect.y, rect.w, rect.h}, StyleFor(d), ToVec(d.color));
        }
        break;
    }
  }
  renderer_.EndPass();
}

Quality GlRenderBackend::SetQuality(Quality wanted) {
  const Quality q = renderer_.SetQuality(wanted, qualityNote_);
  if (!qualityNote_.empty()) engine::Debug::LogWarning(qualityNote_);
  // Low draws the scene at a fraction of the window's pixels: far models
  // there take their coarser meshes, whose triangles the picture still holds.
  engine::LodGroup::SetCoarse(q == Quality::Low);
  return q;
}

void GlRenderBackend::SetOverlay(std::string_view text) { overlay_.assign(text.data(), text.size()); }

void GlRenderBackend::DrawOverlay(int width, int height) {
  if (overlay_.empty()) return;
  renderer_.BeginPass(kNone, width, height, nullptr, false);
  TextStyle style;
  style.size = 15;
  const Rect box{6, 6, std::min(static_cast<float>(width) - 12, 8.2f * static_cast<float>(overlay_.size())), 24};
  renderer_.DrawUiImage(box, kNone, glm::vec4(0, 0, 0, 0.6f));
  renderer_.DrawText(overlay_, {box.x + 6, box.y + 3, box.w - 6, box.h - 3}, style, glm::vec4(1, 1, 0.8f, 1));
  renderer_.EndPass();
}

void GlRenderBackend::Draw(const engine::RenderFrame& frame, int width, int height) {
  ++frame_;
  renderer_.ResetStats();
  renderer_.BeginFrame(width, height);
  // Targets first, so that the screen shows what was drawn into them this frame.
  bool screenCamera = false;
  for (const engine::CameraDraw& cam : frame.cameras) {
    if (!cam.target) {
      screenCamera = true;
      continue;
    }
    // A camera whose target could not be made draws nothing (never the screen).
    const RenderTargetId target = TargetFor(cam.target);
    if (target != kNone) DrawCamera(frame, cam, target, cam.target->width(), cam.target->height());
  }
  if (!screenCamera) {
    const glm::vec4 black(0, 0, 0, 1);
    renderer_.BeginPass(kNone, width, height, &black, true);
    renderer_.EndPass();
  }
  for (const engine::CameraDraw& cam : frame.cameras) {
    if (!cam.target) DrawCamera(frame, cam, kNone, width, height);
  }
  renderer_.ResolveScene();
  DrawUi(frame, width, height);
  stats_ = renderer_.Stats();
  DrawOverlay(width, height);
  if (frame_ % 60 == 0) Evict();
}

void GlRenderBackend::Render(const engine::RenderFrame& frame) {
  const int width = window_ ? window_->DrawableWidth() : std::max(frame.screenWidth, 1);
  const int height = window_ ? window_->DrawableHeight() : std::max(frame.screenHeight, 1);
  Draw(frame, width, height);
  if (!shotPath_.empty()) {
    shotError_.clear();
    shotTaken_ = renderer_.SaveScreenshot(shotPath_, shotError_);
    shotPath_.clear();
  }
  if (window_) window_->SwapBuffers();
}

void GlRenderBackend::RequestScreenshot(std::string path) {
  shotPath_ = std::move(path);
  shotTaken_ = false;
}

}  // namespace platform
