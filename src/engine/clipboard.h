#pragma once
// The system clipboard, text only. A backend (the SDL window's) is installed
// by the program that has one; without one, as headless and in scripts, the
// clipboard is a text kept in memory, so copy and paste still meet within
// the process and never reach the user's own clipboard.

#include <string>
#include <string_view>

namespace engine {

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  // The clipboard's text; empty when it holds none.
  virtual std::string GetText() = 0;
  // False when the system refused it.
  virtual bool SetText(const std::string& text) = 0;
};

class Clipboard {
 public:
  static std::string GetText();
  static bool SetText(std::string_view text);
  // backend null: back to the text in memory, which starts empty again.
  static void SetBackend(ClipboardBackend* backend);
};

}  // namespace engine
