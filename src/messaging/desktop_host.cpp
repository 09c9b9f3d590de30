#include "messaging/desktop_host.h"

#include <cmath>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "messaging/android_tool.h"

namespace {

struct Panel {
  DesktopAdOverlay::Mode mode;
  const char* title;
  const char* body;
};

Panel PanelFor(const std::string& method) {
  if (method == "GameVideo1") {
    return {DesktopAdOverlay::Mode::RewardedVideo, "Rewarded video",
            "Watch to the end to collect the reward."};
  }
  if (method == "ChaPing") return {DesktopAdOverlay::Mode::Interstitial, "Advertisement", ""};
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
  if (engine::GameObject::Find(kOverlayName) != nullptr) {
    engine::Debug::Log(">>>>> desktop host: " + method + " dropped, an overlay is showing");
    return;
  }
  const Panel panel = PanelFor(method);
  engine::GameObject* root = engine::GameObject::Create(kOverlayName);
  engine::GameObject::DontDestroyOnLoad(root);
  DesktopAdOverlay* overlay = root->AddComponent<DesktopAdOverlay>();
  overlay->mode = panel.mode;
  overlay->kind = args.empty() ? std::string() : args[0];
  overlay->remaining = panel.mode == DesktopAdOverlay::Mode::RewardedVideo  ? kVideoSeconds
                       : panel.mode == DesktopAdOverlay::Mode::Interstitial ? kInterstitialSeconds
                                                                            : 0.0f;
}

void DesktopAdOverlay::Update() {
  if (finished_ || mode == Mode::Info) return;
  remaining -= engine::Time::unscaledDeltaTime();
  if (remaining > 0) return;
  finished_ = true;
  engine::GameObject::Destroy(&gameObject());
  if (mode == Mode::RewardedVideo) {
    engine::GameObject::SendMessageTo(AndroidTool::objName, "AdSuccessCallBack", kind);
  }
}

void DesktopAdOverlay::Close() {
  if (finished_) return;
  finished_ = true;
  engine::GameObject::Destroy(&gameObject());
}
