#include "platform/gl/render_quality.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {

const char* QualityName(Quality quality) {
  switch (quality) {
    case Quality::Low: return "low";
    case Quality::Medium: return "medium";
    case Quality::High: return "high";
  }
  return "low";
}

bool ParseQuality(std::string_view text, Quality& out) {
  for (Quality q : {Quality::Low, Quality::Medium, Quality::High}) {
    if (text == QualityName(q)) {
      out = q;
      return true;
    }
  }
  return false;
}

int QualitySamples(Quality quality) { return quality == Quality::Low ? 0 : 4; }

Quality FitQuality(Quality wanted, const ContextFeatures& context, std::string& note) {
  note.clear();
  Quality q = wanted;
  std::string why;
  // Both read depth textures: high its shadow map, medium and high the
  // scene's depth under the particles.
  if (q != Quality::Low && !context.depthTextures) {
    why = q == Quality::High ? "shadow maps (depth textures) and the context has none"
                             : "the scene's depth as a texture and the context has no depth textures";
    q = Quality::Low;
  }
  if (q != wanted) note = std::string("graphics quality ") + QualityName(wanted) + " needs " + why + ": using " + QualityName(q);
  return q;
}

bool IsSoftwareRenderer(std::string_view glRenderer) {
  std::string name(glRenderer);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* software : {"llvmpipe", "softpipe", "swiftshader", "software", "basic render"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

Quality DefaultQuality(std::string_view glRenderer, int screenWidth, int screenHeight) {
  if (IsSoftwareRenderer(glRenderer)) return Quality::Low;
  // A phone-sized screen (the shorter side under 720 pixels) has too few
  // pixels for the extra samples to show and a GPU that feels each of them.
  if (std::min(screenWidth, screenHeight) < 720) return Quality::Low;
  return Quality::High;
}

}  // namespace platform
