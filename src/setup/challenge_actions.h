#pragma once
// The challenge buttons of the set-up screens. "Copy challenge" puts the
// player's army as a challenge code on the clipboard, with the level in the
// lobby ("battlesim challenge, level 5: BS1-..."); "Enter challenge" in the
// custom battle reads a pasted challenge from the clipboard and stands its
// army as the opponent (the upper half), in place of the upper army there
// was. A code that does not decode changes nothing and is said in one
// sentence. Each returns the line the screen shows.
#include <string>
#include <vector>

#include "match/match_info.h"
#include "setup/challenge_code.h"

namespace setup {

// The army's code, or its refusal (empty army, ...) in error.
std::string ArmyCode(const std::vector<UnitInfo>& army, std::string& error);

std::string CopyLobbyChallenge();
std::string CopyCustomChallenge();
std::string EnterCustomChallenge();

}  // namespace setup
