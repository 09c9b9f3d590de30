/*
 * Stores TryInit's result in Awake, for ready() to report afterwards.
 */
#include "content/scenes/setup_scene.h"

#include "progress/initializer.h"

namespace content {

void SetupScene::Awake() { ready_ = Initializer::TryInit(); }

}  // namespace content
