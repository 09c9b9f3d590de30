#include "setup/card_list.h"

#include <algorithm>

#include "engine/ui.h"
#include "view/res.h"
#include "view/uid_extensions.h"

namespace setup {

std::vector<game::UID> NationCards(const std::string& nationPrefix) {
  std::vector<game::UID> list;
  for (const game::EnumEntry<game::UID>& entry : game::EnumMembers<game::UID>()) {
    if (entry.name.rfind(nationPrefix, 0) == 0 && UIDExtensions::Check(entry.value)) list.push_back(entry.value);
  }
  std::sort(list.begin(), list.end());
  return list;
}

void ShowCardPicture(engine::Image& image, game::UID uid, const engine::Color& blank) {
  image.sprite = Res::GetSprite(uid);
  image.preserveAspect = true;
  image.color = image.sprite ? engine::Color::White() : blank;
}

}  // namespace setup
