#include "messaging/native_host.h"

#include "messaging/desktop_host.h"

namespace {

NativeHost* g_activity = nullptr;

}  // namespace

NativeHost* NativePlayer::currentActivity() {
  static DesktopHost desktop;
  return g_activity != nullptr ? g_activity : &desktop;
}

void NativePlayer::SetCurrentActivity(NativeHost* host) { g_activity = host; }

bool NativePlayer::HasAdProvider() { return currentActivity()->HasAdProvider(); }

IAdsPlatform* NativePlayer::AdsPlatform() { return currentActivity()->AdsPlatform(); }
