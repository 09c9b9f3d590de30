#pragma once
// The hosts of the desktop and browser builds.
//
// DesktopHost has no ad provider: a rewarded video or an interstitial asked
// of it shows nothing, costs no time and pays nothing (the screens do not
// offer videos here, so a request means a screen forgot to ask). The service
// buttons show an information panel; "QuitGame" ends the program.
//
// SimulatedAdsHost (`battlesim --ads simulate`) plays the provider's part,
// for tests and for trying the flow: a rewarded video is an overlay with a
// countdown and a close button, and the host's callback "AdSuccessCallBack"
// goes to "AndroidObj" only when the countdown ran out; closing it early pays
// nothing. An interstitial is a short overlay that closes itself. As the ads
// platform of the notification path it plays a zone's video the same way
// and reports the end on the scene's notification centre
// ("AdsManager_Ads_WatchFinished": Finished when watched to the end, Skipped
// when closed early).
//
// One overlay shows at a time, above every screen and across scene loads; a
// request that arrives while it is showing is logged and dropped. The overlay
// is built once per engine and hidden, not destroyed, when it closes. The
// countdown runs on real time, so a paused game (time scale 0) still plays
// its video.

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "messaging/ads.h"
#include "messaging/native_host.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class DesktopAdOverlay;

class DesktopHost : public NativeHost {
 public:
  static constexpr const char* kOverlayName = "DesktopHostOverlay";

  void Call(const std::string& method, const std::vector<std::string>& args) override;
  bool HasAdProvider() const override { return false; }

  // Builds the overlay's panel under the overlay's root in the screens'
  // look: a "Panel" holding the texts "Title", "Body" and "Countdown" (set
  // on the overlay) and a button "Close" that calls DesktopAdOverlay::Close.
  // The screens' builders set it; unset, the panel is plain.
  using PanelBuilder = std::function<void(engine::GameObject& root, DesktopAdOverlay& overlay)>;
  static PanelBuilder& panelBuilder();

 protected:
  // The overlay, built on first use.
  DesktopAdOverlay& Overlay();

 private:
  static DesktopAdOverlay* Build();

  engine::WeakRef<DesktopAdOverlay> overlay_;
};

class SimulatedAdsHost : public DesktopHost, public IAdsPlatform {
 public:
  static constexpr float kVideoSeconds = 5.0f;
  static constexpr float kInterstitialSeconds = 2.0f;

  void Call(const std::string& method, const std::vector<std::string>& args) override;
  bool HasAdProvider() const override { return true; }
  IAdsPlatform* AdsPlatform() override { return this; }

  // IAdsPlatform: every zone is always ready; Show(zoneId) plays its video.
  const std::string& Name() const override;
  bool IsReady() override { return true; }
  bool IsReady(const std::string&) override { return true; }
  // An interstitial.
  void Show() override;
  void Show(const std::string& zoneId) override;
  void Load(const std::string&) override {}
};

// The overlay's behaviour; its object carries the widgets.
class DesktopAdOverlay : public engine::ComponentOf<DesktopAdOverlay> {
 public:
  enum class Mode { RewardedVideo, Interstitial, Info };

  Mode mode = Mode::Info;
  // The reward kind text a watched video reports to the bridge.
  std::string kind;
  // Set: a video of this zone of the notification path instead.
  std::string zoneId;
  float remaining = 0;

  // "Panel/Title", "Panel/Body" and "Panel/Countdown" under the overlay.
  engine::WeakRef<engine::Text> title;
  engine::WeakRef<engine::Text> body;
  engine::WeakRef<engine::Text> countdown;

  struct Request {
    Mode mode = Mode::Info;
    float seconds = 0;
    std::string kind;
    std::string zoneId;
    std::string title;
    std::string body;
  };

  // Shows the overlay for a request; the countdown starts over. False (and
  // nothing shown) while it is already showing.
  bool Show(const Request& request);
  // Hides the overlay; a video closed before its end pays nothing.
  void Close();
  bool showing() const;
  // "Reward in 5 s", "Closes in 2 s"; empty for an information panel.
  std::string CountdownText() const;

 protected:
  void Update() override;

 private:
  void Refresh();
  // The end of a zone's video on the notification centre of the scene.
  void ReportWatch(EAdsResult result);
};
