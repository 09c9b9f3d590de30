#pragma once
// The application that hosts the game: on Android the current activity, which
// plays the ads and answers the service buttons; on the desktop a simulation
// of it (DesktopHost).
//
// The bridge calls host methods by name with string arguments and reads no
// result. After a rewarded video was watched to its end, the host sends the
// engine message "AdSuccessCallBack" with the requested kind (a decimal text)
// to the scene object "AndroidObj"; it sends nothing for a video that was
// closed early or failed.

#include <string>
#include <vector>

class NativeHost {
 public:
  virtual ~NativeHost() = default;
  virtual void Call(const std::string& method, const std::vector<std::string>& args) = 0;
};

// The engine's native player: which host activity the bridge talks to. Until
// one is set, the desktop host serves.
class NativePlayer {
 public:
  static NativeHost* currentActivity();
  // Null restores the desktop host. The caller keeps ownership.
  static void SetCurrentActivity(NativeHost* host);
};
