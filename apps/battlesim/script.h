#pragma once
// The step language of `battlesim --script FILE`: a text file of steps, one
// per line, that plays the game window as a person would and checks what is
// on screen by its texts.
//
//   press TEXT              tap the visible widget whose label, name or path is TEXT
//   tap X Y                 tap a point (window pixels, origin at the top left)
//   drag X1 Y1 X2 Y2        press at one point, move to the other, lift
//   wheel N [X Y]           N wheel notches (N > 0 away from the player) at a point
//   key NAME                press and release a key ("Escape", "F1", "Ctrl+Z", ...)
//   type TEXT               type text into the focused input field
//   wait SECONDS            let the game run
//   until TEXT SECONDS      run until a visible widget shows TEXT; fails after SECONDS
//   expect TEXT             a visible widget shows TEXT now
//   expect-not TEXT         no visible widget shows TEXT now
//   shot FILE               save the frame on screen as PNG
//   repeat N ... end        the steps between, N times (blocks nest)
//
// A line whose first non-blank character is '#' is a comment; blank lines
// are skipped. TEXT is the rest of the line, trimmed; put it in double
// quotes to keep blanks at its ends. Parsing is all-or-nothing: a script
// with one malformed line does not start.

#include <string>
#include <string_view>
#include <vector>

#include "engine/input_types.h"

namespace app {

enum class StepKind { Press, Tap, Drag, Wheel, Key, Type, Wait, Until, Expect, ExpectNot, Shot, Repeat, End };

const char* StepName(StepKind kind);

struct ScriptStep {
  StepKind kind = StepKind::Wait;
  int line = 0;        // 1-based line in the file
  std::string text;    // Press, Type, Until, Expect, ExpectNot, Shot (the file)
  float numbers[4] = {0, 0, 0, 0};  // Tap x y; Drag x1 y1 x2 y2; Wheel x y
  bool hasPoint = false;            // Wheel: a point was given
  int count = 0;                    // Wheel notches; Repeat rounds
  double seconds = 0;               // Wait, Until
  engine::Key key = engine::Key::Unknown;        // Key
  std::vector<engine::Key> modifiers;            // Key: held around it
  int match = -1;  // Repeat: index of its End; End: index of its Repeat
};

struct Script {
  std::string file;  // as named on the command line, for messages
  std::vector<ScriptStep> steps;
};

// Largest script file read, far beyond any flow a person writes.
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Parses script text. False with one line "FILE:LINE: reason" for a line that
// is not a step, a step with wrong or out-of-range arguments, a repeat
// without its end or an end without its repeat, or binary data (a NUL byte
// or text that is not UTF-8).
bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string& error);

// Reads and parses a script file. False with one line naming the file (and
// the line, where there is one) for a file that is missing, unreadable, not
// a regular file, larger than kMaxScriptBytes, binary or malformed.
bool LoadScript(const std::string& path, Script& out, std::string& error);

// The key of a key name, case-insensitive: letters, digits, F1 to F12,
// Escape (Esc), Return (Enter), Tab, Space, Backspace, Delete, Home, End,
// Left, Right, Up, Down, PageUp, PageDown, Plus, Minus. Unknown for others.
engine::Key KeyFromName(std::string_view name);

}  // namespace app
