#pragma once
// Render components: data the backend draws, nothing drawn here.
//
// Every renderer is shown while it is enabled on an active object; Show and
// Hide of a model switch renderers on and off. The colour of a renderer
// multiplies what it draws (vertex colours, sprite pixels). Shader names are
// hints for the backend ("Particles/Alpha Blended Premultiply" draws
// premultiplied alpha); the blend mode is what it must honour.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/mesh.h"
#include "engine/render_frame.h"

namespace engine {

struct Material {
  std::string shader = "Standard";
  Color color = Color::White();
  BlendMode blend = BlendMode::Opaque;
  std::shared_ptr<const Texture> texture;

  // A material whose shader name implies its blend mode.
  static Material ForShader(std::string shader, const Color& color = Color::White());
};

class Renderer : public Component {
 public:
  Renderer() { JoinList(ComponentList::Renderers); }
  Material material;
  bool castShadows = true;

  const Color& color() const { return material.color; }
  void SetColor(const Color& c) { material.color = c; }
  // Adds what this renderer shows this frame.
  virtual void Collect(RenderFrame& frame) const = 0;
};

class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {
 public:
  std::shared_ptr<const Mesh> mesh;
  // Set by the model's LodGroup while it is far: hidden (its merged mesh
  // stands in for this part), or drawn with a simpler mesh of its own.
  bool lodHidden = false;
  const Mesh* lodMesh = nullptr;
  void Collect(RenderFrame& frame) const override;
};

// A ribbon through a list of points, facing the camera.
class LineRenderer : public ComponentOf<LineRenderer, Renderer> {
 public:
  LineRenderer() { material.blend = BlendMode::Alpha; }
  std::vector<glm::vec3> positions;
  bool useWorldSpace = true;  // else the points are local to the object
  bool loop = false;
  float startWidth = 1, endWidth = 1;
  Color startColor = Color::White(), endColor = Color::White();

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  void SetPosition(int index, const glm::vec3& p);
  void SetPositions(const std::vector<glm::vec3>& points) { positions = points; }
  void Collect(RenderFrame& frame) const override;
};

// A ribbon behind a moving object: a point is laid whenever the object has
// moved minVertexDistance from the last one, and points older than time
// seconds fade out and go. The object's current position is always the head.
class TrailRenderer : public ComponentOf<TrailRenderer, Renderer> {
 public:
  TrailRenderer() { material.blend = BlendMode::Alpha; }
  float time = 0.5f;
  float minVertexDistance = 0.1f;
  float startWidth = 0.1f, endWidth = 0.0f;
  Color startColor = Color::White(), endColor = Color::White().WithAlpha(0);
  bool emitting = true;

  // Forgets every point (a reused tracer starts afresh where it is now).
  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  glm::vec3 GetPosition(int index) const { return points_[static_cast<size_t>(index)].position; }
  void Collect(RenderFrame& frame) const override;

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Point {
    glm::vec3 position;
    double born;
  };
  std::vector<Point> points_;
  double now_ = 0;
};

class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderer> {
 public:
  SpriteRenderer() { material.blend = BlendMode::Alpha; }
  std::shared_ptr<const Sprite> sprite;
  bool flipX = false, flipY = false;
  // A soft dark disc standing in for the model's shadow; a backend that
  // draws real shadows leaves it out.
  bool blobShadow = false;
  void Collect(RenderFrame& frame) const override;
};

// Lights are data for the backend, like renderers (not shown or hidden with
// them). A light lights what the cameras whose culling mask holds its
// object's layer draw; range is where a point light's reach ends.
class Light : public ComponentOf<Light> {
 public:
  Light() { JoinList(ComponentList::Lights); }
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  bool shadows = false;
  void Collect(RenderFrame& frame) const;
};

}  // namespace engine
