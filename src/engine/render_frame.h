#pragma once
// What a rendering backend draws for one frame, flattened by the engine.
//
// The engine walks the active scene once per frame and fills this structure;
// the backend only draws it. Vectors keep their capacity from frame to frame
// (no allocation in steady state). Pointers into meshes, sprites and text are
// valid until the next frame is built. Items carry their object's layer; a
// camera draws the items whose layer bit is in its cullingMask, lit by the
// lights whose layer bit is in it too. Meshes are
// listed in scene order; backends that instance sort or bucket by mesh.
//
// Coordinates: world items are in world space; UI items are in screen pixels
// (origin lower-left, y up), already scaled by their canvas, in draw order
// (later items on top).

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/math.h"

namespace engine {

class Mesh;
class RenderTexture;
struct Sprite;
struct Texture;

enum class BlendMode { Opaque, Alpha, Additive, Premultiplied };

// Cameras are listed with those that draw into a target texture first, then
// the screen cameras, each group in ascending depth (stable otherwise).
struct CameraDraw {
  glm::mat4 view{1};        // world to camera (camera looks along +z)
  glm::mat4 projection{1};  // camera to OpenGL clip space
  glm::vec3 position{0};
  const RenderTexture* target = nullptr;  // null: the screen
  Rect pixelRect;           // viewport in pixels of the screen or the target
  Color background = Color::Black();
  bool clearColor = true;   // false: only depth is cleared
  uint32_t cullingMask = 0xffffffffu;  // screen cameras never hold kOffscreenLayer
  float depth = 0;
  bool orthographic = false;
};

struct MeshDraw {
  const Mesh* mesh = nullptr;
  glm::mat4 model{1};
  Color color = Color::White();  // multiplies the vertex colours
  BlendMode blend = BlendMode::Opaque;
  int layer = 0;
  bool castShadows = true;
};

// A camera-facing ribbon through points (line and trail renderers).
struct StripPoint {
  glm::vec3 position{0};
  float width = 0.1f;
  Color color = Color::White();
};

struct StripDraw {
  uint32_t first = 0;  // into RenderFrame::stripPoints
  uint32_t count = 0;
  BlendMode blend = BlendMode::Alpha;
  const Texture* texture = nullptr;
  int layer = 0;
};

struct SpriteDraw {
  const Sprite* sprite = nullptr;
  glm::mat4 model{1};  // the quad spans the sprite's world size in local x and y
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  bool blobShadow = false;  // a stand-in shadow (SpriteRenderer::blobShadow)
  int layer = 0;
};

// A particle's quad. Billboard: size square, facing the camera, turned by
// rotation. Stretched: size wide, facing the camera as far as it can while
// its length runs along axis (length |axis| + size, centred on position).
// Horizontal: a size square lying flat (normal +y), turned by rotation.
enum class ParticleAlign : uint8_t { Billboard, Stretched, Horizontal };

struct ParticlePoint {
  glm::vec3 position{0};
  float size = 1;
  Color color = Color::White();
  float rotation = 0;  // degrees about the view axis (or +y lying flat)
  glm::vec4 uv{0, 0, 1, 1};  // u0, v0 (top), u1, v1 of the texture
  glm::vec3 axis{0};
  ParticleAlign align = ParticleAlign::Billboard;
};

struct ParticleDraw {
  uint32_t first = 0;  // into RenderFrame::particlePoints
  uint32_t count = 0;
  BlendMode blend = BlendMode::Alpha;
  const Texture* texture = nullptr;  // null: a soft round dot
  int layer = 0;
};

enum class LightType { Directional, Point, Spot };

struct LightDraw {
  LightType type = LightType::Directional;
  glm::vec3 position{0};
  glm::vec3 direction{0, -1, 0};
  Color color = Color::White();
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  bool shadows = false;
  int layer = 0;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

struct UiDraw {
  enum class Kind { Rect, Image, Text };
  Kind kind = Kind::Rect;
  Rect rect;                       // screen pixels
  Color color = Color::White();
  const Sprite* sprite = nullptr;  // Image (null: plain colour)
  bool sliced = false;             // Image: nine-slice by the sprite's border
  float pixelsPerTexel = 1;        // Image, sliced: screen pixels per border texel
  std::string_view text;           // Text, UTF-8
  float fontSize = 14;             // pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool wrap = true;
  Rect clip;                       // drawing is limited to it (its canvas by default)
};

struct RenderFrame {
  int screenWidth = 0;
  int screenHeight = 0;
  Color ambient{0.4f, 0.4f, 0.45f, 1};
  // The first ground plane of the scene, if any (particles fade toward it).
  bool hasGround = false;
  float groundHeight = 0;
  std::vector<CameraDraw> cameras;
  std::vector<MeshDraw> meshes;
  std::vector<StripPoint> stripPoints;
  std::vector<StripDraw> strips;
  std::vector<SpriteDraw> sprites;
  std::vector<ParticlePoint> particlePoints;
  std::vector<ParticleDraw> particles;
  std::vector<LightDraw> lights;
  std::vector<UiDraw> ui;

  void Clear();
};

}  // namespace engine
