#pragma once
// The mixed battles the simulation benchmarks run, on the shipped balance
// table: both armies in rows from the centre line outwards, in range of
// each other from the start.

namespace benchbattles {

// Loads assets/Resources/Data/balance.bytes once; false (with a line on
// stderr) when it cannot.
bool LoadShippedTable();

// A battle of `fighting` units, half a side, DOWN below and UP above,
// alternating as the match rules queue them. Crowded armies stand in 40
// columns and rows at most 110 apart inside the 5000 x 3500 band of each
// half; spread armies fill the whole band evenly. Initialises the
// simulation with views that do nothing and starts the battle.
void SetUpBattle(int fighting, bool spread = false);

bool BattleOver();

}  // namespace benchbattles
