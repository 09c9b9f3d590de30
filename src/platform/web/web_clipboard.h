#pragma once
// The page's clipboard, for engine::Clipboard in the browser.
//
// A copy goes to navigator.clipboard when the page may write it (a secure
// page: https or the local host; the browser asks nothing for a write
// during a click) and is kept in memory as well, so that a page that is
// not allowed, or a browser without the asynchronous clipboard, still
// pastes within the game. Reading the page's clipboard is asynchronous and
// asks the player for leave in most browsers, so a paste is taken from the
// page's paste event instead (Ctrl+V or the browser's Paste over the
// game): the text pasted last, else the game's own last copy.

#include "engine/clipboard.h"

namespace platform {

class WebClipboard final : public engine::ClipboardBackend {
 public:
  // Listens for the page's paste events.
  WebClipboard();
  std::string GetText() override;
  bool SetText(const std::string& text) override;

 private:
  std::string memory_;
};

}  // namespace platform
