#include "camera/camera_toggle.h"

#include "camera/my_camera.h"

#include <cmath>

#include "engine/ui.h"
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

namespace {

// Degrees a - b folded into [-180, 180).
float AngleDelta(float a, float b) {
  float d = std::fmod(a - b + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

}  // namespace

bool CameraToggle::AtPreset(int idx) const {
  const MyCamera* camera = _myCamera.Get();
  if (!camera || idx < 0 || idx >= 3 || !camera->tilt() || !camera->cameraTransform()) return false;
  const float* p = _presets[idx];
  constexpr float kNear = 0.05f;
  const glm::vec3 pos = camera->transform().position();
  if (std::fabs(pos.x - p[0]) > kNear || std::fabs(pos.z - p[1]) > kNear) return false;
  if (std::fabs(AngleDelta(camera->transform().eulerAngles().y, p[2])) > kNear * 10) return false;
  // From straight above the heading and the tilt's read-back are unsteady;
  // the tilt alone decides.
  if (std::fabs(AngleDelta(camera->TiltAngle(), p[3])) > kNear * 10) return false;
  return std::fabs(camera->cameraTransform()->localPosition().z - p[4]) <= kNear;
}

const std::string& CameraToggle::StateLabel() const {
  // A reference, not a copy: the label is asked for every frame.
  static const std::string kNone;
  const MyCamera* camera = _myCamera.Get();
  if (camera && !camera->FollowLabel().empty()) return camera->FollowLabel();
  if (AtPreset(_curIdx)) return kNone;
  return _freeLabel;
}

void CameraToggle::Update() {
  engine::GameObject* state = _stateText.Get();
  if (!state) return;
  const std::string& label = StateLabel();
  if (label.empty()) {
    if (state->activeSelf()) {
      state->SetActive(false);
      Enable(_texts, _curIdx);
    }
    return;
  }
  if (auto* text = state->GetComponent<engine::Text>(); text && text->text != label) text->text = label;
  if (!state->activeSelf()) {
    state->SetActive(true);
    Enable(_texts, -1);
  }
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
