#include "content/scenes/setup_widgets.h"

#include "engine/game_object.h"
#include "engine/ui.h"
#include "setup/ui_text.h"
#include "setup/unit_button.h"

namespace content {

engine::Text* Label(engine::GameObject& parent, const std::string& name, const std::string& key,
                    const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset, float fontSize,
                    engine::TextAnchor alignment) {
  engine::Text* text = MakeText(parent, name, key, anchor, size, offset, fontSize, alignment);
  // The key doubles as the first text, so something readable is there before LocalizedText has
  // looked it up.
  text->gameObject().AddComponent<setup::LocalizedText>()->key = key;
  return text;
}

engine::Button* KeyButton(engine::GameObject& parent, const std::string& name, const std::string& key,
                          const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                          const engine::Object* owner, std::function<void()> onClick) {
  engine::Button* button = MakeButton(parent, name, key, anchor, size, offset, owner, std::move(onClick));
  // The label is MakeButton's "Text" child. If there is none, the button still works but keeps its
  // text untranslated.
  if (engine::Transform* label = button->transform().Find("Text")) {
    label->gameObject().AddComponent<setup::LocalizedText>()->key = key;
  }
  return button;
}

engine::GameObject* Panel(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                          const glm::vec2& size, const glm::vec2& offset, const engine::Color& color) {
  return &MakePanel(parent, name, anchor, size, offset, color)->gameObject();
}

engine::Button* BuildUnitCard(engine::GameObject& strip, const std::string& name, const glm::vec2& offset) {
  engine::GameObject* card =
      Panel(strip, name, kTopLeft, {kCardWidth, kCardHeight}, offset, UnitButton::UNSELECTED_COLOR);
  engine::Image* picture =
      MakeImage(*card, "Button", kTop, {kCardWidth - 10, 92}, {0, -5}, style::kWell);
  engine::Button* button = picture->gameObject().AddComponent<engine::Button>();
  // A long name takes two smaller lines rather than running into the next
  // card; the box holds two legible lines on the smallest windows.
  engine::Text* title = MakeText(*card, "Name", "", kBottom, {kCardWidth - 4, 32}, {0, 27}, style::kSmall);
  title->maxLines = 2;
  engine::GameObject* plate =
      Panel(*card, "Image", kBottom, {kCardWidth - 10, 24}, {0, 4}, UnitButton::PLATE_ENABLE);
  plate->GetComponent<engine::Image>()->raycastTarget = false;
  engine::Text* price = MakeText(*plate, "Price", "0", kCenter, {kCardWidth - 10, 24}, {0, 0}, style::kBody);
  price->bold = true;
  price->color = UnitButton::PRICE_ENABLE;
  engine::GameObject* lock = Panel(*card, "Lock", kCenter, {kCardWidth, kCardHeight}, {0, 0}, style::kVeil);
  lock->GetComponent<engine::Image>()->raycastTarget = false;
  lock->SetActive(false);
  return button;
}

}  // namespace content
