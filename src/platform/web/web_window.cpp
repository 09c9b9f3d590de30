#include "platform/web/web_window.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

using Type = engine::PlatformEvent::Type;

struct NamedKey {
  const char* code;
  engine::Key key;
};

// KeyboardEvent.code names (the key's place, whatever the layout prints on
// it) of the keys the engine knows beyond letters, digits and F1-F12.
constexpr NamedKey kNamedKeys[] = {
    {"Escape", engine::Key::Escape},       {"Enter", engine::Key::Return},
    {"NumpadEnter", engine::Key::Return},  {"Tab", engine::Key::Tab},
    {"Space", engine::Key::Space},         {"Backspace", engine::Key::Backspace},
    {"Delete", engine::Key::Delete},       {"Home", engine::Key::Home},
    {"End", engine::Key::End},             {"ArrowLeft", engine::Key::Left},
    {"ArrowRight", engine::Key::Right},    {"ArrowUp", engine::Key::Up},
    {"ArrowDown", engine::Key::Down},      {"PageUp", engine::Key::PageUp},
    {"PageDown", engine::Key::PageDown},   {"Equal", engine::Key::Plus},
    {"NumpadAdd", engine::Key::Plus},      {"Minus", engine::Key::Minus},
    {"NumpadSubtract", engine::Key::Minus}, {"ShiftLeft", engine::Key::LeftShift},
    {"ShiftRight", engine::Key::RightShift}, {"ControlLeft", engine::Key::LeftControl},
    {"ControlRight", engine::Key::RightControl},
};

// Letters, digits and function keys are computed from the text, which needs the engine's A to Z,
// Num0 to Num9 and F1 to F12 to be numbered consecutively: "KeyC" gives A + 2. Other names are
// searched in the table, and what is not found is Unknown.
engine::Key KeyFromCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<engine::Key>(static_cast<int>(engine::Key::A) + (code[3] - 'A'));
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return static_cast<engine::Key>(static_cast<int>(engine::Key::Num0) + (code[5] - '0'));
  }
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    int n = 0;
    for (char c : code.substr(1)) {
      // Names such as "Fn" also start with F and have a fitting length.
      if (c < '0' || c > '9') return engine::Key::Unknown;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<engine::Key>(static_cast<int>(engine::Key::F1) + n - 1);
    return engine::Key::Unknown;
  }
  for (const NamedKey& k : kNamedKeys) {
    if (code == k.code) return k.key;
  }
  return engine::Key::Unknown;
}

// One typed character: the event's key is then the character itself (a
// named key such as "Enter" or "Shift" is longer than one code point).
bool IsTypedCharacter(const char* key) {
  // The first byte tells how many bytes one UTF-8 code point takes, and the text must be exactly
  // that long. "é" is C3 A9, two bytes, and passes; "Enter" begins with a one-byte character but
  // has five bytes. Empty text and control characters are refused first.
  const auto* s = reinterpret_cast<const unsigned char*>(key);
  if (!s[0] || s[0] < 0x20 || s[0] == 0x7f) return false;
  const int length = s[0] < 0x80 ? 1 : s[0] < 0xe0 ? 2 : s[0] < 0xf0 ? 3 : 4;
  return static_cast<int>(std::strlen(key)) == length;
}

// One press can queue two events: KeyDown for the key's place and TextInput for the character it
// types. Returning EM_TRUE suppresses the browser's default action, so it is done only when
// something was queued.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  auto* window = static_cast<WebWindow*>(user);
  // The browser keeps its own shortcuts (reload, zoom, copy, full screen,
  // developer tools).
  if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
  const engine::Key key = KeyFromCode(e->code);
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  // Browser shortcuts that need no modifier, which the test above lets through.
  if (key == engine::Key::F5 || key == engine::Key::F11 || key == engine::Key::F12) return EM_FALSE;
  bool used = false;
  // An automatic repeat gives no further KeyDown but still reaches the text branch, so holding a
  // letter keeps typing it.
  if (key != engine::Key::Unknown && !(down && e->repeat)) {
    engine::PlatformEvent ev;
    ev.type = down ? Type::KeyDown : Type::KeyUp;
    ev.key = key;
    window->Push(std::move(ev));
    used = true;
  }
  if (down && IsTypedCharacter(e->key)) {
    engine::PlatformEvent ev;
    ev.type = Type::TextInput;
    ev.text = e->key;
    window->Push(std::move(ev));
    used = true;
  }
  return used ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* window = static_cast<WebWindow*>(user);
  Type t = Type::MouseMove;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) t = Type::MouseDown;
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) t = Type::MouseUp;
  engine::PlatformEvent ev = window->At(t, e->targetX, e->targetY);
  // Browsers report button 0 for a plain move as well, so the button is read only for presses and
  // releases.
  if (t != Type::MouseMove) {
    switch (e->button) {
      case 0: ev.button = engine::MouseButton::Left; break;
      case 1: ev.button = engine::MouseButton::Middle; break;
      case 2: ev.button = engine::MouseButton::Right; break;
      default: return EM_FALSE;  // back and forward stay the browser's
    }
  }
  window->Push(std::move(ev));
  return t == Type::MouseMove ? EM_FALSE : EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* user) {
  auto* window = static_cast<WebWindow*>(user);
  if (e->deltaY == 0 && e->deltaX == 0) return EM_FALSE;
  // One step per event, whatever the device's unit (lines, pixels, pages):
  // the browser's delta is positive towards the user.
  engine::PlatformEvent ev = window->At(Type::MouseWheel, e->mouse.targetX, e->mouse.targetY);
  // The vertical sign is flipped and the horizontal one kept: a deltaY of 120 becomes -1, a deltaX
  // of 120 becomes 1, and an axis without movement stays 0.
  ev.wheel = {e->deltaX > 0 ? 1.0f : e->deltaX < 0 ? -1.0f : 0.0f, e->deltaY < 0 ? 1.0f : e->deltaY > 0 ? -1.0f : 0.0f};
  window->Push(std::move(ev));
  return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* window = static_cast<WebWindow*>(user);
  Type t = Type::TouchMove;
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) t = Type::TouchDown;
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) t = Type::TouchUp;
  if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) t = Type::TouchCancel;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& p = e->touches[i];
    // The list also holds fingers this event is not about; with two fingers down and one moving,
    // only the moving one gives a TouchMove.
    if (!p.isChanged) continue;
    engine::PlatformEvent ev = window->At(t, p.targetX, p.targetY);
    ev.fingerId = static_cast<int>(p.identifier);
    window->Push(std::move(ev));
  }
  // Taken, so that the browser neither scrolls nor sends made-up mouse
  // events after the touch.
  return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  static_cast<WebWindow*>(user)->SetVisible(!e->hidden);
  return EM_FALSE;
}

// Serves both blur and focus, told apart by type. It leaves visible_ alone, since a page can lose
// the keyboard and still be on screen.
EM_BOOL OnBlur(int type, const EmscriptenFocusEvent*, void* user) {
  auto* window = static_cast<WebWindow*>(user);
  engine::PlatformEvent ev;
  ev.type = type == EMSCRIPTEN_EVENT_BLUR ? Type::FocusLost : Type::FocusGained;
  window->Push(std::move(ev));
  return EM_FALSE;
}

}  // namespace

std::unique_ptr<WebWindow> WebWindow::Open(const char* canvas, std::string& error) {
  std::unique_ptr<WebWindow> w(new WebWindow());
  w->canvas_ = canvas;
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  // The window is single-sampled: the graphics presets smooth edges
  // themselves (a multisampled scene buffer or the edge pass), a resolve blit
  // cannot land in a multisampled framebuffer, and at low every sample would
  // be shaded for nothing (on SwiftShader, by the CPU).
  attributes.antialias = EM_FALSE;
  attributes.premultipliedAlpha = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
  if (context <= 0) {
    error = "this browser offers no WebGL 2";
    return nullptr;
  }
  w->context_ = static_cast<int>(context);
  emscripten_webgl_make_context_current(context);
  w->UpdateSize(false);

  void* self = w.get();
  emscripten_set_mousedown_callback(canvas, self, EM_FALSE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(canvas, self, EM_FALSE, OnMouse);
  emscripten_set_wheel_callback(canvas, self, EM_FALSE, OnWheel);
  emscripten_set_touchstart_callback(canvas, self, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(canvas, self, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(canvas, self, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(canvas, self, EM_FALSE, OnTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnKey);
  emscripten_set_visibilitychange_callback(self, EM_FALSE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnBlur);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnBlur);
  return w;
}

WebWindow::~WebWindow() {
  // Clears every listener registered through the html5 API, not just those set in Open. It must
  // happen before the object is gone, because the callbacks point to it.
  emscripten_html5_remove_all_event_listeners();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// CSS positions count down from the top, the engine's up from the bottom. With a ratio of 2 and a
// drawable 600 high, CSS (10, 20) becomes (20, 560).
engine::PlatformEvent WebWindow::At(engine::PlatformEvent::Type type, double cssX, double cssY) const {
  engine::PlatformEvent ev;
  ev.type = type;
  ev.position = {static_cast<float>(cssX * ratio_), static_cast<float>(height_ - cssY * ratio_)};
  return ev;
}

// Repeated reports of the same state queue nothing. The focus events made here are independent of
// OnBlur's, so a reader of the queue must accept two FocusLost in a row.
void WebWindow::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  engine::PlatformEvent ev;
  ev.type = visible ? Type::FocusGained : Type::FocusLost;
  Push(std::move(ev));
}

void WebWindow::UpdateSize(bool report) {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
  ratio_ = emscripten_get_device_pixel_ratio();
  // Written this way round so that NaN is caught as well as zero and negative values.
  if (!(ratio_ > 0)) ratio_ = 1;
  // At least one pixel each way, so a collapsed canvas never gives an empty drawable. 333 CSS
  // pixels at a ratio of 1.5 are 499.5 and round to 500.
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio_)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio_)));
  // Setting a canvas's size clears its contents even when the numbers are the same, so an
  // unchanged size must stop here.
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  emscripten_set_canvas_element_size(canvas_.c_str(), w, h);
  if (!report) return;
  engine::PlatformEvent ev;
  ev.type = Type::Resize;
  ev.width = w;
  ev.height = h;
  Push(std::move(ev));
}

void WebWindow::PollEvents(std::vector<engine::PlatformEvent>& out) {
  // A Resize found now joins the queue behind input that came in since the last poll, and goes out
  // in this same call.
  UpdateSize(true);
  for (engine::PlatformEvent& ev : pending_) out.push_back(std::move(ev));
  pending_.clear();
}

void WebWindow::SetTitle(const char* title) { emscripten_set_window_title(title); }

// Does not touch the stored size; the next PollEvents measures the canvas and reports any change.
void WebWindow::SetFullscreen(bool fullscreen) {
  if (fullscreen) {
    // Only a user's gesture may enter full screen; the request waits for one.
    emscripten_request_fullscreen(canvas_.c_str(), EM_TRUE);
  } else {
    emscripten_exit_fullscreen();
  }
}

}  // namespace platform
