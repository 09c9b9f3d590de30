#pragma once
// Widgets shared by the set-up screens (lobby, custom battle, editor):
// labels and buttons whose text comes from the language table, dark panels,
// and the unit card of the card strips.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "content/scenes/widgets.h"
#include "engine/color.h"

namespace content {

inline constexpr engine::Color kPanel = style::kPanel;
inline constexpr engine::Color kDark = style::kPanelStrong;

inline constexpr float kCardWidth = 110;
inline constexpr float kCardHeight = 156;
inline constexpr float kCardPitch = 116;

// A text showing key's text of the language table (the key until the table
// is loaded, before the first frame).
engine::Text* Label(engine::GameObject& parent, const std::string& name, const std::string& key,
                    const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset, float fontSize,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A button whose label is key's text.
engine::Button* KeyButton(engine::GameObject& parent, const std::string& name, const std::string& key,
                          const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                          const engine::Object* owner, std::function<void()> onClick);
engine::GameObject* Panel(engine::GameObject& parent, const std::string& name, const glm::vec2& anchor,
                          const glm::vec2& size, const glm::vec2& offset, const engine::Color& color = kPanel);

// A unit card of kCardWidth by kCardHeight placed from the top left of
// strip: the card (its image is the border) with the children "Button" (the
// picture, a button with no listener yet), "Name", "Image/Price" (yellow)
// and "Lock" (hidden). Returns the picture's button, for the screen's card
// component.
engine::Button* BuildUnitCard(engine::GameObject& strip, const std::string& name, const glm::vec2& offset);

}  // namespace content
