#include "script_runner.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace app {
namespace {

using engine::PlatformEvent;
using Type = engine::PlatformEvent::Type;

// Frames a drag moves over, between its press and its release.
constexpr int kDragFrames = 10;
// A text less opaque than this is not seen.
constexpr float kMinAlpha = 0.05f;
// The finger the script taps with; the player's own are dropped meanwhile.
constexpr int kFinger = 0;

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

engine::Rect Intersect(const engine::Rect& a, const engine::Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

engine::Rect ScreenRect() {
  return {0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}

std::string PathOf(const engine::GameObject& object) {
  std::string path = object.name();
  for (const engine::Transform* t = object.transform().parent(); t; t = t->parent()) {
    path = t->gameObject().name() + "/" + path;
  }
  return path;
}

bool IsWithin(const engine::GameObject* hit, const engine::GameObject& widget) {
  for (const engine::GameObject* o = hit; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    if (o == &widget) return true;
  }
  return false;
}

// Whether a selectable is named, reached by path, or labelled want.
bool WidgetMatches(const engine::GameObject& widget, const std::string& want) {
  if (widget.name() == want) return true;
  if (want.find('/') != std::string::npos) {
    const std::string path = PathOf(widget);
    if (path == want || (path.size() > want.size() && path.compare(path.size() - want.size(), want.size(), want) == 0 &&
                         path[path.size() - want.size() - 1] == '/')) {
      return true;
    }
  }
  const auto labelled = [&](const engine::GameObject& scope) {
    std::vector<engine::Text*> labels;
    scope.GetComponentsInChildren<engine::Text>(labels);
    for (const engine::Text* label : labels) {
      if (label->isActiveAndEnabled() && TextMatches(label->text, want)) return true;
    }
    return false;
  };
  if (labelled(widget)) return true;
  // A card whose caption sits beside its button rather than on it: the
  // parent's texts label the widget when it is the parent's only one.
  const engine::Transform* parent = widget.transform().parent();
  if (!parent || parent->gameObject().GetComponent<engine::Selectable>()) return false;
  std::vector<engine::Selectable*> widgets;
  parent->gameObject().GetComponentsInChildren<engine::Selectable>(widgets);
  return widgets.size() == 1 && labelled(parent->gameObject());
}

// Active widgets that a tap at their centre reaches, in creation order.
template <typename Visit>
void ForEachReachableWidget(Visit&& visit) {
  const engine::Rect screen = ScreenRect();
  engine::GameObject::ForEachObject(false, [&](engine::GameObject& object) {
    if (!object.activeInHierarchy()) return true;
    const engine::Selectable* selectable = object.GetComponent<engine::Selectable>();
    const engine::RectTransform* rect = object.GetComponent<engine::RectTransform>();
    if (!selectable || !rect || !selectable->isActiveAndEnabled() || !engine::Canvas::Of(object)) return true;
    const engine::Rect onScreen = Intersect(rect->GetScreenRect(), screen);
    if (onScreen.width <= 0 || onScreen.height <= 0) return true;
    const glm::vec2 centre = onScreen.center();
    if (!IsWithin(engine::EventSystem::Raycast(centre), object)) return true;
    return visit(object, centre);
  });
}

std::string Quoted(const std::string& text) {
  std::string q = "\"";
  for (const char c : text) {
    if (c == '\n') {
      q += "\\n";
    } else if (c == '"') {
      q += "\\\"";
    } else {
      q += c;
    }
  }
  return q + "\"";
}

}  // namespace

bool TextMatches(const std::string& shown, const std::string& want) {
  const std::string_view w = Trimmed(want);
  if (w.empty()) return false;
  if (Trimmed(shown) == w) return true;
  std::size_t start = 0;
  while (start <= shown.size()) {
    std::size_t end = shown.find('\n', start);
    if (end == std::string::npos) end = shown.size();
    if (Trimmed(std::string_view(shown).substr(start, end - start)) == w) return true;
    start = end + 1;
  }
  return false;
}

std::vector<ShownText> VisibleTexts() {
  std::vector<ShownText> shown;
  if (!engine::Engine::HasCurrent()) return shown;
  // The UI in drawing order, as the engine walks it: root canvases by
  // sorting order (then creation), each depth-first in sibling order.
  std::vector<engine::Canvas*> canvases;
  engine::GameObject::ForEachObject(false, [&](engine::GameObject& object) {
    engine::Canvas* canvas = object.GetComponent<engine::Canvas>();
    const engine::Transform* parent = object.transform().parent();
    if (canvas && canvas->isActiveAndEnabled() && (!parent || !engine::Canvas::Of(parent->gameObject()))) {
      canvases.push_back(canvas);
    }
    return true;
  });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const engine::Canvas* a, const engine::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  struct Drawn {
    const engine::Text* text;
    engine::Rect rect;
    int order;
  };
  std::vector<Drawn> texts;
  std::unordered_map<const engine::GameObject*, int> order;
  const std::function<void(engine::GameObject&, const engine::Rect&, float)> walk =
      [&](engine::GameObject& node, const engine::Rect& canvasRect, float scale) {
        if (!node.activeInHierarchy() || node.destroyQueued()) return;
        const int index = static_cast<int>(order.size());
        order[&node] = index;
        const engine::Text* text = node.GetComponent<engine::Text>();
        if (text && text->isActiveAndEnabled() && !text->text.empty() && text->drawColor().a >= kMinAlpha) {
          texts.push_back({text,
                           {canvasRect.x * scale, canvasRect.y * scale, canvasRect.width * scale,
                            canvasRect.height * scale},
                           index});
        }
        for (engine::Transform* child : node.transform().children()) {
          const engine::RectTransform* rt = child->gameObject().GetComponent<engine::RectTransform>();
          walk(child->gameObject(), rt ? rt->RectIn(canvasRect) : canvasRect, scale);
        }
      };
  for (engine::Canvas* canvas : canvases) walk(canvas->gameObject(), canvas->canvasRect(), canvas->scaleFactor());
  const engine::Rect screen = ScreenRect();
  for (const Drawn& d : texts) {
    const engine::Rect seen = Intersect(d.rect, screen);
    if (seen.width <= 0 || seen.height <= 0) continue;
    const glm::vec2 c = seen.center();
    // Hidden when something drawn later takes the pointer at its centre: a
    // popup, or the blocker behind one.
    const engine::GameObject* top = engine::EventSystem::Raycast(c);
    const auto above = top ? order.find(top) : order.end();
    if (above != order.end() && above->second > d.order) continue;
    shown.push_back({d.text->text, c.x, screen.height - c.y});
  }
  return shown;
}

bool FindPressPoint(const std::string& text, float& x, float& y) {
  bool found = false;
  ForEachReachableWidget([&](engine::GameObject& widget, const glm::vec2& centre) {
    if (!WidgetMatches(widget, text)) return true;
    // Of several that a tap reaches, the last made: a popup's button rather
    // than the screen's own of the same name.
    x = centre.x;
    y = centre.y;
    found = true;
    return true;
  });
  if (found) return true;
  const std::vector<ShownText> texts = VisibleTexts();
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
    if (TextMatches(it->text, text)) {
      x = it->x;
      y = static_cast<float>(engine::Screen::height()) - it->y;
      return true;
    }
  }
  return false;
}

ScriptRunner::ScriptRunner(const Script& script, ScriptHooks hooks, std::FILE* out, std::FILE* err)
    : script_(script), hooks_(std::move(hooks)), out_(out), err_(err) {}

void ScriptRunner::Frame() {
  hooks_.frame(kScriptFrameSeconds);
  ++frames_;
}

void ScriptRunner::Frames(int count) {
  for (int i = 0; i < count && !hooks_.quit(); ++i) Frame();
}

std::string ScriptRunner::Where(const ScriptStep& step) const {
  std::string where = script_.file + ":" + std::to_string(step.line);
  for (const Round& r : rounds_) {
    where += " (round " + std::to_string(r.round) + " of " + std::to_string(r.rounds) + " of the repeat on line " +
             std::to_string(script_.steps[r.step].line) + ")";
  }
  return where;
}

bool ScriptRunner::Fail(const ScriptStep& step, const std::string& reason, bool showScreen) {
  std::fprintf(err_, "battlesim: %s: %s\n", Where(step).c_str(), reason.c_str());
  if (showScreen) {
    const std::vector<ShownText> texts = VisibleTexts();
    std::fprintf(err_, "battlesim: on screen (scene %s, after %lld frames):\n",
                 engine::SceneManager::GetActiveScene().name().c_str(), static_cast<long long>(frames_));
    for (const ShownText& t : texts) std::fprintf(err_, "  %s\n", Quoted(t.text).c_str());
    if (texts.empty()) std::fputs("  (no text)\n", err_);
    std::vector<std::string> names;
    ForEachReachableWidget([&](engine::GameObject& widget, const glm::vec2&) {
      names.push_back(widget.name());
      return true;
    });
    if (!names.empty()) {
      std::string line;
      for (const std::string& n : names) line += (line.empty() ? "" : ", ") + n;
      std::fprintf(err_, "battlesim: widgets that take a press: %s\n", line.c_str());
    }
  }
  std::fflush(err_);
  return false;
}

bool ScriptRunner::OnScreen(const std::string& text) const {
  for (const ShownText& t : VisibleTexts()) {
    if (TextMatches(t.text, text)) return true;
  }
  bool named = false;
  ForEachReachableWidget([&](engine::GameObject& widget, const glm::vec2&) {
    named = WidgetMatches(widget, text);
    return !named;
  });
  return named;
}

bool ScriptRunner::PointInWindow(const ScriptStep& step, float x, float y) {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (x < w && y < h) return true;
  char size[48];
  std::snprintf(size, sizeof(size), "%dx%d", w, h);
  char point[64];
  std::snprintf(point, sizeof(point), "%g %g", static_cast<double>(x), static_cast<double>(y));
  return Fail(step, std::string("the point ") + point + " lies outside the " + size + " window", false);
}

bool ScriptRunner::Tap(const ScriptStep&, float engineX, float engineY) {
  PlatformEvent down;
  down.type = Type::TouchDown;
  down.fingerId = kFinger;
  down.position = {engineX, engineY};
  engine::Input::QueueEvent(down);
  Frame();
  PlatformEvent up = down;
  up.type = Type::TouchUp;
  engine::Input::QueueEvent(up);
  Frame();
  Frame();
  pointer_ = down.position;
  return true;
}

bool ScriptRunner::Step(const ScriptStep& step) {
  const float h = static_cast<float>(engine::Screen::height());
  switch (step.kind) {
    case StepKind::Press: {
      float x = 0, y = 0;
      if (!FindPressPoint(step.text, x, y)) {
        return Fail(step, "press " + Quoted(step.text) + ": no widget on screen is named or labelled so");
      }
      return Tap(step, x, y);
    }
    case StepKind::Tap:
      if (!PointInWindow(step, step.numbers[0], step.numbers[1])) return false;
      return Tap(step, step.numbers[0], h - step.numbers[1]);
    case StepKind::Drag: {
      for (int i = 0; i < 4; i += 2) {
        if (!PointInWindow(step, step.numbers[i], step.numbers[i + 1])) return false;
      }
      const glm::vec2 from{step.numbers[0], h - step.numbers[1]};
      const glm::vec2 to{step.numbers[2], h - step.numbers[3]};
      PlatformEvent e;
      e.fingerId = kFinger;
      e.type = Type::TouchDown;
      e.position = from;
      engine::Input::QueueEvent(e);
      Frame();
      e.type = Type::TouchMove;
      for (int i = 1; i <= kDragFrames; ++i) {
        e.position = from + (to - from) * (static_cast<float>(i) / kDragFrames);
        engine::Input::QueueEvent(e);
        Frame();
      }
      e.type = Type::TouchUp;
      engine::Input::QueueEvent(e);
      Frame();
      Frame();
      pointer_ = to;
      return true;
    }
    case StepKind::Wheel: {
      glm::vec2 at = pointer_;
      if (step.hasPoint) {
        if (!PointInWindow(step, step.numbers[0], step.numbers[1])) return false;
        at = {step.numbers[0], h - step.numbers[1]};
      } else if (at.x < 0) {
        at = {static_cast<float>(engine::Screen::width()) / 2, h / 2};
      }
      PlatformEvent move;
      move.type = Type::MouseMove;
      move.position = at;
      engine::Input::QueueEvent(move);
      PlatformEvent wheel;
      wheel.type = Type::MouseWheel;
      wheel.position = at;
      wheel.wheel = {0, static_cast<float>(step.count)};
      engine::Input::QueueEvent(wheel);
      Frame();
      pointer_ = at;
      return true;
    }
    case StepKind::Key: {
      PlatformEvent e;
      e.type = Type::KeyDown;
      for (const engine::Key m : step.modifiers) {
        e.key = m;
        engine::Input::QueueEvent(e);
      }
      e.key = step.key;
      engine::Input::QueueEvent(e);
      Frame();
      e.type = Type::KeyUp;
      engine::Input::QueueEvent(e);
      for (auto it = step.modifiers.rbegin(); it != step.modifiers.rend(); ++it) {
        e.key = *it;
        engine::Input::QueueEvent(e);
      }
      Frame();
      Frame();
      return true;
    }
    case StepKind::Type: {
      PlatformEvent e;
      e.type = Type::TextInput;
      e.text = step.text;
      engine::Input::QueueEvent(e);
      Frame();
      return true;
    }
    case StepKind::Wait:
      Frames(static_cast<int>(std::ceil(step.seconds / kScriptFrameSeconds - 1e-9)));
      return true;
    case StepKind::Until: {
      const int most = static_cast<int>(std::ceil(step.seconds / kScriptFrameSeconds - 1e-9));
      for (int i = 0; !OnScreen(step.text); ++i) {
        if (i >= most || hooks_.quit()) {
          char seconds[32];
          std::snprintf(seconds, sizeof(seconds), "%g", step.seconds);
          return Fail(step, "until " + Quoted(step.text) + ": not on screen within " + seconds + " s");
        }
        Frame();
      }
      // What showed up with the text has its first frame still to come (a
      // popup that lays itself out as it starts): let it run.
      Frame();
      return true;
    }
    case StepKind::Expect:
      if (OnScreen(step.text)) return true;
      return Fail(step, "expect " + Quoted(step.text) + ": not on screen");
    case StepKind::ExpectNot:
      if (!OnScreen(step.text)) return true;
      return Fail(step, "expect-not " + Quoted(step.text) + ": it is on screen");
    case StepKind::Shot: {
      if (!hooks_.shot) {
        std::fprintf(out_, "battlesim: %s: shot %s skipped: nothing is drawn without a window\n",
                     Where(step).c_str(), step.text.c_str());
        return true;
      }
      std::string error;
      if (!hooks_.shot(step.text, error)) return Fail(step, "shot " + step.text + ": " + error, false);
      ++frames_;
      return true;
    }
    case StepKind::Repeat:
    case StepKind::End:
      return true;
  }
  return true;
}

int ScriptRunner::Run() {
  rounds_.clear();
  // The first step sees the first scene as its first frame shows it.
  if (frames_ == 0 && !hooks_.quit()) Frame();
  std::size_t i = 0;
  while (i < script_.steps.size()) {
    const ScriptStep& step = script_.steps[i];
    if (hooks_.quit()) {
      Fail(step, std::string("the game quit before this step (") + StepName(step.kind) + ")");
      return 1;
    }
    if (step.kind == StepKind::Repeat) {
      rounds_.push_back({i, 1, step.count});
      ++i;
      continue;
    }
    if (step.kind == StepKind::End) {
      Round& r = rounds_.back();
      if (r.round < r.rounds) {
        ++r.round;
        i = r.step + 1;
      } else {
        rounds_.pop_back();
        ++i;
      }
      continue;
    }
    if (!Step(step)) return 1;
    ++i;
  }
  std::fprintf(out_, "battlesim: script %s passed (%zu steps, %lld frames, %.1f s of game time)\n",
               script_.file.c_str(), script_.steps.size(), static_cast<long long>(frames_),
               static_cast<double>(frames_) * kScriptFrameSeconds);
  std::fflush(out_);
  return 0;
}

void ScriptInputFilter::PollEvents(std::vector<engine::PlatformEvent>& out) {
  scratch_.clear();
  window_.PollEvents(scratch_);
  for (engine::PlatformEvent& e : scratch_) {
    switch (e.type) {
      case Type::Quit:
      case Type::Resize:
      case Type::FocusLost:
      case Type::FocusGained:
        out.push_back(std::move(e));
        break;
      default:
        break;
    }
  }
}

}  // namespace app
