#include "platform/web/web_clipboard.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace platform {
namespace {

EM_JS(void, bs_clipboard_listen, (), {
  if (Module.bsClipboard) return;
  Module.bsClipboard = {pasted : null};
  document.addEventListener('paste', function(event) {
    var data = event.clipboardData ? event.clipboardData.getData('text/plain') : null;
    if (data) Module.bsClipboard.pasted = data;
  });
});

// 1 when the text went to the page's clipboard (the browser may still
// refuse it later; that is logged), 0 when the page may not write it.
EM_JS(int, bs_clipboard_write, (const char* text), {
  if (!window.isSecureContext || !navigator.clipboard || !navigator.clipboard.writeText) return 0;
  var value = UTF8ToString(text);
  if (Module.bsClipboard) Module.bsClipboard.pasted = null;
  navigator.clipboard.writeText(value).catch(function(error) {
    console.warn('battlesim: the page clipboard refused the text: ' + error);
  });
  return 1;
});

// The text pasted since the last call, in memory the caller frees; null
// when there was none.
EM_JS(char*, bs_clipboard_take_pasted, (), {
  if (!Module.bsClipboard || Module.bsClipboard.pasted === null) return 0;
  var value = Module.bsClipboard.pasted;
  Module.bsClipboard.pasted = null;
  var size = lengthBytesUTF8(value) + 1;
  var out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});

}  // namespace

WebClipboard::WebClipboard() { bs_clipboard_listen(); }

std::string WebClipboard::GetText() {
  if (char* pasted = bs_clipboard_take_pasted()) {
    memory_ = pasted;
    std::free(pasted);
  }
  return memory_;
}

bool WebClipboard::SetText(const std::string& text) {
  memory_ = text;
  bs_clipboard_write(text.c_str());
  // In memory either way: the game pastes it back even where the page may
  // not write its clipboard.
  return true;
}

}  // namespace platform
