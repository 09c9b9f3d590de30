#include "messaging/desktop_host.h"

#include <algorithm>
#include <cmath>

#include "progress/lang.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "messaging/android_tool.h"
#include "messaging/notification.h"
#include "messaging/notification_center.h"

namespace {

bool IsServiceMethod(const std::string& method) {
  return method == "KeFu" || method == "MoreGame" || method == "Hide";
}

DesktopAdOverlay::Request ServicePanel(const std::string& method) {
  DesktopAdOverlay::Request r;
  r.mode = DesktopAdOverlay::Mode::Info;
  if (method == "KeFu") {
    r.title = "Customer service";
    r.body = "Questions or problems? Write to the developers from the game's home page.";
  } else if (method == "MoreGame") {
    r.title = "More games";
    r.body = "Other games of the developers are listed on their home page.";
  } else {
    r.title = "Privacy";
    r.body = "The desktop game stores only your progress, on this computer. It sends nothing anywhere.";
  }
  return r;
}

void Present(DesktopAdOverlay& overlay, const DesktopAdOverlay::Request& request, const std::string& method) {
  if (!overlay.Show(request)) engine::Debug::Log(">>>>> desktop host: " + method + " dropped, an overlay is showing");
}

}  // namespace

void DesktopHost::Call(const std::string& method, const std::vector<std::string>& args) {
  if (method == "QuitGame") {
    engine::Application::Quit();
    return;
  }
  if (IsServiceMethod(method)) {
    Present(Overlay(), ServicePanel(method), method);
    return;
  }
  if (method == AndroidTool::gameVideo2) return;  // no provider: no interstitial, no wait
  if (method == AndroidTool::gameVideo1) {
    engine::Debug::LogWarning(">>>>> no ad provider on this platform: no rewarded video" +
                              (args.empty() ? std::string() : " for kind " + args[0]));
    return;
  }
  engine::Debug::LogWarning(">>>>> desktop host has no method " + method);
}

DesktopAdOverlay& DesktopHost::Overlay() {
  DesktopAdOverlay* overlay = overlay_.Get();
  if (overlay == nullptr) {
    overlay = Build();
    overlay_ = overlay;
  }
  return *overlay;
}

void SimulatedAdsHost::Call(const std::string& method, const std::vector<std::string>& args) {
  if (method == AndroidTool::gameVideo1) {
    DesktopAdOverlay::Request r;
    r.mode = DesktopAdOverlay::Mode::RewardedVideo;
    r.seconds = kVideoSeconds;
    r.kind = args.empty() ? std::string() : args[0];
    r.title = "Rewarded video";
    r.body = "Watch to the end to collect the reward.";
    Present(Overlay(), r, method);
  } else if (method == AndroidTool::gameVideo2) {
    Show();
  } else {
    DesktopHost::Call(method, args);
  }
}

const std::string& SimulatedAdsHost::Name() const {
  static const std::string name = "simulate";
  return name;
}

void SimulatedAdsHost::Show() {
  DesktopAdOverlay::Request r;
  r.mode = DesktopAdOverlay::Mode::Interstitial;
  r.seconds = kInterstitialSeconds;
  r.title = "Advertisement";
  r.body = "The game goes on in a moment.";
  Present(Overlay(), r, AndroidTool::gameVideo2);
}

void SimulatedAdsHost::Show(const std::string& zoneId) {
  DesktopAdOverlay::Request r;
  r.mode = DesktopAdOverlay::Mode::RewardedVideo;
  r.seconds = kVideoSeconds;
  r.zoneId = zoneId;
  r.title = "Rewarded video";
  r.body = "Watch to the end to collect the reward.";
  Present(Overlay(), r, "video of zone " + zoneId);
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

DesktopHost::PanelBuilder& DesktopHost::panelBuilder() {
  static PanelBuilder builder;
  return builder;
}

DesktopAdOverlay* DesktopHost::Build() {
  engine::GameObject* root = engine::GameObject::Create(kOverlayName);
  engine::GameObject::DontDestroyOnLoad(root);
  root->SetActive(false);
  engine::Canvas* canvas = root->AddComponent<engine::Canvas>();
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 0.5f;
  canvas->sortingOrder = 1000;
  root->AddComponent<engine::RectTransform>()->Stretch();
  DesktopAdOverlay* overlay = root->AddComponent<DesktopAdOverlay>();

  // Takes every pointer hit, so nothing underneath reacts while it shows.
  engine::GameObject* shade = engine::GameObject::Create("Shade", &root->transform());
  shade->AddComponent<engine::RectTransform>()->Stretch();
  shade->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.85f);
  if (panelBuilder()) {
    panelBuilder()(*root, *overlay);
    return overlay;
  }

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
  Label(*close, "Text", 24, {0, 0}, {200, 56})->text = Lang::Text("Close");
  button->onClick.AddListener(overlay, [overlay] { overlay->Close(); });
  return overlay;
}

bool DesktopAdOverlay::Show(const Request& request) {
  if (showing()) return false;
  mode = request.mode;
  kind = request.kind;
  zoneId = request.zoneId;
  remaining = mode == Mode::Info ? 0.0f : request.seconds;
  if (engine::Text* text = title.Get()) text->text = Lang::Text(request.title);
  if (engine::Text* text = body.Get()) text->text = Lang::Text(request.body);
  Refresh();
  gameObject().SetActive(true);
  return true;
}

bool DesktopAdOverlay::showing() const { return gameObject().activeSelf(); }

void DesktopAdOverlay::Update() {
  if (mode == Mode::Info) return;
  remaining -= engine::Time::unscaledDeltaTime();
  if (remaining > 0) {
    Refresh();
    return;
  }
  gameObject().SetActive(false);
  if (mode != Mode::RewardedVideo) return;
  if (zoneId.empty()) {
    engine::GameObject::SendMessageTo(AndroidTool::objName, "AdSuccessCallBack", kind);
  } else {
    ReportWatch(EAdsResult::Finished);
  }
}

void DesktopAdOverlay::Close() {
  if (!showing()) return;
  gameObject().SetActive(false);
  if (mode == Mode::RewardedVideo && !zoneId.empty()) ReportWatch(EAdsResult::Skipped);
}

void DesktopAdOverlay::ReportWatch(EAdsResult result) {
  NotificationCenter* center = NotificationCenter::Instance();
  if (center == nullptr) return;
  center->SendNotification(Message::AdsManager_Ads_WatchFinished,
                           NotificationUserInfo{{"zoneId", zoneId}, {"result", static_cast<int32_t>(result)}});
}

std::string DesktopAdOverlay::CountdownText() const {
  const int seconds = static_cast<int>(std::ceil(std::max(remaining, 0.0f)));
  switch (mode) {
    case Mode::RewardedVideo:
      return Lang::Format("Reward in {0} s", {std::to_string(seconds)});
    case Mode::Interstitial:
      return Lang::Format("Closes in {0} s", {std::to_string(seconds)});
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
