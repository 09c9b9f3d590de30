#include "setup/test_lobby_camera.h"

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "setup/deployment_view.h"
#include "setup/test_lobby_manager.h"
#include "setup/test_lobby_ui.h"
#include "view/view_constant.h"

void TestLobbyCamera::Start() {
  _camera = GetComponent<engine::Camera>();
  _status = STATUS::NONE;
  THRESHOLD = static_cast<float>(engine::Screen::width()) / 100.0f;
}

bool TestLobbyCamera::GetMousePosition(const glm::vec2& input, glm::vec3& res) const {
  const engine::Camera* camera = _camera.Get();
  engine::RaycastHit hit;
  if (camera != nullptr && engine::Physics::Raycast(camera->ScreenPointToRay(input), hit, engine::Physics::kInfinity,
                                                    VIEW_CONSTANT::TERRAIN_LAYER_MASK)) {
    // The height of the hit is dropped, so units are placed on the plane y = 0 even where the
    // terrain rises.
    res = glm::vec3(hit.point.x, 0, hit.point.z);
    return true;
  }
  res = glm::vec3(0);
  return false;
}

void TestLobbyCamera::Update() {
  using engine::Input;
  const glm::vec2 pointer = Input::mousePosition();
  const DeploymentView* view = GetComponent<DeploymentView>();
  if (Input::GetMouseButtonDown(0)) {
    if (engine::EventSystem::IsPointerOverGameObject()) {
      press_.reset();
      _status = STATUS::NONE;
    } else {
      press_ = pointer;
      _status = STATUS::DOWN;
    }
  } else if (press_ && Input::GetMouseButton(0)) {
    if (glm::length(pointer - *press_) >= THRESHOLD || (view != nullptr && view->PressWasDrag())) {
      _status = STATUS::SCROLL;
    }
  } else if (press_ && Input::GetMouseButtonUp(0)) {
    const bool drag = _status == STATUS::SCROLL || glm::length(pointer - *press_) >= THRESHOLD ||
                      (view != nullptr && view->PressWasDrag());
    glm::vec3 point;
    if (!drag && GetMousePosition(*press_, point)) {
      _unitPos = point;
      if (TestLobbyUI* ui = TestLobbyUI::Instance()) ui->AddUnit(_unitPos);
    }
    press_.reset();
    _status = STATUS::NONE;
  }
  const int right = static_cast<int>(engine::MouseButton::Right);
  if (Input::GetMouseButtonDown(right)) {
    rightDown_ = engine::EventSystem::IsPointerOverGameObject() ? std::nullopt : std::optional<glm::vec2>(pointer);
  } else if (Input::GetMouseButtonUp(right) && rightDown_) {
    glm::vec3 point;
    if (GetMousePosition(*rightDown_, point)) {
      if (TestLobbyManager* manager = TestLobbyManager::Instance()) manager->RemoveUnit(point);
    }
    rightDown_.reset();
  }
}
