#pragma once

#include <string>

namespace app {

// Where rewarded videos and interstitial ads come from. The desktop has no
// ad provider; "simulate" stands one in, to try the flow and for tests.
enum class AdsMode { None, Simulate };

// What the command line asks of the game window.
struct Options {
  bool help = false;
  bool version = false;
  std::string assets;       // resource root; empty: the built-in default
  std::string userStages;   // --user-stages DIR: the player's stage folder; empty: the default
  bool fullscreen = false;  // --fullscreen / --windowed, the last one wins
  bool fullscreenGiven = false;  // one of them was given: it stands over the stored setting
  std::string screenshot;   // write the last frame here, then quit
  int frames = 0;           // frames to run before quitting; 0: until closed
  int width = 1280;         // window size
  int height = 720;
  bool sizeGiven = false;   // --size was given: it stands over the stored window size
  bool demo = false;        // the renderer's demo scene instead of the home screen
  bool headless = false;    // no window: run --frames frames on the headless backend
  bool verbose = false;     // --verbose: plain log lines on the terminal too, not only in the log file
  std::string scene;        // --scene NAME: start in this scene instead of the home screen
  std::string lineup;       // --lineup FILE: write a contact sheet of every template, then quit
  bool battle = false;      // --battle: straight into a match (needs --army and --level or --up-army)
  std::string army;         // --army FILE: the player's (bottom) army
  std::string upArmy;       // --up-army FILE: the opponent (top) army
  std::string armyCode;     // --army-code CODE: the player's army as a challenge code
  std::string upArmyCode;   // --up-army-code CODE: the opponent's army as a challenge code
  int level = 0;            // --level N: the opponent is level N's stage
  float speed = 1.0f;       // --speed X: game-time scale of the battle (0.25 to 8)
  std::string result;       // --result FILE: one JSON line when the match ends
  std::string replay;       // --replay FILE: replay a saved battle file in the battle scene
  AdsMode ads = AdsMode::None;  // --ads none|simulate
  std::string script;       // --script FILE: play a script of presses, taps, keys, waits and checks
  std::string frameStats;   // --frame-stats FILE: one JSON line of costs and counts per frame
  std::string quality;      // --quality low|medium|high; empty: the settings' or the context's choice
  bool frameStatsConsole = false;  // the web page's frame_stats: the same lines on its console
};

// Reads argv into options. Returns false with a one-line message for an
// unknown option, a missing value or a value out of range.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

const char* HelpText();

// The largest window or screenshot side --size takes: a frame of 8192 x
// 8192 already holds 256 MiB of colour alone. The window also refuses a
// size its GL context cannot draw.
inline constexpr int kMaxSide = 8192;

// Frames run for a screenshot when --frames is not given: enough for the
// particles and trails to have filled in.
inline constexpr int kDefaultScreenshotFrames = 150;
// Frames a --headless run takes when --frames is not given (ten seconds).
inline constexpr int kDefaultHeadlessFrames = 300;

}  // namespace app
