#include "content/scenes/widgets.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/application.h"
#include "engine/ui.h"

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
  label->fit = true;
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

void PlaceWidget(engine::GameObject& root, const std::string& path, const glm::vec2& anchor, const glm::vec2& size,
                 const glm::vec2& offset) {
  if (engine::Transform* part = root.transform().Find(path)) {
    if (auto* rect = part->gameObject().GetComponent<engine::RectTransform>()) rect->Place(anchor, size, offset);
  }
}

}  // namespace content
