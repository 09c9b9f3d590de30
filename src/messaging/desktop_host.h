#pragma once
// The host application as the desktop build simulates it, honestly: a
// rewarded video is an overlay with a countdown and a close button, and the
// host's callback "AdSuccessCallBack" goes to "AndroidObj" only when the
// countdown ran out; closing it early pays nothing. An interstitial is a short
// overlay that closes itself; the service buttons show an information panel;
// "QuitGame" ends the program.
//
// One overlay shows at a time, above every screen and across scene loads; a
// request that arrives while it is showing is logged and dropped. The overlay
// is built once per engine and hidden, not destroyed, when it closes. The
// countdown runs on real time, so a paused game (time scale 0) still plays
// its video.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "messaging/native_host.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class DesktopAdOverlay;

class DesktopHost : public NativeHost {
 public:
  static constexpr float kVideoSeconds = 5.0f;
  static constexpr float kInterstitialSeconds = 2.0f;
  static constexpr const char* kOverlayName = "DesktopHostOverlay";

  void Call(const std::string& method, const std::vector<std::string>& args) override;

 private:
  static DesktopAdOverlay* Build();

  engine::WeakRef<DesktopAdOverlay> overlay_;
};

// The overlay's behaviour; its object carries the widgets.
class DesktopAdOverlay : public engine::ComponentOf<DesktopAdOverlay> {
 public:
  enum class Mode { RewardedVideo, Interstitial, Info };

  Mode mode = Mode::Info;
  // The reward kind text a watched video reports.
  std::string kind;
  float remaining = 0;

  // "Panel/Title", "Panel/Body" and "Panel/Countdown" under the overlay.
  engine::WeakRef<engine::Text> title;
  engine::WeakRef<engine::Text> body;
  engine::WeakRef<engine::Text> countdown;

  // Shows the overlay in a mode; the countdown starts over.
  void Show(Mode mode, const std::string& kind, const std::string& title, const std::string& body);
  // Hides the overlay; a video closed before its end pays nothing.
  void Close();
  bool showing() const;
  // "Reward in 5 s", "Closes in 2 s"; empty for an information panel.
  std::string CountdownText() const;

 protected:
  void Update() override;

 private:
  void Refresh();
};
