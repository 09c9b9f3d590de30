#pragma once
// The viewpoint button of the battle screen: cycles the camera rig through
// three fixed viewpoints (from the side, from behind the player's army, from
// straight above), showing one label and one picture per viewpoint. Its ad
// button asks for an interstitial on every third press.
//
// The label says what the camera is doing: the viewpoint's own label while
// the rig stands at it, otherwise the state text ("Free view" once the player
// has moved the camera, "Following ..." while it follows a unit) in place of
// the viewpoint labels. The next press goes on to the next viewpoint.

#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

class MyCamera;
namespace engine {
class GameObject;
}

class CameraToggle : public engine::ComponentOf<CameraToggle> {
 public:
  // Columns: x, z, heading, tilt, zoom.
  static constexpr float _presets[3][5] = {
      {0, 0, -90, 35, -55},
      {0, -10, 0, 20, -30},
      {0, 0, 0, 90, -30},
  };

  // One label and one picture per viewpoint; set in the scene.
  std::vector<engine::WeakRef<engine::GameObject>> _texts;
  std::vector<engine::WeakRef<engine::GameObject>> _images;
  int _curIdx = 0;
  engine::WeakRef<MyCamera> _myCamera;
  // Shown instead of the viewpoint labels when the rig has left the
  // viewpoint; set in the scene, may be absent.
  engine::WeakRef<engine::GameObject> _stateText;
  // The state text once the player has moved the camera.
  std::string _freeLabel = "Free view";

  void Toggle();
  // Activates element idx of arr and deactivates the others.
  static void Enable(const std::vector<engine::WeakRef<engine::GameObject>>& arr, int idx);
  void AD();
  // Whether the rig stands at viewpoint idx (to a small tolerance).
  bool AtPreset(int idx) const;
  // What the label shows now: the viewpoint's index, or -1 for the state
  // text, and that text.
  const std::string& StateLabel() const;

 protected:
  void Start() override;
  void Update() override;
};
