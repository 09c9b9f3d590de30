#pragma once
// Before the window opens: does the asset folder hold the start-up tables
// the game cannot start without, and can a battle run with its balance
// table? Every scene loads the same two tables when it starts; a folder
// without them (an empty or a wrong --assets) or a table the battle driver
// would refuse is better said once, up front, than by a game that starts
// and cannot fight.

#include <string>

namespace app {

// The English or Korean name of the language column the game will read.
// False with one line naming the file and what is wrong: a missing
// Data/balance or Data/lang, a balance table that cannot be read or that
// the battle cannot run, a language table without the language's column.
bool CheckResources(const std::string& assets, const std::string& language, std::string& error);

}  // namespace app
