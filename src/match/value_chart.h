#pragma once
// A chart of both sides' standing army value over the battle's time: one
// line of dots a side (blue the lower army, red the upper one), a yellow
// mark at every moment the lead changed hands, and a caption saying when it
// did or who led throughout. Drawn with plain images inside the chart's own
// rectangle, at most MAX_POINTS dots a side however long the battle.

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "match/unit_watch.h"

class ValueChart : public engine::ComponentOf<ValueChart> {
 public:
  static constexpr int MAX_POINTS = 120;
  // The caption's type in canvas units; its line under the plot is 1.6
  // times as high. A screen laid out at a larger scale sets it larger.
  float captionFont = 16;
  engine::Color captionColor{0.95f, 0.95f, 0.9f, 1};

  // Draws series (replacing what was drawn); names are the two sides as the
  // caption calls them, lower army first.
  void Show(const std::vector<ValueSample>& series, const std::string& lowerName, const std::string& upperName);
  void Clear();
  // The caption as shown.
  const std::string& caption() const { return _caption; }
  // Lead change marks drawn.
  int marks() const { return _marks; }

 private:
  std::string _caption;
  int _marks = 0;
};
