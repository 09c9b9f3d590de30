/*
 * Steps the battle view through fixed camera presets, keeping one label and one picture in step
 * with the index. Start finds the rig, and Toggle hands it one preset row.
 */
#include "camera/camera_toggle.h"

#include "camera/my_camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "messaging/android_tool.h"

void CameraToggle::Start() {
  _curIdx = 0;
  Enable(_texts, 0);
  Enable(_images, 0);
  engine::GameObject* rig = engine::GameObject::Find("MyCamera");
  _myCamera = rig ? rig->GetComponent<MyCamera>() : nullptr;
  if (!_myCamera.Get()) engine::Debug::LogError("CameraToggle: no scene object \"MyCamera\" with a camera rig");
}

void CameraToggle::Toggle() {
  // With no labels the cycle is 3 long; labels beyond the third switch the interface but leave the
  // camera alone.
  const int count = _texts.empty() ? 3 : static_cast<int>(_texts.size());
  _curIdx = (_curIdx + 1) % count;
  Enable(_texts, _curIdx);
  Enable(_images, _curIdx);
  MyCamera* camera = _myCamera.Get();
  if (!camera || _curIdx >= 3) return;
  const float* p = _presets[_curIdx];
  camera->Set(p[0], p[1], p[2], p[3], p[4]);
}

void CameraToggle::Enable(const std::vector<engine::WeakRef<engine::GameObject>>& arr, int idx) {
  for (size_t i = 0; i < arr.size(); ++i) {
    if (engine::GameObject* object = arr[i].Get()) object->SetActive(static_cast<int>(i) == idx);
  }
}

void CameraToggle::AD() {
  AndroidTool* bridge = AndroidTool::single();
  // num runs 0, 1, 2, so the third press reaches Ad2Func.
  if (bridge->num == 2) {
    bridge->Ad2Func();
    bridge->num = 0;
  } else {
    bridge->num += 1;
  }
}
