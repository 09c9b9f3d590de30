#pragma once
// A host that records the bridge's calls instead of showing anything; it
// stands for the Android host, which has an ad provider, unless told not to.

#include <string>
#include <vector>

#include "messaging/native_host.h"

struct FakeHost : NativeHost {
  struct CallRecord {
    std::string method;
    std::vector<std::string> args;
    bool operator==(const CallRecord&) const = default;
  };
  std::vector<CallRecord> calls;
  bool provider = true;

  FakeHost() { NativePlayer::SetCurrentActivity(this); }
  ~FakeHost() override { NativePlayer::SetCurrentActivity(nullptr); }
  void Call(const std::string& method, const std::vector<std::string>& args) override {
    calls.push_back({method, args});
  }
  bool HasAdProvider() const override { return provider; }
  int Count(const std::string& method) const {
    int n = 0;
    for (const CallRecord& c : calls) n += c.method == method ? 1 : 0;
    return n;
  }
};
