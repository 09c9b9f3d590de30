#include "engine/renderers.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/time.h"

namespace engine {

Material Material::ForShader(std::string shader, const Color& color) {
  Material m;
  m.color = color;
  // The order matters: "Particles/Alpha Blended Premultiply" also contains "Alpha" and would be
  // taken for plain alpha blending. A name with none of these words stays opaque.
  if (shader.find("Premultiply") != std::string::npos) {
    m.blend = BlendMode::Premultiplied;
  } else if (shader.find("Additive") != std::string::npos) {
    m.blend = BlendMode::Additive;
  } else if (shader.find("Alpha") != std::string::npos || shader.find("Transparent") != std::string::npos ||
             shader.find("Sprite") != std::string::npos) {
    m.blend = BlendMode::Alpha;
  }
  m.shader = std::move(shader);
  return m;
}

void MeshRenderer::Collect(RenderFrame& frame) const {
  if (!mesh || mesh->indices.empty() || lodHidden) return;
  MeshDraw d;
  d.mesh = lodMesh ? lodMesh : mesh.get();
  d.model = transform().localToWorldMatrix();
  d.color = material.color;
  d.blend = material.blend;
  d.layer = gameObject().layer();
  d.castShadows = castShadows;
  frame.meshes.push_back(d);
}

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
  // An index outside the list is ignored; the list grows only through SetPositionCount or
  // SetPositions.
  if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

void LineRenderer::Collect(RenderFrame& frame) const {
  if (positions.size() < 2) return;
  StripDraw strip;
  // An index rather than a pointer, because the shared array may move as it grows.
  strip.first = static_cast<uint32_t>(frame.stripPoints.size());
  // A loop repeats its first point at the end: 4 points give n = 5, and i = 4 wraps to point 0
  // with t = 1.
  const size_t n = positions.size() + (loop ? 1 : 0);
  const glm::mat4* m = useWorldSpace ? nullptr : &transform().localToWorldMatrix();
  for (size_t i = 0; i < n; ++i) {
    const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0;
    const glm::vec3& p = positions[i % positions.size()];
    StripPoint sp;
    sp.position = m ? glm::vec3(*m * glm::vec4(p, 1)) : p;
    sp.width = startWidth + (endWidth - startWidth) * t;
    sp.color = Color::Lerp(startColor, endColor, t) * material.color;
    frame.stripPoints.push_back(sp);
  }
  strip.count = static_cast<uint32_t>(n);
  strip.blend = material.blend;
  strip.texture = material.texture.get();
  strip.layer = gameObject().layer();
  frame.strips.push_back(strip);
}

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::OnEnable() {
  if (points_.capacity() < 32) points_.reserve(32);
}

void TrailRenderer::LateUpdate() {
  now_ = Time::timeAsDouble();
  // Points older than the trail's time go, oldest first.
  size_t expired = 0;
  while (expired < points_.size() && now_ - points_[expired].born > time) ++expired;
  // Points are stored in order of birth, so the expired ones form a run at the front.
  if (expired > 0) points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(expired));
  if (!emitting) return;
  const glm::vec3 p = transform().position();
  // Measured from the last point laid, not from the last frame, so slow movement adds up until it
  // reaches the threshold.
  if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance) {
    points_.push_back({p, now_});
  }
}

void TrailRenderer::Collect(RenderFrame& frame) const {
  const glm::vec3 head = transform().position();
  // One extra for the head, which is never stored; with no stored points there is no ribbon.
  const size_t n = points_.size() + 1;
  if (n < 2) return;
  StripDraw strip;
  strip.first = static_cast<uint32_t>(frame.stripPoints.size());
  // Oldest point first; the head is the newest and widest.
  for (size_t i = 0; i < n; ++i) {
    const bool isHead = i == points_.size();
    const double age = isHead ? 0.0 : now_ - points_[i].born;
    // The age as a share of the lifetime: 0.2 s of 0.5 s gives t = 0.4, and a width going from 0.1
    // to 0 is then 0.06. Clamping guards against time being shortened after the last LateUpdate.
    const float t = time > 0 ? std::clamp(static_cast<float>(age / time), 0.0f, 1.0f) : 1.0f;
    StripPoint sp;
    sp.position = isHead ? head : points_[i].position;
    sp.width = startWidth + (endWidth - startWidth) * t;
    sp.color = Color::Lerp(startColor, endColor, t) * material.color;
    frame.stripPoints.push_back(sp);
  }
  strip.count = static_cast<uint32_t>(n);
  strip.blend = material.blend;
  strip.texture = material.texture.get();
  strip.layer = gameObject().layer();
  frame.strips.push_back(strip);
}

void SpriteRenderer::Collect(RenderFrame& frame) const {
  if (!sprite) return;
  SpriteDraw d;
  d.sprite = sprite.get();
  d.model = transform().localToWorldMatrix();
  d.color = material.color;
  d.flipX = flipX;
  d.flipY = flipY;
  d.blobShadow = blobShadow;
  d.layer = gameObject().layer();
  frame.sprites.push_back(d);
}

// Position and direction are filled in for every type of light; the direction is the object's
// forward axis.
void Light::Collect(RenderFrame& frame) const {
  LightDraw d;
  d.type = type;
  d.position = transform().position();
  d.direction = transform().forward();
  d.color = color;
  d.intensity = intensity;
  d.range = range;
  d.spotAngle = spotAngle;
  d.shadows = shadows;
  d.layer = gameObject().layer();
  frame.lights.push_back(d);
}

}  // namespace engine
