#include "setup/unit_adder.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "engine/application.h"
#include "setup/deployment_view.h"
#include "view/view_constant.h"

namespace {

constexpr uint32_t kPickMask = VIEW_CONSTANT::TERRAIN_LAYER_MASK | VIEW_CONSTANT::UNIT_LAYER_MASK;

}  // namespace

void UnitAdder::Awake() {
  if (engine::GameObject* camera = _mainCamera.Get()) _camera = camera->GetComponent<engine::Camera>();
}

IUnitAdder* UnitAdder::Manager() const {
  engine::GameObject* manager = _manager.Get();
  if (manager == nullptr) return nullptr;
  // IUnitAdder is not a component type, so the components are tried by dynamic_cast; the first
  // match wins.
  for (const auto& component : manager->components()) {
    if (auto* adder = dynamic_cast<IUnitAdder*>(component.get())) return adder;
  }
  return nullptr;
}

bool UnitAdder::PickPoint(const glm::vec2& screenPoint, glm::vec3& point) const {
  const engine::Camera* camera = _camera.Get();
  if (camera == nullptr) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(camera->ScreenPointToRay(screenPoint), hit, engine::Physics::kInfinity, kPickMask)) {
    return false;
  }
  if (hit.gameObject()->layer() == VIEW_CONSTANT::UNIT_LAYER) {
    // A ray can strike the side of the pick box above a neighbouring square, so the hit point
    // itself could name the wrong one.
    point = hit.transform()->position();
  } else {
    point = glm::vec3(hit.point.x, 0.0f, hit.point.z);
  }
  return true;
}

void UnitAdder::Update() {
  if (engine::Input::GetMouseButtonDown(0)) {
    if (engine::EventSystem::IsPointerOverGameObject()) {
      _oldTouchPosition.reset();
    } else {
      _oldTouchPosition = engine::Input::mousePosition();
    }
  } else if (engine::Input::GetMouseButtonUp(0) && _oldTouchPosition) {
    // A press that dragged or pinched the view was not meant as a placement.
    const float threshold = static_cast<float>(engine::Screen::width()) / 100.0f;
    engine::GameObject* cameraObject = _mainCamera.Get();
    const DeploymentView* view = cameraObject != nullptr ? cameraObject->GetComponent<DeploymentView>() : nullptr;
    const bool drag = glm::length(engine::Input::mousePosition() - *_oldTouchPosition) >= threshold ||
                      (view != nullptr && view->PressWasDrag());
    glm::vec3 point;
    if (!drag && PickPoint(*_oldTouchPosition, point)) {
      _unitPos = point;
      if (IUnitAdder* manager = Manager()) manager->AddUnit(_unitPos);
    }
    _oldTouchPosition.reset();
  }

  const int right = static_cast<int>(engine::MouseButton::Right);
  if (engine::Input::GetMouseButtonDown(right)) {
    if (engine::EventSystem::IsPointerOverGameObject()) {
      _oldRightPosition.reset();
    } else {
      _oldRightPosition = engine::Input::mousePosition();
    }
  } else if (engine::Input::GetMouseButtonUp(right) && _oldRightPosition) {
    glm::vec3 point;
    if (PickPoint(*_oldRightPosition, point)) {
      if (IUnitAdder* manager = Manager()) manager->RemoveUnit(point);
    }
    _oldRightPosition.reset();
  }
}
