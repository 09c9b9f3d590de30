#pragma once
// Shows the gem balance on a screen before its first frame.

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Text;
}

class Init : public engine::ComponentOf<Init> {
 public:
  // Set in the scene.
  engine::WeakRef<engine::Text> AmountGem;

 protected:
  void Start() override;
};
