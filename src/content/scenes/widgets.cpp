#include "content/scenes/widgets.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/application.h"
#include "engine/ui.h"

namespace content {

namespace {

// A strip of the frame along one side of its parent, stretched with it
// (anchorMin to anchorMax, sizeDelta grows or shrinks it), so that a widget
// a screen lays out again later keeps its frame. No clicks.
void Strip(engine::GameObject& parent, const std::string& name, const glm::vec2& anchorMin, const glm::vec2& anchorMax,
           const glm::vec2& pivot, const glm::vec2& sizeDelta, const glm::vec2& offset, const engine::Color& color) {
  engine::GameObject* object = engine::GameObject::Create(name, &parent.transform());
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->pivot = pivot;
  rect->sizeDelta = sizeDelta;
  rect->anchoredPosition = offset;
  engine::Image* image = object->AddComponent<engine::Image>();
  image->color = color;
  image->raycastTarget = false;
}

// The icons, drawn once as 48 by 48 white-on-clear masks tinted by the
// image's colour. Shapes in the unit square, y up.
std::shared_ptr<const engine::Sprite> IconSprite(Icon icon) {
  static std::shared_ptr<const engine::Sprite> cache[4];
  auto& sprite = cache[static_cast<int>(icon)];
  if (sprite) return sprite;
  constexpr int kSize = 48;
  auto texture = std::make_shared<engine::Texture>();
  texture->name = "Icon" + std::to_string(static_cast<int>(icon));
  texture->width = texture->height = kSize;
  texture->rgba.assign(kSize * kSize * 4, 0);
  auto inside = [icon](float x, float y) {
    auto box = [&](float x0, float y0, float x1, float y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    switch (icon) {
      case Icon::Campaign: {
        // A flag on its pole.
        const bool pole = box(0.18f, 0.08f, 0.26f, 0.92f);
        const float wave = 0.04f * std::sin(x * 12.0f);
        const bool cloth = box(0.26f, 0.5f + wave, 0.86f, 0.9f + wave);
        return pole || cloth;
      }
      case Icon::Custom: {
        // Two crossed bayonets.
        const float a = std::fabs((x - y)) / 1.4142f, b = std::fabs((x + y - 1)) / 1.4142f;
        const bool blades = (a < 0.06f || b < 0.06f) && box(0.1f, 0.1f, 0.9f, 0.9f);
        const bool guards = (std::fabs(x + y - 0.62f) < 0.05f && std::fabs(x - y) < 0.22f) ||
                            (std::fabs(x - y + 0.38f) < 0.05f && std::fabs(x + y - 1) < 0.22f);
        return blades || guards;
      }
      case Icon::Catalogue: {
        // A tank from the side: tracks, hull, turret and gun.
        const bool tracks = box(0.08f, 0.18f, 0.82f, 0.34f) ||
                            (y > 0.18f && y < 0.34f && std::hypot(x - 0.08f, y - 0.26f) < 0.08f);
        const bool hull = box(0.12f, 0.34f, 0.8f, 0.5f);
        const bool turret = box(0.3f, 0.5f, 0.6f, 0.66f);
        const bool gun = box(0.6f, 0.56f, 0.95f, 0.61f);
        return tracks || hull || turret || gun;
      }
      case Icon::Settings: {
        // A gear: a toothed ring round a hole.
        const float dx = x - 0.5f, dy = y - 0.5f, r = std::hypot(dx, dy);
        const float teeth = std::cos(std::atan2(dy, dx) * 8.0f) > 0.2f ? 0.42f : 0.34f;
        return r < teeth && r > 0.14f;
      }
    }
    return false;
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Four samples a pixel, for a soft edge.
      int hits = 0;
      for (int s = 0; s < 4; ++s) {
        const float u = (static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s & 1)) / kSize;
        const float v = (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s >> 1)) / kSize;
        hits += inside(u, v) ? 1 : 0;
      }
      // Rows run from the top of the image down.
      uint8_t* px = &texture->rgba[static_cast<size_t>(((kSize - 1 - y) * kSize + x) * 4)];
      px[0] = px[1] = px[2] = 255;
      px[3] = static_cast<uint8_t>(hits * 255 / 4);
    }
  }
  sprite = engine::Sprite::FromTexture(texture, texture->name);
  return sprite;
}

}  // namespace

// Runs every frame and derives everything from the current window size, so it keeps no state
// except the remembered landscape reference.
void CanvasFit::Fit() {
  auto* canvas = GetComponent<engine::Canvas>();
  // A window height of 0 would make the aspect division below meaningless, so the canvas keeps its
  // last values until there is a height again.
  if (canvas == nullptr || engine::Screen::height() <= 0) return;
  // Stored once, before the portrait size can overwrite the canvas's own value; without it,
  // turning the window back to landscape would have nothing to restore. A width of 0 means not
  // stored yet.
  if (landscapeReference_.x <= 0) landscapeReference_ = canvas->referenceResolution;
  const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
  if (portraitReference.x > 0) canvas->referenceResolution = aspect < 1 ? portraitReference : landscapeReference_;
  const float reference = canvas->referenceResolution.x / canvas->referenceResolution.y;
  // Against 1280 by 720 (1.78), a 1024 by 768 window (1.33) gives 0 and scales by width: 0.8,
  // leaving 960 canvas units of height. A 2560 by 1080 window (2.37) gives 1 and scales by height.
  canvas->matchWidthOrHeight = aspect < reference ? 0.0f : 1.0f;
}

engine::GameObject* MakeCamera(const engine::Color& background) {
  engine::GameObject* object = engine::GameObject::Create("Main Camera");
  object->SetTag("MainCamera");
  object->AddComponent<engine::Camera>()->backgroundColor = background;
  return object;
}

engine::GameObject* MakeCanvas(const std::string& name, const engine::Color& background) {
  engine::GameObject* root = engine::GameObject::Create(name);
  engine::Canvas* canvas = root->AddComponent<engine::Canvas>();
  canvas->referenceResolution = kReferenceResolution;
  canvas->matchWidthOrHeight = 0.5f;
  root->AddComponent<engine::RectTransform>()->Stretch();
  root->AddComponent<CanvasFit>();
  InputKind::Watch();
  if (background.a <= 0) return root;
  engine::GameObject* back = engine::GameObject::Create("Background", &root->transform());
  back->AddComponent<engine::RectTransform>()->Stretch();
  engine::Image* image = back->AddComponent<engine::Image>();
  image->color = background;
  image->raycastTarget = false;
  return root;
}

bool InputKind::LastWasTouch() {
  const InputKind* watch = engine::GameObject::FindObjectOfType<InputKind>();
  return watch != nullptr && watch->touch_;
}

void InputKind::Watch() {
  if (engine::GameObject::FindObjectOfType<InputKind>(true) != nullptr) return;
  engine::GameObject::Create("InputKind")->AddComponent<InputKind>();
}

void InputKind::Start() {
  // Kept from here rather than where it is made: an object moved out of
  // the scene being built before its first frame is never started.
  engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void InputKind::Update() {
  using engine::Input;
  const bool finger = Input::touchCount() > 0;
  const glm::vec2 mouse = Input::mousePosition();
  if (finger) {
    touch_ = true;
  } else if (!fingerLastFrame_) {
    // A finger moves the pointer too, but only while it is down (and in the
    // frame it lifts): a move or a press without one is the mouse's.
    bool pointer = (mouseKnown_ && mouse != lastMouse_) || Input::GetMouseButtonDown(0) ||
                   Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2) || Input::mouseScrollDelta() != glm::vec2(0);
    for (int k = 1; !pointer && k < static_cast<int>(engine::Key::Count); ++k) {
      pointer = Input::GetKeyDown(static_cast<engine::Key>(k));
    }
    if (pointer) touch_ = false;
  }
  fingerLastFrame_ = finger;
  lastMouse_ = mouse;
  mouseKnown_ = true;
}

engine::GameObject* MakeRect(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                             const glm::vec2& size, const glm::vec2& offset) {
  engine::GameObject* object = engine::GameObject::Create(name, &parent.transform());
  object->AddComponent<engine::RectTransform>()->Place(anchor, size, offset);
  return object;
}

engine::Image* MakeImage(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset, const engine::Color& color) {
  engine::Image* image = MakeRect(parent, name, anchor, size, offset)->AddComponent<engine::Image>();
  image->color = color;
  return image;
}

engine::Text* MakeText(engine::GameObject& parent, const std::string& name, const std::string& text,
                       const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                       float fontSize, engine::TextAnchor alignment) {
  engine::Text* label = MakeRect(parent, name, anchor, size, offset)->AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = style::kLabel;
  label->fit = true;
  return label;
}

engine::Text* MakeShadedText(engine::GameObject& parent, const std::string& name, const std::string& text,
                             const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                             float fontSize, engine::TextAnchor alignment) {
  const float off = ShadeOffset(fontSize);
  engine::Text* shade =
      MakeText(parent, name + "Shade", text, anchor, size, offset + glm::vec2(off, -off), fontSize, alignment);
  shade->color = style::kPanelShade;
  shade->color.a = 0.7f;
  engine::Text* label = MakeText(parent, name, text, anchor, size, offset, fontSize, alignment);
  shade->gameObject().AddComponent<TextShade>()->source = label;
  return label;
}

float ShadeOffset(float fontSize) {
  // The style's edge at body size and a little more for large type, never
  // so far that the two read as two words.
  return std::clamp(fontSize * 0.05f, style::kEdge, style::kDepth + 2);
}

void PlaceShaded(engine::GameObject& root, const std::string& path, const glm::vec2& anchor, const glm::vec2& size,
                 const glm::vec2& offset, float fontSize) {
  const float off = ShadeOffset(fontSize);
  PlaceWidget(root, path + "Shade", anchor, size, offset + glm::vec2(off, -off));
  PlaceWidget(root, path, anchor, size, offset);
}

void TextShade::LateUpdate() {
  engine::Text* shade = gameObject().GetComponent<engine::Text>();
  engine::Text* label = source.Get();
  if (shade == nullptr) return;
  const bool shown = label != nullptr && label->gameObject().activeInHierarchy() && label->enabled();
  if (shade->enabled() != shown) shade->SetEnabled(shown);
  if (!shown) return;
  if (shade->text != label->text) shade->text = label->text;
  shade->fontSize = label->fontSize;
  shade->minFontSize = label->minFontSize;
  shade->bold = label->bold;
  shade->maxLines = label->maxLines;
  shade->wrap = label->wrap;
}

engine::Button* MakeButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                           const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                           const engine::Object* owner, std::function<void()> onClick) {
  engine::Image* image = MakeImage(parent, name, anchor, size, offset, style::kButton);
  engine::GameObject& object = image->gameObject();
  AddFrame(object, size, style::kButtonEdge, style::kButtonLight, style::kButtonShade);
  engine::Button* button = object.AddComponent<engine::Button>();
  engine::Text* text = MakeText(object, "Text", label, kCenter, size, glm::vec2(0), style::TextForHeight(size.y));
  text->raycastTarget = false;
  button->onClick.AddListener(owner, std::move(onClick));
  return button;
}

void AddFrame(engine::GameObject& widget, const glm::vec2& size, const engine::Color& edge,
              const engine::Color& light, const engine::Color& shade) {
  const float e = style::kEdge, d = std::min(style::kDepth, size.y * 0.15f);
  Strip(widget, "Shade", {0, 0}, {1, 0}, {0.5f, 0}, {-2 * e, d}, {0, e}, shade);
  Strip(widget, "Light", {0, 1}, {1, 1}, {0.5f, 1}, {-2 * e, 1.5f}, {0, -e}, light);
  Strip(widget, "EdgeTop", {0, 1}, {1, 1}, {0.5f, 1}, {0, e}, {0, 0}, edge);
  Strip(widget, "EdgeBottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, e}, {0, 0}, edge);
  Strip(widget, "EdgeLeft", {0, 0}, {0, 1}, {0, 0.5f}, {e, 0}, {0, 0}, edge);
  Strip(widget, "EdgeRight", {1, 0}, {1, 1}, {1, 0.5f}, {e, 0}, {0, 0}, edge);
}

engine::Image* MakePanel(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset, const engine::Color& color) {
  engine::Image* image = MakeImage(parent, name, anchor, size, offset, color);
  AddFrame(image->gameObject(), size, style::kPanelEdge, style::kPanelLight, style::kPanelShade);
  return image;
}

engine::Button* MakeIconButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                               Icon icon, const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                               const engine::Object* owner, std::function<void()> onClick) {
  engine::Button* button = MakeButton(parent, name, label, anchor, size, offset, owner, std::move(onClick));
  engine::GameObject& object = button->gameObject();
  const float side = size.y * 0.62f;
  engine::Image* picture = MakeImage(object, "Icon", {0, 0.5f}, {side, side}, {size.y * 0.3f + side * 0.5f, 0},
                                     style::kAccent);
  picture->sprite = IconSprite(icon);
  picture->raycastTarget = false;
  if (engine::Transform* text = object.transform().Find("Text")) {
    if (auto* t = text->gameObject().GetComponent<engine::Text>()) t->fontSize = style::kButtonText;
    const float left = size.y * 0.3f + side + 12;
    PlaceWidget(object, "Text", {0.5f, 0.5f}, {size.x - 2 * left, size.y}, {left * 0.25f, 0});
  }
  return button;
}

}  // namespace content

namespace content {

void PlaceWidget(engine::GameObject& root, const std::string& path, const glm::vec2& anchor, const glm::vec2& size,
                 const glm::vec2& offset) {
  if (engine::Transform* part = root.transform().Find(path)) {
    // A part without a RectTransform is skipped as silently as a missing path, so a misspelt path
    // shows only as a widget that stays where it was.
    if (auto* rect = part->gameObject().GetComponent<engine::RectTransform>()) rect->Place(anchor, size, offset);
  }
}

}  // namespace content
