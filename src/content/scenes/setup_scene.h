#pragma once
// Start-up of a set-up scene whose manager is not built yet: runs the
// one-time engine set-up and the loading of the static tables when the scene
// is created, as the lobby's, custom battle's and catalogue's managers do.
// A failed start-up leaves an error line with its message.

#include "engine/component.h"

namespace content {

class SetupScene : public engine::ComponentOf<SetupScene> {
 public:
  bool ready() const { return ready_; }

 protected:
  void Awake() override;

 private:
  bool ready_ = false;
};

}  // namespace content
