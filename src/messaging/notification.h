#pragma once
// One message on the notification bus: a name, the object that sent it and a
// dictionary of extra values. Records are recycled through Pool<T>; whoever
// delivers a notification gives it back, so observers must not keep it after
// their call.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "engine/game_object.h"
#include "engine/object.h"
#include "view/pool.h"

// An extra value: the ads contract passes enumerations (as integers) and zone
// ids (as texts).
using NotificationValue = std::variant<int32_t, std::string>;
using NotificationUserInfo = std::map<std::string, NotificationValue>;

class Notification : public Pool<Notification> {
 public:
  std::string message;
  engine::WeakRef<engine::GameObject> sender;
  NotificationUserInfo userInfo;

  // A record from the pool with message and sender set.
  static Notification* Instantiate(const std::string& message, engine::GameObject* sender);

  // The integer or text under key; fallback when the key is absent or holds
  // the other kind.
  int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;

  void Dispose() override;
};

// Notification names used by the program, with the extra values they carry.
class Message {
 public:
  // "result" (EAdsResult) and "zoneId" (text).
  static constexpr const char* AdsManager_Ads_WatchFinished = "AdsManager_Ads_WatchFinished";
  // "state" (EAdsReadyState) and "zoneId" (text).
  static constexpr const char* AdsManager_Ads_RequestFinished = "AdsManager_Ads_RequestFinished";
};
