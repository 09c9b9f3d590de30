/*
 * Hands out a pooled view for a unit kind, or null when its template cannot supply one. Both entry
 * points share CreateView and differ only in the table that limits each kind to one error. The
 * view comes back unbound; OnInit ties it to a unit.
 */
#include "view/unit_view_factory.h"

#include <string>

#include "engine/game_object.h"
#include "engine/log.h"
#include "view/my_pool.h"
#include "view/res.h"
#include "view/unit_controller.h"

namespace {

std::array<bool, game::UID_COUNT> reportedByCreate{};

UnitController* CreateView(game::UID uid, std::array<bool, game::UID_COUNT>& reported) {
  const int value = static_cast<int>(uid);
  // Must precede GetTemplate, which throws for such values.
  if (value < 0 || value >= game::UID_COUNT) return nullptr;
  bool& once = reported[static_cast<size_t>(value)];
  engine::GameObject* original = Res::GetTemplate(uid);
  if (original == nullptr) {
    if (!once) engine::Debug::LogError(">>>>> no template for " + game::ToString(uid));
    once = true;
    return nullptr;
  }
  // Checked on the template, so no copy is taken from the pool in vain.
  if (original->GetComponent<UnitController>() == nullptr) {
    if (!once) engine::Debug::LogError(">>>>> no UnitController on the template of " + game::ToString(uid));
    once = true;
    return nullptr;
  }
  engine::GameObject* copy = MyPool::Instantiate(original);
  return copy != nullptr ? copy->GetComponent<UnitController>() : nullptr;
}

}  // namespace

game::IUnitView* PooledViewFactory::OnCreate(game::UID uid) { return CreateView(uid, _reported); }

UnitController* PooledViewFactory::Create(game::UID uid) { return CreateView(uid, reportedByCreate); }
