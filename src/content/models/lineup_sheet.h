#pragma once
// The line-up sheet: every unit template (1 to 43), the four ragdolls and
// the crater on one screen, for people to look at the models. Close-ups
// (portraits of each template, named) fill the upper part; below, the
// fighting kinds of both nations stand in two rows as the battle camera
// sees them.
//
// A template registered at "Prefabs/<name>" is shown as registered; a kind
// whose template is missing is shown from its bare model, so the sheet
// also works while templates are being put together.

namespace content {

inline constexpr const char* kLineupScene = "Lineup";
// Frames to run before the sheet is complete: portraits draw in the frame
// after they are made.
inline constexpr int kLineupFrames = 4;

void RegisterLineupScene();

}  // namespace content
