#pragma once
// The bridge to the host application: rewarded videos, interstitial ads and
// the service buttons go out as host method calls; the host's callback for a
// fully watched video comes back as the message "AdSuccessCallBack" and pays
// the reward the requesting screen registered for that kind.
//
// One bridge per process, on the object "AndroidObj", which survives scene
// loads. A registration names a screen component; when that screen is gone
// by the time the callback arrives, the reward is not paid and an error line
// says so (calling into a destroyed screen is never safe).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "messaging/delegate.h"

class NativeHost;

// Reward kinds; the host receives and returns them as decimal texts.
enum class AndroidToolEnum : int32_t { None = 0, AddCoin = 1, diamond = 2, UnLockLevel = 3 };

// The kind's name ("AddCoin"), or its number for a value that names no kind.
std::string ToString(AndroidToolEnum kind);

class AndroidTool : public engine::ComponentOf<AndroidTool> {
 public:
  using AdCallBack = Delegate<void()>;

  static constexpr const char* objName = "AndroidObj";
  static constexpr const char* gameVideo1 = "GameVideo1";
  static constexpr const char* gameVideo2 = "ChaPing";

  // The host activity calls go to.
  NativeHost* jo = nullptr;
  // A key for each of the four kinds from creation on.
  std::map<int32_t, AdCallBack> actions;
  int32_t num = 0;

  // The bridge; created with its object "AndroidObj" on first use.
  static AndroidTool* single();

  // Registers callBack for type (replacing an earlier one) and asks the host
  // for a rewarded video of that kind.
  void CallAdEvent(AndroidToolEnum type, const AdCallBack& callBack);
  void Ad1Func(AndroidToolEnum type);
  // An interstitial ad.
  void Ad2Func();
  void KeFu();
  void MoreGame();
  void Hide();
  void QuitGame();
  // An interstitial on every third call.
  void CountAddOne();
  // The host's callback: text is the decimal kind.
  void AdSuccessCallBack(const std::string& text);
  void RemoveEvent(AndroidToolEnum type, const AdCallBack& callBack);

  bool OnMessage(std::string_view message, const engine::MessageArg& arg) override;

 protected:
  void Awake() override;

 private:
  void CallHost(const std::string& method, const std::vector<std::string>& args = {});

  static inline engine::WeakRef<AndroidTool> _single;
};
