#pragma once
// The cards of a nation on the set-up screens (custom battle, stage editor,
// unit catalogue) and the picture a card shows.
#include <string>
#include <vector>

#include "engine/color.h"
#include "game/enums.h"

namespace engine {
class Image;
}

namespace setup {

// Every UID whose name starts with nationPrefix ("U_", "G_") and that the
// player can deploy (UIDExtensions::Check), ascending.
std::vector<game::UID> NationCards(const std::string& nationPrefix);

// The cards of list of the given tier, in list order, at most perPage of
// them; each one left over is logged as not shown.
std::vector<game::UID> TierCards(const std::vector<game::UID>& list, game::TIER tier, int perPage);

// Shows uid's card sprite on image in its own colours; a kind without a
// picture keeps the plain tile of colour blank.
void ShowCardPicture(engine::Image& image, game::UID uid, const engine::Color& blank);

}  // namespace setup
