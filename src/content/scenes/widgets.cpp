#include "content/scenes/widgets.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/application.h"
#include "engine/ui.h"
#include "setup/ui_text.h"

namespace content {

namespace {

const engine::Color kButtonColor{0.33f, 0.38f, 0.27f, 1};
const engine::Color kLabelColor{0.96f, 0.94f, 0.86f, 1};

}  // namespace

void CanvasFit::Fit() {
  auto* canvas = GetComponent<engine::Canvas>();
  if (canvas == nullptr || engine::Screen::height() <= 0) return;
  if (landscapeReference_.x <= 0) landscapeReference_ = canvas->referenceResolution;
  const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
  if (portraitReference.x > 0) canvas->referenceResolution = aspect < 1 ? portraitReference : landscapeReference_;
  const float reference = canvas->referenceResolution.x / canvas->referenceResolution.y;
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
  if (background.a <= 0) return root;
  engine::GameObject* back = engine::GameObject::Create("Background", &root->transform());
  back->AddComponent<engine::RectTransform>()->Stretch();
  engine::Image* image = back->AddComponent<engine::Image>();
  image->color = background;
  image->raycastTarget = false;
  return root;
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
  label->color = kLabelColor;
  return label;
}

engine::Button* MakeButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                           const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                           const engine::Object* owner, std::function<void()> onClick) {
  engine::Image* image = MakeImage(parent, name, anchor, size, offset, kButtonColor);
  engine::GameObject& object = image->gameObject();
  engine::Button* button = object.AddComponent<engine::Button>();
  engine::Text* text = MakeText(object, "Text", label, kCenter, size, glm::vec2(0), size.y * 0.42f);
  text->raycastTarget = false;
  button->onClick.AddListener(owner, std::move(onClick));
  return button;
}

}  // namespace content

namespace content {

engine::Text* MakeLabel(engine::GameObject& parent, const std::string& name, const std::string& key,
                        const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset, float fontSize,
                        engine::TextAnchor alignment) {
  engine::Text* text = MakeText(parent, name, key, anchor, size, offset, fontSize, alignment);
  text->gameObject().AddComponent<setup::LocalizedText>()->key = key;
  return text;
}

engine::Button* MakeKeyButton(engine::GameObject& parent, const std::string& name, const std::string& key,
                              const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                              const engine::Object* owner, std::function<void()> onClick, float fontSize) {
  engine::Button* button = MakeButton(parent, name, key, anchor, size, offset, owner, std::move(onClick));
  if (engine::Transform* label = button->transform().Find("Text")) {
    label->gameObject().AddComponent<setup::LocalizedText>()->key = key;
    if (fontSize > 0) label->gameObject().GetComponent<engine::Text>()->fontSize = fontSize;
  }
  return button;
}

engine::GameObject* MakePanel(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                              const glm::vec2& size, const glm::vec2& offset, const engine::Color& color) {
  engine::Image* image = MakeImage(parent, name, anchor, size, offset, color);
  image->raycastTarget = false;
  return &image->gameObject();
}

engine::GameObject* MakeUnitCard(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                                 const glm::vec2& offset) {
  const engine::Color border(107.0f / 255, 107.0f / 255, 107.0f / 255, 1);
  engine::GameObject* card = MakePanel(parent, name, anchor, kCardSize, offset, border);
  engine::Image* picture =
      MakeImage(*card, "Button", kTop, {kCardSize.x - 10, 96}, {0, -5}, engine::Color(0.22f, 0.24f, 0.19f, 1));
  picture->gameObject().AddComponent<engine::Button>();
  engine::Text* title = MakeText(*card, "Name", "", kBottom, {kCardSize.x - 4, 28}, {0, 27}, 15);
  title->wrap = false;
  engine::GameObject* plate =
      MakePanel(*card, "Image", kBottom, {kCardSize.x - 10, 24}, {0, 4}, engine::Color(0.12f, 0.12f, 0.10f, 1));
  engine::Text* price = MakeText(*plate, "Price", "0", kCenter, {kCardSize.x - 10, 24}, {0, 0}, 20);
  price->bold = true;
  price->color = engine::Color(1, 237.0f / 255, 0, 1);
  engine::GameObject* lock = MakePanel(*card, "Lock", kCenter, kCardSize, {0, 0}, engine::Color(0, 0, 0, 0.6f));
  lock->SetActive(false);
  return card;
}

void PlaceWidget(engine::GameObject& root, const std::string& path, const glm::vec2& anchor, const glm::vec2& size,
                 const glm::vec2& offset) {
  if (engine::Transform* part = root.transform().Find(path)) {
    if (auto* rect = part->gameObject().GetComponent<engine::RectTransform>()) rect->Place(anchor, size, offset);
  }
}

}  // namespace content
