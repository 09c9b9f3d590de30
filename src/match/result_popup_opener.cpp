/*
 * Requests the interstitial from the host before the base opener starts.
 */
#include "match/result_popup_opener.h"

#include "messaging/android_tool.h"

void ResultPopupOpener::OpenPopup() {
  AndroidTool::single()->Ad2Func();
  engine::PopupOpener::OpenPopup();
}
