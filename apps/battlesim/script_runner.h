#pragma once
// Plays a parsed script (script.h) against the current engine, frame by
// frame, and checks the screen by its texts.
//
// The first frame runs before the first step. Time is the game's: every frame is kScriptFrameSeconds long whatever the
// machine's speed, so a script gives the same result on a slow and a fast
// machine, in a window, offscreen and headless. A tap is a finger down in
// one frame and up in the next, a key likewise, and each is followed by one
// more frame, so that a screen it opened has run its first frame (set its
// texts, laid itself out) before the next step looks; a drag moves over ten
// frames. An until that saw its text runs one frame more for the same
// reason. Checks take no time.
//
// What is on screen: every text of the UI with some of it inside the window,
// not transparent and not under something drawn later (a popup, or the
// darkened blocker behind one) at its centre, and the names and labels of
// the widgets a tap at their centre would reach. A text matches
// when it equals TEXT, or one of its lines does (blanks at the ends do not
// count); a widget matches by its name, its path ("Popup/Buttons/Next") or
// the text of its label.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform.h"
#include "script.h"

namespace engine {
class GameObject;
}

namespace app {

inline constexpr double kScriptFrameSeconds = 1.0 / 30.0;

struct ScriptHooks {
  // Runs one engine frame of the given length.
  std::function<void(double seconds)> frame;
  // The game asked to quit or the window was closed.
  std::function<bool()> quit;
  // Saves the next frame drawn to a PNG file (it runs that frame); false with
  // a reason when it could not. Unset where nothing is drawn (headless):
  // shot steps are then skipped with a note.
  std::function<bool(const std::string& path, std::string& error)> shot;
};

// One text drawn in the last frame, in drawing order.
struct ShownText {
  std::string text;
  float x = 0, y = 0;  // centre, window pixels from the top left
};

// The texts of the current engine's UI that a person can see, in drawing
// order (see the header).
std::vector<ShownText> VisibleTexts();

// Whether shown (a widget's text) matches want, as the header says.
bool TextMatches(const std::string& shown, const std::string& want);

// The widget a press of text would tap: an active button, dropdown or input
// field that a tap at its centre reaches, matched by name, path or label; or
// else a visible text that matches. False when there is none. The point is
// the place to tap, engine screen pixels (origin lower left).
bool FindPressPoint(const std::string& text, float& x, float& y);

class ScriptRunner {
 public:
  ScriptRunner(const Script& script, ScriptHooks hooks, std::FILE* out = stdout, std::FILE* err = stderr);

  // Plays every step. 0 when every step passed; 1 when a check failed, a
  // press found nothing, a point lay outside the window, a shot could not
  // be written or the game quit before the end (a message names the line
  // and lists what was on screen).
  int Run();
  int64_t framesRun() const { return frames_; }

 private:
  bool Step(const ScriptStep& step);
  void Frame();
  void Frames(int count);
  bool Tap(const ScriptStep& step, float engineX, float engineY);
  bool Fail(const ScriptStep& step, const std::string& reason, bool showScreen = true);
  bool OnScreen(const std::string& text) const;
  bool PointInWindow(const ScriptStep& step, float x, float y);
  std::string Where(const ScriptStep& step) const;

  const Script& script_;
  ScriptHooks hooks_;
  std::FILE* out_;
  std::FILE* err_;
  int64_t frames_ = 0;
  // Rounds of the repeat blocks being played, innermost last: the block's
  // step index, the round (1-based) and the number of rounds.
  struct Round {
    std::size_t step;
    int round;
    int rounds;
  };
  std::vector<Round> rounds_;
  glm::vec2 pointer_{-1, -1};  // the last tapped point, engine pixels
};

// The real window's events as the game sees them while a script plays: the
// player's mouse, touches and keys are dropped, so that a script gives the
// same result whoever moves the mouse over the window; closing, resizing and
// focus changes pass.
class ScriptInputFilter : public engine::Window {
 public:
  explicit ScriptInputFilter(engine::Window& window) : window_(window) {}
  void PollEvents(std::vector<engine::PlatformEvent>& out) override;
  int width() const override { return window_.width(); }
  int height() const override { return window_.height(); }
  void SetTitle(const char* title) override { window_.SetTitle(title); }
  void SetFullscreen(bool fullscreen) override { window_.SetFullscreen(fullscreen); }

 private:
  engine::Window& window_;
  std::vector<engine::PlatformEvent> scratch_;
};

}  // namespace app
