#pragma once
// Where the game's resources are when no --assets folder is given: found
// from the running executable, so that an installed copy and a build tree
// both work without a path compiled in.

#include <string>

namespace fileio {

// Walks up from the folder of the running executable; in each folder it
// tries "share/battlesim" (an installed prefix: /usr/games/battlesim finds
// /usr/share/battlesim) and then "assets/Resources" (a build tree inside
// the source tree). A candidate counts when it holds Data/balance.bytes.
// Empty when none does.
std::string FindAssetRoot();

// The same walk from a given folder (for tests).
std::string FindAssetRootFrom(const std::string& folder);

}  // namespace fileio
