#include "match/result_popup_opener.h"

#include "messaging/android_tool.h"

void ResultPopupOpener::OpenPopup() {
  if (opened_) return;
  opened_ = true;
  AndroidTool::single()->Ad2Func();
  engine::PopupOpener::OpenPopup();
}
