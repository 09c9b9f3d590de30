#pragma once
// The application that hosts the game: on Android the current activity, which
// plays the ads and answers the service buttons; on the desktop and in the
// browser a host without an ad provider (DesktopHost), or, asked for with
// `--ads simulate`, one that simulates the provider (SimulatedAdsHost).
//
// The bridge calls host methods by name with string arguments and reads no
// result. After a rewarded video was watched to its end, the host sends the
// engine message "AdSuccessCallBack" with the requested kind (a decimal text)
// to the scene object "AndroidObj"; it sends nothing for a video that was
// closed early or failed.
//
// Whether ads exist at all is the host's to say: a screen offers a rewarded
// video only when the host has a provider, so no button promises what cannot
// happen.

#include <string>
#include <vector>

class IAdsPlatform;

class NativeHost {
 public:
  virtual ~NativeHost() = default;
  virtual void Call(const std::string& method, const std::vector<std::string>& args) = 0;
  // The host plays rewarded videos and shows interstitial ads.
  virtual bool HasAdProvider() const = 0;
  // The ads platform of the notification path, when the host has one.
  virtual IAdsPlatform* AdsPlatform() { return nullptr; }
};

// The engine's native player: which host activity the bridge talks to. Until
// one is set, the desktop host (no ad provider) serves.
class NativePlayer {
 public:
  static NativeHost* currentActivity();
  // Null restores the desktop host. The caller keeps ownership.
  static void SetCurrentActivity(NativeHost* host);
  // The current host has an ad provider.
  static bool HasAdProvider();
  // The current host's ads platform, or null.
  static IAdsPlatform* AdsPlatform();
};
