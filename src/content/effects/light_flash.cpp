/*
 * Restarts a light at its peak on every enable, then dims it frame by frame until it is switched
 * off.
 */
#include "content/effects/light_flash.h"

#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/time.h"

namespace content::effects {

void LightFlash::OnEnable() {
  light_ = GetComponent<engine::Light>();
  age_ = 0;
  if (light_ != nullptr) {
    light_->intensity = peak;
    light_->SetEnabled(true);
  }
}

void LightFlash::Update() {
  if (light_ == nullptr || !light_->enabled()) return;
  age_ += engine::Time::deltaTime();
  // A duration of zero ends the flash on the first Update and avoids the division.
  const float left = duration > 0 ? 1 - age_ / duration : 0;
  if (left <= 0) {
    light_->SetEnabled(false);
    return;
  }
  // With the defaults, 0.1 s leaves 0.75, so intensity is 1.69.
  light_->intensity = peak * left * left;
}

}  // namespace content::effects
