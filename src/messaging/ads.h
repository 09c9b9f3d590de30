#pragma once
// The contract of an ads manager that reports on the notification bus: the
// battle result and the lobby observe "AdsManager_Ads_WatchFinished" and
// "AdsManager_Ads_RequestFinished" with these values in their user info. No
// component of the game posts them; an ads platform plugged in later does.

#include <cstdint>
#include <string>

enum class EAdsType : int32_t { Interstitial = 0, RewardedVideo = 1 };
enum class EAdsResult : int32_t { Finished = 0, Skipped = 1, Failed = 2 };
enum class EAdsReadyState : int32_t { NotInitialized = -1, Ready = 0, NotReady = 1, Loading = 2 };

struct AdZoneIdType {
  std::string zoneId;
  EAdsType adType;
  AdZoneIdType(std::string zoneId_, EAdsType adType_) : zoneId(std::move(zoneId_)), adType(adType_) {}
};

class IAdsPlatform {
 public:
  virtual ~IAdsPlatform() = default;
  virtual const std::string& Name() const = 0;
  virtual bool IsReady() = 0;
  virtual bool IsReady(const std::string& zoneId) = 0;
  virtual void Show() = 0;
  virtual void Show(const std::string& zoneId) = 0;
  virtual void Load(const std::string& zoneId) = 0;
};

// Zone ids the screens compare with.
class AdZone {
 public:
  static constexpr const char* WinReward = "WinReward";
  static constexpr const char* LobbyAd = "LobbyAd";
};
