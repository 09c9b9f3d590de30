#pragma once
// The battle the game shows when it is opened straight on the battle scene
// (battlesim --scene Game) with no match prepared: a small US army of each
// kind of infantry against the shipped first level's opponent, as a custom
// match, so it pays and unlocks nothing.
namespace setup {

// Loads the start-up tables when needed and writes the match settings;
// false (with the reason logged) when the tables or the stage cannot be read.
bool PrepareSampleBattle();

}  // namespace setup
