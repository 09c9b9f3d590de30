#pragma once
// The viewpoint button of the battle screen: cycles the camera rig through
// three fixed viewpoints (from the side, from behind the player's army, from
// straight above), showing one label and one picture per viewpoint. Its ad
// button asks for an interstitial on every third press.

#include <array>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

class MyCamera;

class CameraToggle : public engine::ComponentOf<CameraToggle> {
 public:
  // Columns: x, z, heading, tilt, zoom.
  static constexpr float _presets[3][5] = {
      {14, 0, -90, 20, -30},
      {0, -10, 0, 20, -30},
      {0, 0, 0, 90, -30},
  };

  // One label and one picture per viewpoint; set in the scene.
  std::vector<engine::WeakRef<engine::GameObject>> _texts;
  std::vector<engine::WeakRef<engine::GameObject>> _images;
  int _curIdx = 0;
  engine::WeakRef<MyCamera> _myCamera;

  void Toggle();
  // Activates element idx of arr and deactivates the others.
  static void Enable(const std::vector<engine::WeakRef<engine::GameObject>>& arr, int idx);
  void AD();

 protected:
  void Start() override;
};
