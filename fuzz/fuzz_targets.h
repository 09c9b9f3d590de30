#pragma once
// The bodies of the fuzz targets, one function per reader, as a library: the
// libFuzzer programs of this folder call them with generated inputs, and the
// regression test calls them with the committed inputs (the shipped files
// and every input a fuzzing run ever crashed on), so a fixed crash stays
// fixed in every build.
//
// Each function feeds one input to a reader and checks what the reader
// promises beyond not crashing (a file that passes the checks loads, what is
// written reads back the same); a broken promise aborts with a message on
// standard error, as a crash would. Functions that read a shipped file (the
// battle target's balance table) find it through SetAssetDir.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

using Input = std::span<const uint8_t>;

// A target as the programs and the regression test see it.
struct Target {
  const char* name;  // also the folder of its committed inputs
  void (*run)(Input input);
};

// Every target, in a fixed order.
std::span<const Target> Targets();
const Target* FindTarget(const std::string& name);

// The asset root holding Data/balance.bytes. Until it is set the compiled-in
// default of the build is used.
void SetAssetDir(const std::string& dir);
const std::string& AssetDir();

void BalanceBytes(Input input);
void BalanceText(Input input);
void StageBytes(Input input);
void StageText(Input input);
void ArmyText(Input input);
// One line of the batch command's JSON: numbers never wrap, strings quote
// back to themselves.
void BatchJson(Input input);
void LangTable(Input input);
void Wav(Input input);
void Png(Input input);
// Changes fields of the shipped balance table as the input says, and when the
// battle loader accepts the changed table, runs a battle over it to its end
// or to a frame cap. See the layout in fuzz_targets.cpp.
void Battle(Input input);

}  // namespace fuzz
