#include "match/value_chart.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui.h"
#include "match/replay_library.h"
#include "progress/lang.h"

namespace {

using engine::Color;
using engine::GameObject;

const Color kBack{0.05f, 0.06f, 0.05f, 0.85f};
const Color kAxis{0.6f, 0.6f, 0.55f, 0.8f};
const Color kLower{0.45f, 0.75f, 1.0f, 1};
const Color kUpper{1.0f, 0.45f, 0.38f, 1};
const Color kLead{1.0f, 0.88f, 0.3f, 0.95f};

engine::Image* Box(GameObject& parent, const char* name, const glm::vec2& at, const glm::vec2& size, const Color& c) {
  GameObject* object = GameObject::Create(name, &parent.transform());
  object->AddComponent<engine::RectTransform>()->Place({0, 0}, size, at);
  auto* image = object->AddComponent<engine::Image>();
  image->color = c;
  image->raycastTarget = false;
  return image;
}

}  // namespace

void ValueChart::Clear() {
  const std::vector<engine::Transform*> children = transform().children();
  for (engine::Transform* child : children) GameObject::Destroy(&child->gameObject());
  _caption.clear();
  _marks = 0;
}

void ValueChart::Show(const std::vector<ValueSample>& series, const std::string& lowerName,
                      const std::string& upperName) {
  Clear();
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) return;
  const glm::vec2 size = rect->sizeDelta;
  const float captionHeight = captionFont * 1.6f;  // under the plot
  const glm::vec2 plot{size.x - 8, size.y - captionHeight - 8};
  GameObject* area = GameObject::Create("Plot", &transform());
  area->AddComponent<engine::RectTransform>()->Place({0, 0}, size, {0, 0});
  Box(*area, "Back", {0, 0}, size, kBack);
  Box(*area, "Axis", {4, captionHeight + 4}, {plot.x, 1.5f}, kAxis);

  int32_t top = 1;
  for (const ValueSample& s : series) top = std::max({top, s.value[0], s.value[1]});
  const int32_t last = series.empty() ? 1 : std::max(1, series.back().frame);
  const auto at = [&](int32_t frame, int32_t value) {
    return glm::vec2(4 + plot.x * static_cast<float>(frame) / static_cast<float>(last),
                     captionHeight + 4 + plot.y * static_cast<float>(value) / static_cast<float>(top));
  };
  const size_t step = std::max<size_t>(1, (series.size() + MAX_POINTS - 1) / MAX_POINTS);
  for (size_t i = 0; i < series.size(); i += step) {
    const ValueSample& s = series[i];
    for (const game::SIDE side : {game::SIDE::DOWN, game::SIDE::UP}) {
      const glm::vec2 p = at(s.frame, s.value[static_cast<size_t>(side)]);
      Box(*area, side == game::SIDE::DOWN ? "Lower" : "Upper", p - glm::vec2(2.5f), {5, 5},
          side == game::SIDE::DOWN ? kLower : kUpper);
    }
  }
  if (!series.empty() && (series.size() - 1) % step != 0) {
    const ValueSample& s = series.back();
    Box(*area, "Lower", at(s.frame, s.value[1]) - glm::vec2(2.5f), {5, 5}, kLower);
    Box(*area, "Upper", at(s.frame, s.value[0]) - glm::vec2(2.5f), {5, 5}, kUpper);
  }
  const std::vector<int32_t> changes = LeadChangeFrames(series);
  for (const int32_t frame : changes) {
    Box(*area, "Lead", {at(frame, 0).x - 1, captionHeight + 4}, {2.5f, plot.y}, kLead);
    ++_marks;
  }
  if (changes.empty()) {
    const ValueSample* lead = nullptr;
    for (const ValueSample& s : series) {
      if (s.value[0] != s.value[1]) {
        lead = &s;
        break;
      }
    }
    _caption = !lead ? Lang::Text("Even throughout")
                     : Lang::Format("{0} led throughout", {lead->value[1] > lead->value[0] ? lowerName : upperName});
  } else {
    std::string when;
    for (const int32_t frame : changes) when += (when.empty() ? "" : ", ") + BattleLength(frame);
    _caption = Lang::Format("The lead changed at {0}", {when});
  }
  _caption += "   (" + Lang::Text("army value over") + " " + BattleLength(last) + ")";
  GameObject* caption = GameObject::Create("Caption", &transform());
  caption->AddComponent<engine::RectTransform>()->Place({0, 0}, {size.x - 8, captionHeight}, {4, 0});
  auto* text = caption->AddComponent<engine::Text>();
  text->text = _caption;
  text->fontSize = captionFont;
  text->alignment = engine::TextAnchor::MiddleLeft;
  text->color = captionColor;
  text->raycastTarget = false;
}
