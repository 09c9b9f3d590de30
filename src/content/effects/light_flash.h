#pragma once
// The glow an explosion throws on the ground and the vehicles near it: the
// object's point light starts at peak intensity each time the copy is taken
// from the pool and dies away over duration seconds (quadratically, so the
// flash is short and the glow lingers a little), then switches itself off.

#include "engine/component.h"

namespace engine {
class Light;
}

namespace content::effects {

class LightFlash : public engine::ComponentOf<LightFlash> {
 public:
  float peak = 3;
  float duration = 0.4f;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  engine::Light* light_ = nullptr;
  float age_ = 0;
};

}  // namespace content::effects
