/*
 * Fills pooled records, strips them in Dispose and reads their extra values by type, with a
 * fallback instead of an exception.
 */
#include "messaging/notification.h"

Notification* Notification::Instantiate(const std::string& message, engine::GameObject* sender) {
  Notification* n = Pool<Notification>::Instantiate();
  // userInfo is not touched here; a reused record relies on Dispose having emptied it.
  n->message = message;
  n->sender = sender;
  return n;
}

int32_t Notification::GetInt(const std::string& key, int32_t fallback) const {
  const auto it = userInfo.find(key);
  if (it == userInfo.end()) return fallback;
  const int32_t* value = std::get_if<int32_t>(&it->second);
  return value ? *value : fallback;
}

std::string Notification::GetString(const std::string& key, const std::string& fallback) const {
  const auto it = userInfo.find(key);
  if (it == userInfo.end()) return fallback;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : fallback;
}

// Leaves nothing of one delivery behind for the next user of the record.
void Notification::Dispose() {
  message.clear();
  sender.Reset();
  userInfo = NotificationUserInfo();
}
