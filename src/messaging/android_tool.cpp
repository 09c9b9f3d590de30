/*
 * Sends ad and service requests to the host and routes its reward message back to the screen that
 * asked. CallAdEvent() stores one callback per reward kind and requests the video; the host's
 * answer enters through OnMessage(), and AdSuccessCallBack() parses the kind and invokes the
 * stored callback. The registration stays in place after it has run, until another replaces it or
 * RemoveEvent() clears it.
 */
#include "messaging/android_tool.h"

#include <any>
#include <cctype>
#include <climits>

#include "engine/game_object.h"
#include "engine/log.h"
#include "messaging/native_host.h"

namespace {

constexpr AndroidToolEnum kKinds[] = {AndroidToolEnum::None, AndroidToolEnum::AddCoin,
                                      AndroidToolEnum::diamond, AndroidToolEnum::UnLockLevel};

// A decimal int32 with optional surrounding white space and sign.
bool ParseInt32(std::string_view text, int32_t& out) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
  if (begin == end) return false;
  int64_t value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps value far from overflowing, however long the text. One above INT_MAX
    // must pass because "-2147483648" needs it; without the minus sign the range check below
    // rejects it.
    if (value > static_cast<int64_t>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

std::string ToString(AndroidToolEnum kind) {
  switch (kind) {
    case AndroidToolEnum::None:
      return "None";
    case AndroidToolEnum::AddCoin:
      return "AddCoin";
    case AndroidToolEnum::diamond:
      return "diamond";
    case AndroidToolEnum::UnLockLevel:
      return "UnLockLevel";
  }
  return std::to_string(static_cast<int32_t>(kind));
}

// The weak reference yields null once the bridge is destroyed, and the next call then creates a
// new one with no callbacks registered.
AndroidTool* AndroidTool::single() {
  if (AndroidTool* tool = _single.Get()) return tool;
  engine::GameObject* object = engine::GameObject::Create(objName);
  AndroidTool* tool = object->AddComponent<AndroidTool>();
  engine::GameObject::DontDestroyOnLoad(object);
  _single = tool;
  return tool;
}

void AndroidTool::Awake() {
  for (AndroidToolEnum kind : kKinds) actions.emplace(static_cast<int32_t>(kind), AdCallBack());
  jo = NativePlayer::currentActivity();
}

void AndroidTool::CallHost(const std::string& method, const std::vector<std::string>& args) {
  // If no activity existed at Awake(), the current one is looked up on each call. With no host at
  // all the request is dropped silently.
  NativeHost* host = jo != nullptr ? jo : NativePlayer::currentActivity();
  if (host != nullptr) host->Call(method, args);
}

void AndroidTool::CallAdEvent(AndroidToolEnum type, const AdCallBack& callBack) {
  // Registered before the request, so a host that answers during the call already finds the
  // callback.
  actions[static_cast<int32_t>(type)] = callBack;
  Ad1Func(type);
}

void AndroidTool::Ad1Func(AndroidToolEnum type) {
  engine::Debug::Log("视频广告" + ToString(type));
  CallHost(gameVideo1, {std::to_string(static_cast<int32_t>(type))});
}

void AndroidTool::Ad2Func() {
  engine::Debug::Log("插屏广告");
  CallHost(gameVideo2);
}

void AndroidTool::KeFu() {
  engine::Debug::Log("Kefu");
  CallHost("KeFu");
}

void AndroidTool::MoreGame() {
  engine::Debug::Log("MoreGame");
  CallHost("MoreGame");
}

void AndroidTool::Hide() {
  engine::Debug::Log("Hide");
  CallHost("Hide");
}

void AndroidTool::QuitGame() {
  engine::Debug::Log("QuitGame");
  CallHost("QuitGame");
}

void AndroidTool::CountAddOne() {
  num += 1;
  if (num == 3) {
    Ad2Func();
    num = 0;
  }
}

void AndroidTool::AdSuccessCallBack(const std::string& text) {
  int32_t value = 0;
  // The range is checked before the cast and the map lookup, so a bad number such as 7 neither
  // becomes a kind nor adds a key.
  if (!ParseInt32(text, value) || value < 0 || value > static_cast<int32_t>(AndroidToolEnum::UnLockLevel)) {
    engine::Debug::LogError(">>>>> AdSuccessCallBack: not a reward kind: " + text);
    return;
  }
  const auto kind = static_cast<AndroidToolEnum>(value);
  const AdCallBack& callBack = actions[value];
  if (!callBack.IsBound()) {
    engine::Debug::LogError("此委托没有数据" + ToString(kind));
    return;
  }
  // A copy: the reward may register a new callback for the same kind.
  const AdCallBack call = callBack;
  // The callback is known to be bound here, so false can only mean that its object was destroyed.
  if (!call.Invoke()) {
    engine::Debug::LogError(">>>>> AdSuccessCallBack: the screen that asked for " + ToString(kind) +
                            " is gone");
  }
}

void AndroidTool::RemoveEvent(AndroidToolEnum type, const AdCallBack& callBack) {
  AdCallBack& registered = actions[static_cast<int32_t>(type)];
  // Clears the slot only if it still holds this callback, so a closing screen cannot remove one
  // that another screen registered later for the same kind.
  if (registered == callBack) registered = AdCallBack();
}

// True means the message name was recognised, even if its argument was unusable. Text is accepted
// as std::string or const char* because any_cast matches the exact type only.
bool AndroidTool::OnMessage(std::string_view message, const engine::MessageArg& arg) {
  if (message != "AdSuccessCallBack") return false;
  if (const auto* text = std::any_cast<std::string>(&arg)) {
    AdSuccessCallBack(*text);
  } else if (const auto* chars = std::any_cast<const char*>(&arg)) {
    AdSuccessCallBack(*chars);
  } else {
    engine::Debug::LogError(">>>>> AdSuccessCallBack: the argument is not a text");
  }
  return true;
}
