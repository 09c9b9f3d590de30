#include "progress/unit_viewer.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "game/stat.h"
#include "progress/initializer.h"
#include "progress/stat_ui.h"
#include "setup/still_figure.h"
#include "view/uid_extensions.h"

std::vector<game::UID> UnitViewer::_uidList;

void UnitViewer::CreateEpicList() {
  // The list is static, so once filled it serves later viewers too; an empty one is built again on
  // the next Start.
  if (!_uidList.empty()) return;
  for (const game::EnumEntry<game::UID>& entry : game::EnumMembers<game::UID>()) {
    const game::Props* props = game::Stat::Get(entry.value);
    if (props != nullptr && props->_tier == game::TIER::E && UIDExtensions::Check(entry.value)) {
      _uidList.push_back(entry.value);
    }
  }
}

void UnitViewer::Awake() {
  Initializer::Awake();
  Initializer::TryInit();
}

void UnitViewer::Start() {
  angles_ = transform().localEulerAngles();
  CreateEpicList();
  const StatUI* page = StatUI::Instance();
  ShowNation(page != nullptr ? NationOfPage(page->nation()) : game::NATION::NONE);
}

game::NATION UnitViewer::NationOfPage(int index) { return index == 1 ? game::NATION::GER : game::NATION::USA; }

void UnitViewer::ShowNation(game::NATION nation) {
  nation_ = nation;
  std::vector<game::UID> kinds;
  for (game::UID uid : _uidList) {
    if (nation == game::NATION::NONE || game::NationOf(uid) == nation) kinds.push_back(uid);
  }
  if (engine::GameObject* old = figure_.Get()) engine::GameObject::Destroy(old);
  figure_ = nullptr;
  shown_ = game::UID::None;
  if (kinds.empty()) return;
  const int index = engine::Random::Range(0, static_cast<int>(kinds.size()));
  shown_ = kinds[static_cast<size_t>(index)];
  engine::GameObject* figure = setup::MakeStillFigure(shown_, glm::vec3(0), glm::quat(1, 0, 0, 0));
  figure->transform().SetParent(&transform(), false);
  figure->transform().SetLocalPosition(glm::vec3(0));
  figure->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  figure->transform().SetLocalScale(_localScale);
  figure_ = figure;
}

void UnitViewer::Update() {
  // The showcase follows the catalogue's page: an epic kind of its nation.
  if (const StatUI* page = StatUI::Instance()) {
    const game::NATION nation = NationOfPage(page->nation());
    if (nation != nation_) ShowNation(nation);
  }
  angles_.y = std::fmod(angles_.y + ANGLE, 360.0f);
  transform().SetLocalEulerAngles(angles_);
}

void ShowcaseFrame::LateUpdate() {
  const engine::RectTransform* rect = frame.Get();
  const engine::Camera* view = camera.Get();
  if (rect == nullptr || view == nullptr || view->pixelHeight() <= 0) return;
  const engine::Rect screen = rect->GetScreenRect();
  const glm::vec2 centre = screen.center();
  // A little below the middle: the figure stands on the point.
  transform().SetPosition(view->ScreenToWorldPoint({centre.x, centre.y - screen.height * 0.2f, distance}));
  // Height of the view at that distance, from the vertical field of view: distance 5 and 60
  // degrees give about 5.77 units. Over 1080 pixels, a 400 by 300 rectangle then allows about 300
  // * 0.00535 = 1.6 units on its shorter side, so a figureHeight of 2 gives a scale of 0.8.
  const float visible = 2 * distance * std::tan(glm::radians(view->fieldOfView) / 2);
  const float unitsPerPixel = visible / static_cast<float>(view->pixelHeight());
  const float fit = std::min(screen.height, screen.width) * unitsPerPixel / figureHeight;
  transform().SetLocalScale(glm::vec3(fit));
}
