/*
 * Sets up a camera, a titled canvas and a button that loads "Home", a name RegisterScenes must
 * have registered. The canvas is returned so that the caller can add its own widgets to the frame.
 */
#include "content/scenes/placeholder.h"

#include "content/scenes/widgets.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace content {

engine::GameObject* BuildPlaceholderScreen(const std::string& title) {
  MakeCamera(engine::Color(0.12f, 0.13f, 0.10f, 1));
  engine::GameObject* canvas = MakeCanvas("Canvas", engine::Color(0.20f, 0.22f, 0.17f, 1));
  MakeText(*canvas, "Title", title, kTop, {900, 90}, {0, -110}, 56)->bold = true;
  MakeButton(*canvas, "Home", "Home", kBottomLeft, {200, 64}, {30, 30}, canvas,
             [] { engine::SceneManager::LoadScene("Home"); });
  return canvas;
}

}  // namespace content
