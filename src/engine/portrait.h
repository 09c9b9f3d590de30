#pragma once
// A picture of a template drawn by the engine itself (unit card portraits),
// so that a card never drifts from its model.
//
// Portrait::Create builds a small set in the active scene: a copy of the
// template's visible parts (mesh and sprite renderers with the template's
// poses and active flags, and nothing else: no behaviour, colliders, sounds
// or effects of the unit run), a camera framing it and a directional light of
// its own, all on kOffscreenLayer and far from the world and from other
// portraits. The camera draws into a render texture in the next rendered
// frame; after that the set is switched off and costs nothing until Refresh
// asks for another picture. The sprite holds the render texture, whose
// pixels the backend keeps while it lives, so a card can go on showing it
// after the set is gone with its scene.
//
// Limits: a model more than a few hundred units across may see a neighbour
// portrait drawn in the same frame; skinned or animated poses are taken as
// the template holds them.

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets.h"
#include "engine/color.h"
#include "engine/component.h"

namespace engine {

class Camera;

struct PortraitSettings {
  int width = 128;
  int height = 128;
  // Camera pitch (down) and yaw in degrees; yaw 180 faces the model's front.
  float pitch = 20;
  float yaw = 215;
  float fieldOfView = 30;  // vertical, degrees
  // Room around the model's box as seen by the camera; 1 lets it touch the
  // edges.
  float margin = 1.1f;
  Color background{0, 0, 0, 0};  // transparent: the card shows through
  Color lightColor = Color::White();
  float lightIntensity = 1;
};

class Portrait : public ComponentOf<Portrait> {
 public:
  // Null, with an error line, when no template is registered at the path.
  static Portrait* Create(std::string_view templatePath, const PortraitSettings& settings = {});
  static Portrait* Create(const GameObject& source, const PortraitSettings& settings = {});

  const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
  const std::shared_ptr<RenderTexture>& texture() const { return texture_; }
  Camera* camera() const;
  // The copy of the template's visible parts.
  GameObject* model() const;
  // Draws the picture again in the next frame (after the model was changed).
  void Refresh();
  // The picture asked for last has been handed to the renderer.
  bool drawn() const;
  // Which place in the row of sets this one holds.
  int slotIndex() const { return slot_; }

 protected:
  void LateUpdate() override;

 private:
  void SetSetActive(bool active);

  std::shared_ptr<RenderTexture> texture_;
  std::shared_ptr<const Sprite> sprite_;
  PartRef camera_{"Camera"};
  PartRef model_{"Model"};
  PartRef light_{"Light"};
  int slot_ = 0;
  bool waiting_ = false;
};

}  // namespace engine
