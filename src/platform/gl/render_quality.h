#pragma once
// The graphics quality presets and how the game picks one.
//
//   low     the plain look: one light, blob shadows under the models, no
//           anti-aliasing, a flat sky; the cheapest to draw.
//   medium  low plus smooth edges (4x multisampling on a GPU that offers
//           it, else an edge-smoothing pass after the scene, as on software
//           rasterisers and WebGL 2 without multisampled buffers), a sky
//           that grades to a haze at the horizon, the field fading into it,
//           and, where the scene is drawn single-sampled (the edge pass),
//           particles that fade out where they meet a model, not only the
//           ground.
//   high    medium with shadows from the sun: a shadow map fitted to the
//           field, sampled with filtered edges, units casting on the ground
//           and on each other, in place of the blob shadows.
//
// The default comes from the GL context: software rasterisers and small
// screens start low, others high. The player's choice (the settings key
// "graphics_quality", written by the settings screen) stands above that, and
// --quality above both. A preset whose features the context lacks falls
// back to the first one down it can draw, with one log line: medium and high
// read depth textures, so without them either is low.

#include <string>
#include <string_view>

namespace platform {

enum class Quality { Low, Medium, High };

inline constexpr const char* kQualitySettingsKey = "graphics_quality";

const char* QualityName(Quality quality);
// "low", "medium" or "high"; false for anything else.
bool ParseQuality(std::string_view text, Quality& out);

// Samples a pixel the preset draws the scene with (0: straight into the
// window, no multisampled buffer).
int QualitySamples(Quality quality);

// What a GL context offers that the presets need.
struct ContextFeatures {
  int maxSamples = 0;          // GL_MAX_SAMPLES
  bool depthTextures = false;  // a depth texture can be drawn into and compared against
};

// The preset in force for wanted on a context: wanted itself, or the first
// one down that the context can draw, with one line saying why in note
// (else note is empty).
Quality FitQuality(Quality wanted, const ContextFeatures& context, std::string& note);

// Mesa's llvmpipe and softpipe, SwiftShader, Windows' basic renderer: every
// pixel (and every sample of it) shaded by the CPU.
bool IsSoftwareRenderer(std::string_view glRenderer);

// The preset to start with for a context whose GL_RENDERER string is
// glRenderer on a screen of the given size in pixels.
Quality DefaultQuality(std::string_view glRenderer, int screenWidth, int screenHeight);

}  // namespace platform
