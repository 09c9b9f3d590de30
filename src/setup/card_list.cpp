/*
 * Turns the enum of unit kinds into the cards of the set-up screens: NationCards gathers and sorts
 * a nation's kinds, TierCards cuts one tier's page from such a list, and ShowCardPicture dresses a
 * single card.
 */
#include "setup/card_list.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/ui.h"
#include "game/stat.h"
#include "view/res.h"
#include "view/uid_extensions.h"

namespace setup {

std::vector<game::UID> NationCards(const std::string& nationPrefix) {
  std::vector<game::UID> list;
  for (const game::EnumEntry<game::UID>& entry : game::EnumMembers<game::UID>()) {
    // rfind from position 0 can match only at the start of the name, so it serves as a prefix
    // test.
    if (entry.name.rfind(nationPrefix, 0) == 0 && UIDExtensions::Check(entry.value)) list.push_back(entry.value);
  }
  std::sort(list.begin(), list.end());
  return list;
}

std::vector<game::UID> TierCards(const std::vector<game::UID>& list, game::TIER tier, int perPage) {
  std::vector<game::UID> shown;
  for (game::UID uid : list) {
    const game::Props* props = game::Stat::Get(uid);
    if (props == nullptr || props->_tier != tier) continue;
    // Tested after the tier filter, so only cards of this tier use up room: with perPage 7 the
    // eighth is logged and skipped.
    if (static_cast<int>(shown.size()) >= perPage) {
      engine::Debug::LogWarning(">>>>> more than " + std::to_string(perPage) +
                                " cards of one tier; not shown: " + game::ToString(uid));
      continue;
    }
    shown.push_back(uid);
  }
  return shown;
}

void ShowCardPicture(engine::Image& image, game::UID uid, const engine::Color& blank) {
  image.sprite = Res::GetSprite(uid);
  image.preserveAspect = true;
  image.color = image.sprite ? engine::Color::White() : blank;
}

}  // namespace setup
