#pragma once
// User-interface widgets: canvases, anchored rectangles, text, images,
// buttons, dropdowns, input fields and a popup opener.
//
// A Canvas is the root of a widget tree and fills the screen. With
// ScaleWithScreenSize its units are those of a reference resolution:
// scale = (w / refW)^(1 - m) * (h / refH)^m for match m, so layouts designed
// for the reference keep their proportions on any screen. Each widget's
// RectTransform places it in its parent's rectangle by anchors (fractions of
// the parent), a pivot, an offset and a size delta, all in canvas units with y
// up. Objects without a RectTransform take their parent's rectangle.
//
// Drawing and hit testing walk each canvas depth-first in sibling order, so
// later siblings are on top; canvases are ordered by sortingOrder, then
// creation. Graphics with raycastTarget take pointer hits (and so block what
// lies beneath and count as "pointer over UI"). A press and a release on the
// same selectable widget make a click; a widget that is not interactable
// takes hits (it still blocks) but does not react.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/render_frame.h"
#include "engine/text_fit.h"

namespace engine {

class Canvas;
class Scene;

class RectTransform : public ComponentOf<RectTransform> {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0};
  glm::vec2 sizeDelta{100, 100};

  // Fills the parent (anchors 0..1, no offset, no size delta).
  void Stretch();
  // Anchored at one point of the parent (0..1 each way), sized and offset
  // in canvas units; the pivot is the anchor point.
  void Place(const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset = glm::vec2(0));

  // This widget's rectangle given its parent's (canvas units).
  Rect RectIn(const Rect& parent) const;
  // Rectangle in canvas units and in screen pixels (through its canvas).
  Rect GetCanvasRect() const;
  Rect GetScreenRect() const;
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public ComponentOf<Canvas> {
 public:
  Canvas() { JoinList(ComponentList::Canvases); }
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  glm::vec2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0;  // 0 width, 1 height
  float constantScale = 1;       // ConstantPixelSize
  int sortingOrder = 0;

  float scaleFactor() const;
  // The canvas rectangle in its own units (origin 0, 0).
  Rect canvasRect() const;
  // The canvas that holds an object, or null.
  static Canvas* Of(const GameObject& object);
  // The first active root canvas of the active scene and the kept objects.
  static Canvas* FindMain();
  // The first active root canvas that belongs to scene; null when it has none.
  static Canvas* FindMain(const Scene& scene);
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Set by a selectable that uses this graphic; multiplies color.
  Color tint = Color::White();

  Color drawColor() const { return color * tint; }
  // Adds this graphic's draw items for its screen rectangle.
  virtual void CollectUi(RenderFrame& frame, const Rect& screenRect, float scale, const Rect& clip) const = 0;
};

enum class ImageType { Simple, Sliced };

class Image : public ComponentOf<Image, Graphic> {
 public:
  std::shared_ptr<const Sprite> sprite;  // null: a plain rectangle of color
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  void CollectUi(RenderFrame& frame, const Rect& screenRect, float scale, const Rect& clip) const override;
};

// A label. With fit set it keeps to its rectangle (FitText): drawn at
// fontSize when the text fits, smaller down to minFontSize (and never below
// kMinReadablePixels on screen) when it does not, and cut with an ellipsis
// below that, in at most maxLines lines (0: as many
// as the rectangle holds; without wrap only the text's own line breaks
// count). Without fit the text is drawn at fontSize whatever its length.
class Text : public ComponentOf<Text, Graphic> {
 public:
  Text() { raycastTarget = false; }
  std::string text;  // UTF-8
  float fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool wrap = true;
  bool fit = false;
  float minFontSize = 0;  // canvas units; 0: kDefaultMinFontShare of fontSize
  int maxLines = 0;

  static constexpr float kDefaultMinFontShare = 0.6f;
  // The floor in screen pixels whatever the canvas scale.
  static constexpr float kMinReadablePixels = 8.0f;

  void CollectUi(RenderFrame& frame, const Rect& screenRect, float scale, const Rect& clip) const override;
  // How the text lays out in a rectangle of screen pixels at a canvas scale,
  // with the current text metrics: what a draw shows (fitted when fit is
  // set; the plain wrapped lines at fontSize otherwise, whose fits then says
  // whether they stay inside). Kept until text, size or rectangle change.
  const TextFitResult& Layout(const Rect& screenRect, float scale) const;
  // The layout of the last draw; null before the first.
  const TextFitResult* lastLayout() const { return cached_ ? &layout_ : nullptr; }
  // The rectangle (screen pixels) of the last draw.
  const Rect& lastRect() const { return cachedRect_; }

 private:
  // The inputs of layout_, compared on every draw so that a settled label
  // is laid out once.
  mutable bool cached_ = false;
  mutable std::string cachedText_;
  mutable Rect cachedRect_;
  mutable float cachedScale_ = 0;
  mutable float cachedSize_ = 0, cachedMin_ = 0;
  mutable int cachedLines_ = 0;
  mutable bool cachedWrap_ = false, cachedBold_ = false, cachedFit_ = false;
  mutable const TextMetrics* cachedMetrics_ = nullptr;
  mutable float layoutWidth_ = 0, layoutHeight_ = 0;
  mutable TextFitResult layout_;
};

// Base of widgets that react to the pointer.
class Selectable : public Component {
 public:
  Selectable() = default;
  Selectable(const Selectable& other);

  bool interactable = true;
  // The graphic tinted by state; this object's own graphic when unset.
  PartRef targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool pressed() const { return pressed_; }
  virtual void OnPointerDown();
  virtual void OnPointerUp();
  virtual void OnPointerClick() {}
  // Focus for keyboard entry (input fields).
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

 protected:
  void LateUpdate() override;
  void OnDisable() override;
  Graphic* graphic() const;

 private:
  bool pressed_ = false;
};

class Button : public ComponentOf<Button, Selectable> {
 public:
  Event<> onClick;
  // Clicks as if pressed and released (tests and keyboard use).
  void Press();
  void OnPointerClick() override;

 protected:
  void OnCloned(const CloneMap& map) override { onClick.RemapTargets(map); }
};

struct DropdownOption {
  std::string text;
  std::shared_ptr<const Sprite> image;
};

// A caption showing the chosen option; a click opens a list of the options
// over everything (a full-screen blocker behind it closes it on a click
// outside), and choosing one sets value and raises onValueChanged.
class Dropdown : public ComponentOf<Dropdown, Selectable> {
 public:
  std::vector<DropdownOption> options;
  PartRef captionText{"Label"};
  PartRef captionImage;
  float itemHeight = 30;  // canvas units
  Event<int> onValueChanged;

  int value() const { return value_; }
  // Clamped to the options; raises onValueChanged when it changes.
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();
  void Show();
  void Hide();
  bool expanded() const;
  void OnPointerClick() override;

 protected:
  void Start() override;
  void OnDisable() override;
  void OnCloned(const CloneMap& map) override { onValueChanged.RemapTargets(map); }

 private:
  int value_ = 0;
  WeakRef<GameObject> list_;
  WeakRef<GameObject> blocker_;
};

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

// A one-line text entry: a click focuses it, typed text is appended (filtered
// by contentType and limited to characterLimit code points when that is > 0),
// Backspace removes the last code point, Return or a click elsewhere ends the
// edit (onEndEdit). With selectAllOnFocus the text held when the field is
// focused counts as selected, as a desktop field selects it: the first typed
// text replaces it and a Backspace clears it.
class InputField : public ComponentOf<InputField, Selectable> {
 public:
  InputContentType contentType = InputContentType::Standard;
  int characterLimit = 0;
  bool selectAllOnFocus = false;
  PartRef textComponent{"Text"};
  PartRef placeholder{"Placeholder"};
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  bool isFocused() const { return focused_; }
  // Appends typed text as the keyboard would.
  void Type(std::string_view utf8);
  void Backspace();

  void OnPointerClick() override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  void Start() override;
  void Update() override;
  void OnCloned(const CloneMap& map) override {
    onValueChanged.RemapTargets(map);
    onEndEdit.RemapTargets(map);
  }

 private:
  void Refresh();
  std::string text_;
  bool focused_ = false;
  bool selected_ = false;
};

// Opens a popup from a template as a child of the main canvas of the
// opener's own scene, behind a full-screen darkened background that blocks
// what is beneath, after delay seconds. A canvas kept across scene loads (an
// overlay of the host) is never chosen while the opener's scene has one of
// its own, so the popup goes with its scene and nothing else takes it along.
// Subclasses extend OpenPopup (to show an ad first) and call the base.
class PopupOpener : public ComponentOf<PopupOpener> {
 public:
  std::string popupTemplate;  // resource path of the popup
  const GameObject* popupObject = nullptr;  // or a template given directly
  float delay = 0;
  Color backgroundColor{0, 0, 0, 0.6f};

  virtual void OpenPopup();
  void ClosePopup();
  GameObject* popup() const { return popup_.Get(); }
  GameObject* background() const { return background_.Get(); }

 protected:
  void CreatePopup();

 private:
  WeakRef<GameObject> popup_;
  WeakRef<GameObject> background_;
};

// Carried by every opened popup: closes it with its background.
class Popup : public ComponentOf<Popup> {
 public:
  void Close();

 private:
  friend class PopupOpener;
  WeakRef<GameObject> background_;
};

class EventSystem {
 public:
  // Whether the pointer (the mouse, or the touch of that finger) is over a
  // raycast-target graphic of an active canvas.
  static bool IsPointerOverGameObject();
  static bool IsPointerOverGameObject(int fingerId);
  // The topmost raycast-target graphic's object at a screen point, or null.
  static GameObject* Raycast(const glm::vec2& screenPoint);
  // Every hit, topmost first.
  static void RaycastAll(const glm::vec2& screenPoint, std::vector<GameObject*>& out);
  static GameObject* currentSelectedGameObject();
  static void SetSelectedGameObject(GameObject* object);
};

// UTF-8 helpers shared by text widgets.
size_t Utf8Length(std::string_view text);
void Utf8PopBack(std::string& text);

}  // namespace engine
