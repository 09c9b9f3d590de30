// Fitting labels to boxes: shrinking, wrapping, cutting with an ellipsis,
// and the Text widget drawing what was measured, once per change.
#include "engine/text_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render_frame.h"
#include "engine/ui.h"

namespace engine {
namespace {

// Every character half an em wide (the ellipsis and Hangul a full em), lines
// one em; counts its calls.
class HalfEmMetrics : public TextMetrics {
 public:
  float LineWidth(std::string_view utf8, int px) override {
    ++calls;
    float ems = 0;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      ems += n == 3 ? 1.0f : 0.5f;
      i += n;
    }
    return ems * static_cast<float>(px);
  }
  float LineHeight(int px) override { return static_cast<float>(px); }
  int calls = 0;
};

struct Row {
  const char* name;
  const char* text;
  TextFitRequest request;
  const char* shown;  // lines joined by '\n'
  int pixelSize;
  bool shrunk;
  bool truncated;
};

TextFitRequest Box(float size, float floor, int lines, bool wrap, float w, float h, bool bold = false) {
  TextFitRequest r;
  r.fontSize = size;
  r.minFontSize = floor;
  r.maxLines = lines;
  r.wrap = wrap;
  r.bold = bold;
  r.boxWidth = w;
  r.boxHeight = h;
  return r;
}

TEST(FitText, ShrinksThenWrapsThenCutsAsTheBoxAllows) {
  const Row rows[] = {
      // 10 characters at 20 px: 100 px wide.
      {"fits as it is", "Panzer 100", Box(20, 12, 1, false, 100, 20), "Panzer 100", 20, false, false},
      {"one pixel too narrow: one size smaller", "Panzer 100", Box(20, 12, 1, false, 99, 20), "Panzer 100", 19, true,
       false},
      {"half as wide: half the size", "Panzer 100", Box(20, 8, 1, false, 50, 20), "Panzer 100", 10, true, false},
      {"two lines at full size when the box holds them", "Gun Motor Carriage", Box(20, 12, 2, true, 100, 40),
       "Gun Motor\nCarriage", 20, false, false},
      {"two lines, smaller, when not", "Gun Motor Carriage", Box(20, 10, 2, true, 80, 30), "Gun Motor\nCarriage", 15,
       true, false},
      {"below the floor: cut with an ellipsis", "Panzerschreck Team", Box(20, 10, 1, false, 60, 20),
       "Panzerschr\xE2\x80\xA6", 10, true, true},
      {"two lines at the floor: the second one cut", "M12 Gun Motor Carriage of the army", Box(20, 10, 2, true, 60, 30),
       "M12 Gun\nMotor\xE2\x80\xA6", 10, true, true},
      {"as many lines as the box holds", "a b c d e f", Box(10, 10, 0, true, 15, 30), "a b\nc d\ne f", 10, false,
       false},
      {"the text's own line breaks count", "Level 1\nWin", Box(20, 10, 1, false, 200, 40), "Level 1\xE2\x80\xA6", 10,
       true, true},
      {"Hangul breaks between syllables when no size keeps the word whole", "\xEC\x85\x94\xEB\xA8\xBC\xED\x8C\x8C", Box(20, 20, 2, true, 40, 40),
       "\xEC\x85\x94\xEB\xA8\xBC\n\xED\x8C\x8C", 20, false, false},
      // "셔먼 파이어": at 20 px "셔먼 파" would fit a line, but the word stays whole.
      {"Korean words are kept whole where a size allows it",
       "\xEC\x85\x94\xEB\xA8\xBC \xED\x8C\x8C\xEC\x9D\xB4\xEC\x96\xB4", Box(20, 10, 2, true, 70, 40),
       "\xEC\x85\x94\xEB\xA8\xBC\n\xED\x8C\x8C\xEC\x9D\xB4\xEC\x96\xB4", 20, false, false},
      // Bold adds a pixel (two at 48 px and more) to every line.
      {"bold needs its extra pixel", "Panzer 100", Box(20, 10, 1, false, 100, 20, true), "Panzer 100", 19, true,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HalfEmMetrics metrics;
    const TextFitResult r = FitText(metrics, row.text, row.request);
    EXPECT_EQ(r.text, row.shown);
    EXPECT_EQ(r.pixelSize, row.pixelSize);
    EXPECT_EQ(r.shrunk, row.shrunk);
    EXPECT_EQ(r.truncated, row.truncated);
    EXPECT_TRUE(r.fits);
    EXPECT_LE(r.width, row.request.boxWidth + 0.01f);
    EXPECT_LE(r.height, row.request.boxHeight + 0.01f);
  }
}

TEST(FitText, ABoxTooSmallForOneLineIsReportedAsNotFitting) {
  HalfEmMetrics metrics;
  const TextFitResult r = FitText(metrics, "Sniper", Box(20, 10, 1, false, 200, 6));
  EXPECT_FALSE(r.fits);
  EXPECT_EQ(r.pixelSize, 10);
  EXPECT_FALSE(r.truncated);  // nothing to cut: the box is only too low
  const TextFitResult plain = MeasureText(metrics, "Machine Gunner", Box(20, 10, 1, false, 60, 100));
  EXPECT_EQ(plain.pixelSize, 20);
  EXPECT_EQ(plain.text, "Machine Gunner");
  EXPECT_EQ(plain.width, 140.0f);
  EXPECT_FALSE(plain.fits);
}

TEST(FitText, BreaksLinesAtSpacesDroppingThem) {
  HalfEmMetrics metrics;
  const std::vector<std::string> lines = BreakTextLines(metrics, "Sd.Kfz. 234 Puma", 10, 40);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Sd.Kfz.");
  EXPECT_EQ(lines[1], "234 Puma");
  EXPECT_EQ(BreakTextLines(metrics, "Panzerschreck", 10, 20).front(), "Panz");
}

class TextWidget : public ::testing::Test {
 protected:
  Engine engine_{EngineConfig{"", ":memory:"}};
};

TEST_F(TextWidget, AFittedLabelDrawsItsMeasuredLinesAndIsMeasuredOncePerChange) {
  HalfEmMetrics metrics;
  struct Backend : RenderBackend {
    void Render(const RenderFrame&) override {}
    TextMetrics* textMetrics() override { return metrics; }
    TextMetrics* metrics = nullptr;
  } backend;
  backend.metrics = &metrics;
  Platform platform;
  platform.renderer = &backend;
  engine_.SetPlatform(platform);
  GameObject* object = GameObject::Create("Label");
  Text* text = object->AddComponent<Text>();
  text->text = "M12 Gun Motor Carriage";
  text->fontSize = 10;
  text->fit = true;
  text->maxLines = 2;
  text->bold = false;
  const Rect box{0, 0, 60, 20};
  RenderFrame frame;
  text->CollectUi(frame, box, 2.0f, box);
  ASSERT_EQ(frame.ui.size(), 1u);
  EXPECT_EQ(frame.ui[0].text, "M12 Gun\xE2\x80\xA6");
  EXPECT_EQ(frame.ui[0].fontSize, 12.0f);  // 60 % of 10 canvas units at scale 2
  EXPECT_FALSE(frame.ui[0].wrap);
  const int calls = metrics.calls;
  text->CollectUi(frame, box, 2.0f, box);
  EXPECT_EQ(metrics.calls, calls);
  text->text = "Jeep";
  text->CollectUi(frame, box, 2.0f, box);
  EXPECT_GT(metrics.calls, calls);
  EXPECT_EQ(frame.ui.back().text, "Jeep");
  EXPECT_EQ(frame.ui.back().fontSize, 20.0f);
  // Unfitted text goes to the renderer as it is.
  text->fit = false;
  text->text = "M12 Gun Motor Carriage";
  text->CollectUi(frame, box, 2.0f, box);
  EXPECT_EQ(frame.ui.back().text, "M12 Gun Motor Carriage");
  EXPECT_EQ(frame.ui.back().fontSize, 20.0f);
  EXPECT_TRUE(frame.ui.back().wrap);
  EXPECT_FALSE(text->lastLayout()->fits);
  engine_.SetPlatform({});
}

}  // namespace
}  // namespace engine
