#pragma once
// The common frame of the screens that are still placeholders: a camera, a
// canvas with the screen's title and a button back to "Home".

#include <string>

namespace engine {
class GameObject;
}

namespace content {

// Returns the canvas.
engine::GameObject* BuildPlaceholderScreen(const std::string& title);

}  // namespace content
