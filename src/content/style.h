#pragma once
// The look every screen shares (docs/style.md): colours that read over any
// theatre's ground and sky, one type scale, and the frame that gives panels
// and buttons an edge and depth. Screens take these, never copies.

#include <array>

#include "engine/color.h"

namespace content::style {

// Panels: a dark olive glass over the scene, a brass edge, a shade below.
inline constexpr engine::Color kPanel{0.08f, 0.09f, 0.07f, 0.82f};
// The same glass nearly opaque, for what sits over a busy battle (the unit
// panel, the pause banner, the result popup) and for one-line messages.
inline constexpr engine::Color kPanelStrong{0.10f, 0.11f, 0.09f, 0.95f};
inline constexpr engine::Color kPanelEdge{0.62f, 0.56f, 0.38f, 0.85f};
inline constexpr engine::Color kPanelLight{1.0f, 1.0f, 1.0f, 0.08f};
inline constexpr engine::Color kPanelShade{0.0f, 0.0f, 0.0f, 0.45f};
// A screen's own backdrop where no scene stands behind it.
inline constexpr engine::Color kBackdrop{0.20f, 0.22f, 0.17f, 1};
// Buttons: olive drab, lit along the top, darker along the bottom.
inline constexpr engine::Color kButton{0.33f, 0.38f, 0.27f, 1};
inline constexpr engine::Color kButtonEdge{0.14f, 0.16f, 0.11f, 1};
inline constexpr engine::Color kButtonLight{1.0f, 1.0f, 0.9f, 0.22f};
inline constexpr engine::Color kButtonShade{0.0f, 0.0f, 0.0f, 0.35f};
// The button that starts something that cannot wait (the editor's play test).
inline constexpr engine::Color kButtonUrgent{0.70f, 0.22f, 0.12f, 1};
// The well a unit's picture stands in, and the veil over what is locked.
inline constexpr engine::Color kWell{0.22f, 0.24f, 0.19f, 1};
inline constexpr engine::Color kVeil{0.0f, 0.0f, 0.0f, 0.6f};

// Words: parchment on dark, brass for what needs the eye first, grey-green
// for what can wait.
inline constexpr engine::Color kLabel{0.96f, 0.94f, 0.86f, 1};
inline constexpr engine::Color kAccent{0.96f, 0.78f, 0.36f, 1};
inline constexpr engine::Color kMuted{0.72f, 0.72f, 0.64f, 1};
// Money and the result's headline: gold.
inline constexpr engine::Color kGold{1.0f, 0.85f, 0.4f, 1};
// Gems: ice blue.
inline constexpr engine::Color kGem{0.55f, 0.85f, 1.0f, 1};
// What is refused or locked, and what failed: brick.
inline constexpr engine::Color kWarning{1.0f, 0.55f, 0.45f, 1};
// The two armies: the lower (the player's) blue, the upper red.
inline constexpr engine::Color kDownSide{0.60f, 0.80f, 1.0f, 1};
inline constexpr engine::Color kUpSide{1.0f, 0.62f, 0.52f, 1};

// The type scale, canvas units of the 1280 by 720 reference canvas.
inline constexpr float kDisplay = 120;     // the countdown
inline constexpr float kTitle = 64;        // the game's title, the battle's result
inline constexpr float kLarge = 40;        // a screen's title, counts read at a glance: money, gems, the score
inline constexpr float kHeading = 28;      // headings, the subtitle
inline constexpr float kButtonText = 26;   // main buttons
inline constexpr float kBody = 20;         // labels, body text
inline constexpr float kSmall = 15;        // small print, captions, key hints
// Nothing on a screen uses another size (a label may still be drawn smaller
// when its box fits it to its text).
inline constexpr std::array<float, 7> kTypeScale = {kDisplay, kTitle, kLarge, kHeading,
                                                    kButtonText, kBody, kSmall};

constexpr bool OnTypeScale(float size) {
  for (float step : kTypeScale) {
    if (size == step) return true;
  }
  return false;
}

// The largest step of the scale, at most kButtonText, whose text fills about
// 0.45 of a box that high; kSmall for the smallest boxes.
constexpr float TextForHeight(float height) {
  for (float step : {kButtonText, kBody}) {
    if (step <= height * 0.45f) return step;
  }
  return kSmall;
}

// Edge and depth, canvas units.
inline constexpr float kEdge = 2;
inline constexpr float kDepth = 4;

}  // namespace content::style
