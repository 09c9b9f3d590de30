// The graphics presets: names, the default a context gets, the fallback when
// a context lacks what a preset needs, and the frame statistics line.
#include "platform/gl/render_quality.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gl/frame_stats.h"

namespace platform {
namespace {

TEST(RenderQuality, NamesReadBackAndNothingElseParses) {
  for (Quality q : {Quality::Low, Quality::Medium, Quality::High}) {
    Quality back = Quality::Low;
    ASSERT_TRUE(ParseQuality(QualityName(q), back));
    EXPECT_EQ(back, q);
  }
  Quality untouched = Quality::Medium;
  for (const char* bad : {"", "Low", "ultra", "high ", "med"}) {
    EXPECT_FALSE(ParseQuality(bad, untouched)) << bad;
    EXPECT_EQ(untouched, Quality::Medium);
  }
}

TEST(RenderQuality, SoftwareRenderersAndSmallScreensStartLow) {
  struct Row {
    const char* renderer;
    int width, height;
    Quality expected;
  };
  const Row rows[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 1920, 1080, Quality::Low},
      {"softpipe", 1920, 1080, Quality::Low},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", 1920, 1080, Quality::Low},
      {"Microsoft Basic Render Driver", 1920, 1080, Quality::Low},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", 1920, 1080, Quality::High},
      {"Mali-G57", 1080, 2400, Quality::High},
      {"Mali-G52", 720, 1600, Quality::High},
      {"Adreno (TM) 506", 480, 854, Quality::Low},
      {"Intel(R) UHD Graphics 620", 1280, 700, Quality::Low},
  };
  for (const Row& r : rows) EXPECT_EQ(DefaultQuality(r.renderer, r.width, r.height), r.expected) << r.renderer;
}

TEST(RenderQuality, APresetTheContextCannotDrawFallsBackWithOneLine) {
  struct Row {
    Quality wanted;
    int maxSamples;
    bool depthTextures;
    Quality expected;
  };
  const Row rows[] = {
      {Quality::High, 8, true, Quality::High},     {Quality::High, 4, true, Quality::High},
      {Quality::High, 4, false, Quality::Low},     {Quality::High, 0, true, Quality::High},
      {Quality::High, 0, false, Quality::Low},     {Quality::Medium, 4, false, Quality::Low},
      {Quality::Medium, 0, true, Quality::Medium}, {Quality::Medium, 4, true, Quality::Medium},
      {Quality::Low, 0, false, Quality::Low},
  };
  for (const Row& r : rows) {
    std::string note = "stale";
    EXPECT_EQ(FitQuality(r.wanted, ContextFeatures{r.maxSamples, r.depthTextures}, note), r.expected);
    if (r.expected == r.wanted) {
      EXPECT_TRUE(note.empty()) << note;
    } else {
      EXPECT_EQ(note.find('\n'), std::string::npos);
      EXPECT_NE(note.find(std::string("graphics quality ") + QualityName(r.wanted)), std::string::npos) << note;
      EXPECT_NE(note.find(std::string("using ") + QualityName(r.expected)), std::string::npos) << note;
    }
  }
}

TEST(FrameStatsFormat, OneJsonObjectWithEveryFieldAndAShortBufferIsCutNotOverrun) {
  FrameStats s;
  s.frame = 42;
  s.cpuMs = 3.25;
  s.render.drawCalls = 17;
  s.render.triangles = 123456789012LL;
  s.render.meshInstances = 4800;
  s.render.particles = 3100;
  s.quality = "medium";
  char buffer[256];
  const std::size_t n = FormatFrameStatsJson(s, buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer, n),
            "{\"frame\":42,\"cpu_ms\":3.250,\"draws\":17,\"triangles\":123456789012,\"mesh_copies\":4800,"
            "\"particles\":3100,\"quality\":\"medium\"}");
  char small[10];
  EXPECT_EQ(FormatFrameStatsJson(s, small, sizeof(small)), 9u);
  EXPECT_EQ(std::string(small), "{\"frame\":");
  const std::size_t m = FormatFrameStatsLine(s, buffer, sizeof(buffer));
  EXPECT_NE(std::string(buffer, m).find("17 draws"), std::string::npos);
}

}  // namespace
}  // namespace platform
