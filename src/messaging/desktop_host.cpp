/*
 * Turns a host method name into an overlay on the screen. Call filters the name, builds the
 * overlay on first use and hands the texts from PanelFor to Show. Show activates the overlay's
 * object; Update then counts the time down, hides the object and, for a video, sends the reward
 * message. Close only hides the object, so a video cut short never gets to the line that sends the
 * message.
 */
#include "messaging/desktop_host.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "messaging/android_tool.h"

namespace {

// Both texts point at string literals, so a Panel can be copied and kept without regard to
// lifetime.
struct Panel {
  DesktopAdOverlay::Mode mode;
  const char* title;
  const char* body;
};

// The last return serves "Hide". Call rejects unknown names beforehand, so a name added to its
// list without a branch here would show the privacy text.
Panel PanelFor(const std::string& method) {
  if (method == "GameVideo1") {
    return {DesktopAdOverlay::Mode::RewardedVideo, "Rewarded video",
            "Watch to the end to collect the reward."};
  }
  if (method == "ChaPing") {
    return {DesktopAdOverlay::Mode::Interstitial, "Advertisement", "The game goes on in a moment."};
  }
  if (method == "KeFu") {
    return {DesktopAdOverlay::Mode::Info, "Customer service",
            "Questions or problems? Write to the developers from the game's home page."};
  }
  if (method == "MoreGame") {
    return {DesktopAdOverlay::Mode::Info, "More games",
            "Other games of the developers are listed on their home page."};
  }
  return {DesktopAdOverlay::Mode::Info, "Privacy",
          "The desktop game stores only your progress, on this computer. It sends nothing anywhere."};
}

}  // namespace

void DesktopHost::Call(const std::string& method, const std::vector<std::string>& args) {
  if (method == "QuitGame") {
    engine::Application::Quit();
    return;
  }
  if (method != "GameVideo1" && method != "ChaPing" && method != "KeFu" && method != "MoreGame" &&
      method != "Hide") {
    engine::Debug::LogWarning(">>>>> desktop host has no method " + method);
    return;
  }
  // The weak reference reads null before the first call and again once the overlay object is gone;
  // in both cases a new overlay is built.
  DesktopAdOverlay* overlay = overlay_.Get();
  if (overlay == nullptr) {
    overlay = Build();
    overlay_ = overlay;
  }
  // Checked before Show, because Show would overwrite the kind and restart the countdown of a
  // video that is still playing.
  if (overlay->showing()) {
    engine::Debug::Log(">>>>> desktop host: " + method + " dropped, an overlay is showing");
    return;
  }
  const Panel panel = PanelFor(method);
  overlay->Show(panel.mode, args.empty() ? std::string() : args[0], panel.title, panel.body);
}

namespace {

// The new object already has its RectTransform placed on return, so callers add only what it draws
// or does.
engine::GameObject* Widget(engine::GameObject& parent, const char* name, const glm::vec2& anchor,
                           const glm::vec2& size, const glm::vec2& offset) {
  engine::GameObject* object = engine::GameObject::Create(name, &parent.transform());
  object->AddComponent<engine::RectTransform>()->Place(anchor, size, offset);
  return object;
}

engine::Text* Label(engine::GameObject& parent, const char* name, float fontSize, const glm::vec2& offset,
                    const glm::vec2& size) {
  engine::Text* label = Widget(parent, name, {0.5f, 0.5f}, size, offset)->AddComponent<engine::Text>();
  label->fontSize = fontSize;
  label->alignment = engine::TextAnchor::MiddleCenter;
  return label;
}

}  // namespace

DesktopAdOverlay* DesktopHost::Build() {
  engine::GameObject* root = engine::GameObject::Create(kOverlayName);
  engine::GameObject::DontDestroyOnLoad(root);
  // Inactive from the start, so that showing() is false for a fresh overlay. Otherwise Call would
  // drop the very request that caused it to be built.
  root->SetActive(false);
  engine::Canvas* canvas = root->AddComponent<engine::Canvas>();
  // The sizes below relate to this reference: the 640 by 360 panel takes half of it in each
  // direction.
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 0.5f;
  canvas->sortingOrder = 1000;
  root->AddComponent<engine::RectTransform>()->Stretch();
  DesktopAdOverlay* overlay = root->AddComponent<DesktopAdOverlay>();

  // Takes every pointer hit, so nothing underneath reacts while it shows.
  engine::GameObject* shade = engine::GameObject::Create("Shade", &root->transform());
  shade->AddComponent<engine::RectTransform>()->Stretch();
  shade->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.85f);

  engine::GameObject* panel = Widget(*root, "Panel", {0.5f, 0.5f}, {640, 360}, {0, 0});
  panel->AddComponent<engine::Image>()->color = engine::Color(0.16f, 0.18f, 0.2f, 1);
  engine::Text* title = Label(*panel, "Title", 36, {0, 120}, {600, 60});
  title->bold = true;
  overlay->title = title;
  overlay->body = Label(*panel, "Body", 22, {0, 30}, {580, 100});
  overlay->countdown = Label(*panel, "Countdown", 26, {0, -60}, {600, 40});

  engine::GameObject* close = Widget(*panel, "Close", {0.5f, 0.5f}, {200, 56}, {0, -135});
  close->AddComponent<engine::Image>()->color = engine::Color(0.75f, 0.2f, 0.2f, 1);
  engine::Button* button = close->AddComponent<engine::Button>();
  Label(*close, "Text", 24, {0, 0}, {200, 56})->text = "Close";
  // The lambda captures a bare pointer, which relies on the button, a descendant of the overlay's
  // object, not outliving the overlay.
  button->onClick.AddListener(overlay, [overlay] { overlay->Close(); });
  return overlay;
}

// The mode and the remaining time are set before Refresh, which reads both, and the object is
// activated last, so it appears with its new texts.
void DesktopAdOverlay::Show(Mode mode_, const std::string& kind_, const std::string& title_,
                            const std::string& body_) {
  mode = mode_;
  kind = kind_;
  // An information panel gets 0, but Update returns before it looks at the time in that mode, so
  // the panel stays until it is closed.
  remaining = mode == Mode::RewardedVideo  ? DesktopHost::kVideoSeconds
              : mode == Mode::Interstitial ? DesktopHost::kInterstitialSeconds
                                           : 0.0f;
  if (engine::Text* text = title.Get()) text->text = title_;
  if (engine::Text* text = body.Get()) text->text = body_;
  Refresh();
  gameObject().SetActive(true);
}

bool DesktopAdOverlay::showing() const { return gameObject().activeSelf(); }

void DesktopAdOverlay::Update() {
  if (mode == Mode::Info) return;
  remaining -= engine::Time::unscaledDeltaTime();
  if (remaining > 0) {
    Refresh();
    return;
  }
  // Hidden before the message goes out, so a handler that asks for another overlay finds showing()
  // false and is not turned away by Call.
  gameObject().SetActive(false);
  if (mode == Mode::RewardedVideo) {
    engine::GameObject::SendMessageTo(AndroidTool::objName, "AdSuccessCallBack", kind);
  }
}

void DesktopAdOverlay::Close() { gameObject().SetActive(false); }

std::string DesktopAdOverlay::CountdownText() const {
  // Rounded up to the seconds still to go: 4.2 left reads 5 and 0.3 left reads 1. The lower bound
  // keeps an overrun from giving a negative number.
  const int seconds = static_cast<int>(std::ceil(std::max(remaining, 0.0f)));
  switch (mode) {
    case Mode::RewardedVideo:
      return "Reward in " + std::to_string(seconds) + " s";
    case Mode::Interstitial:
      return "Closes in " + std::to_string(seconds) + " s";
    case Mode::Info:
      break;
  }
  return std::string();
}

// For an information panel the text is empty, which wipes the countdown an earlier video left in
// the reused widget.
void DesktopAdOverlay::Refresh() {
  if (engine::Text* text = countdown.Get()) text->text = CountdownText();
}
