#pragma once
// Small builders for the scenes' widget trees. Every screen is laid out on a
// 1280 by 720 reference canvas that scales with the window; positions are
// canvas units from an anchor point of the parent, y up.

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "content/style.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/render_frame.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Object;
class Text;
}  // namespace engine

namespace content {

inline constexpr glm::vec2 kReferenceResolution{1280, 720};


// Anchor points of a parent rectangle.
inline constexpr glm::vec2 kCenter{0.5f, 0.5f};
inline constexpr glm::vec2 kTop{0.5f, 1.0f};
inline constexpr glm::vec2 kBottom{0.5f, 0.0f};
inline constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
inline constexpr glm::vec2 kTopRight{1.0f, 1.0f};
inline constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr glm::vec2 kBottomRight{1.0f, 0.0f};

// Keeps a canvas at least the reference size in canvas units on every window
// shape: it scales by the width on windows narrower than the reference's
// shape (a phone held upright, 4:3) and by the height on wider ones, so a
// layout made for 1280 by 720 is never cut off; the extra room goes to the
// sides or to the middle.
class CanvasFit : public engine::ComponentOf<CanvasFit> {
 public:
  // When set, the reference size on upright windows (taller than wide), for
  // a screen that lays itself out for them at a larger scale.
  glm::vec2 portraitReference{0};

 protected:
  void Awake() override { Fit(); }
  void Update() override { Fit(); }

 private:
  void Fit();
  glm::vec2 landscapeReference_{0};
};

// Which input the player used last: fingers, or a mouse and keys. The
// engine sees both alike (a finger also drives the mouse), so a screen
// that names controls (the battle's key hints) asks here. One object kept
// across scenes, made by the first canvas; a host that has only a touch
// screen says so with its first tap, before any battle.
class InputKind : public engine::ComponentOf<InputKind> {
 public:
  // True after a touch, until a key, a mouse button or a mouse move made
  // without a finger down.
  static bool LastWasTouch();
  // Makes the watching object unless there is one.
  static void Watch();

 protected:
  void Start() override;
  void Update() override;

 private:
  bool touch_ = false;
  bool fingerLastFrame_ = false;
  glm::vec2 lastMouse_{0};
  bool mouseKnown_ = false;
};

// The scene camera, tagged "MainCamera".
engine::GameObject* MakeCamera(const engine::Color& background);
// A screen-filling canvas (with CanvasFit; it starts InputKind's watch)
// and a plain background image
// named "Background"; a background of alpha 0 leaves the image out, so that
// the scene behind shows.
engine::GameObject* MakeCanvas(const std::string& name, const engine::Color& background);
// An empty widget placed at anchor with the given size and offset.
engine::GameObject* MakeRect(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                             const glm::vec2& size, const glm::vec2& offset = glm::vec2(0));
engine::Image* MakeImage(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset, const engine::Color& color);
// A label that keeps to its rectangle (engine::Text::fit): shrinks to 60 %
// of its size, then ends in an ellipsis, on as many lines as the rectangle
// holds (one without wrap).
engine::Text* MakeText(engine::GameObject& parent, const std::string& name, const std::string& text,
                       const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                       float fontSize, engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A label with a dark copy of itself drawn under it, a little down and to
// the right (the sibling "<name>Shade", made first so that it is drawn
// first). The copy follows the label's text, size and visibility, so the
// code that sets the label never knows of it. For words that stand on the
// scene itself with no panel behind them (the countdown, the result), which
// must read over snow and sand as over grass.
engine::Text* MakeShadedText(engine::GameObject& parent, const std::string& name, const std::string& text,
                             const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                             float fontSize, engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// How far MakeShadedText's copy stands off its label, right and down.
float ShadeOffset(float fontSize);
// Places a shaded label and its copy, as PlaceWidget places one widget.
void PlaceShaded(engine::GameObject& root, const std::string& path, const glm::vec2& anchor, const glm::vec2& size,
                 const glm::vec2& offset, float fontSize);

// The component behind MakeShadedText's copy.
class TextShade : public engine::ComponentOf<TextShade> {
 public:
  engine::WeakRef<engine::Text> source;

 protected:
  void LateUpdate() override;
};

// A button with a label child "Text"; onClick runs while owner lives.
engine::Button* MakeButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                           const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                           const engine::Object* owner, std::function<void()> onClick);

// A panel: an image of color with the style's edge and a shade along its
// foot, so that it stands off the scene behind.
engine::Image* MakePanel(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset, const engine::Color& color = style::kPanel);
// Adds the style's frame to a widget of the given size: four edge strips of
// edge colour, a light line under the top edge and a shade along the foot
// (children "Edge*", "Light", "Shade"; none takes clicks).
void AddFrame(engine::GameObject& widget, const glm::vec2& size, const engine::Color& edge,
              const engine::Color& light, const engine::Color& shade);

enum class Icon { Campaign, Custom, Catalogue, Settings };
// A main button: the icon at the left of the label. The label stays the
// child "Text".
engine::Button* MakeIconButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                               Icon icon, const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                               const engine::Object* owner, std::function<void()> onClick);

}  // namespace content

namespace content {

// Places the part at path under root, when it exists, as MakeRect would.
void PlaceWidget(engine::GameObject& root, const std::string& path, const glm::vec2& anchor, const glm::vec2& size,
                 const glm::vec2& offset);

}  // namespace content
