#pragma once

#include <string>

namespace app {

// What the command line asks of the game window.
struct Options {
  bool help = false;
  bool version = false;
  std::string assets;       // resource root; empty: the built-in default
  bool fullscreen = false;  // --fullscreen / --windowed, the last one wins
  std::string screenshot;   // write the last frame here, then quit
  int frames = 0;           // frames to run before quitting; 0: until closed
  int width = 1280;         // window size
  int height = 720;
  bool demo = false;        // the renderer's demo scene instead of the home screen
  bool headless = false;    // no window: run --frames frames on the headless backend
};

// Reads argv into options. Returns false with a one-line message for an
// unknown option, a missing value or a value out of range.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

const char* HelpText();

// Frames run for a screenshot when --frames is not given: enough for the
// particles and trails to have filled in.
inline constexpr int kDefaultScreenshotFrames = 150;
// Frames a --headless run takes when --frames is not given (ten seconds).
inline constexpr int kDefaultHeadlessFrames = 300;

}  // namespace app
