#pragma once
// The rule every command that writes files follows before it reads or
// writes anything: no output may be the same file as one of the command's
// inputs, nor the same as another of its outputs. Writing an input would
// destroy what the command reads (a battle file written over its own army),
// and two outputs on one file would leave only the last one.
//
// "The same file" is decided by the file system, not by spelling: a path
// through a symbolic link, a hard link, "./" or ".." names the file it
// reaches. Two outputs that do not exist yet clash when they would be
// created in the same folder under the same name.

#include <span>
#include <string>
#include <vector>

namespace fileio {

// A path as the user gave it, with the option or argument that named it
// ("--record", "OUT.bytes"). An empty path or "-" (standard output or
// input) takes part in no clash.
struct NamedPath {
  std::string option;
  std::string path;
};

// The one-line refusal for the first clash, in the order outputs are given
// and, for each, inputs before the other outputs:
//   "--record 'a.txt' is the same file as --army 'a.txt'; write it to
//   another file"
// Empty when there is none.
std::string FindOutputClash(std::span<const NamedPath> inputs, std::span<const NamedPath> outputs);

}  // namespace fileio
