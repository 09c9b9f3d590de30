#include "fileio/output_clash.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "fileio/safe_file.h"

namespace fileio {

namespace {

bool Ignored(const NamedPath& p) { return p.path.empty() || p.path == "-"; }

// Where a file that does not exist yet would be created: its folder with
// links resolved and its own name. Empty when the folder cannot be resolved
// (it does not exist either; the write fails on its own then).
std::string Location(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char resolved[PATH_MAX];
  if (realpath(dir.c_str(), resolved) == nullptr) return {};
  return std::string(resolved) + "/" + name;
}

bool Clash(const std::string& a, const std::string& b, bool bothOutputs) {
  struct stat sa {};
  struct stat sb {};
  const bool aExists = stat(a.c_str(), &sa) == 0;
  const bool bExists = stat(b.c_str(), &sb) == 0;
  if (aExists && bExists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (!bothOutputs || aExists || bExists) return false;
  const std::string la = Location(a);
  return !la.empty() && la == Location(b);
}

std::string Shown(const NamedPath& p) { return p.option + " '" + ShownPath(p.path) + "'"; }

}  // namespace

std::string FindOutputClash(std::span<const NamedPath> inputs, std::span<const NamedPath> outputs) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedPath& out = outputs[i];
    if (Ignored(out)) continue;
    const NamedPath* other = nullptr;
    for (const NamedPath& in : inputs) {
      if (!Ignored(in) && Clash(out.path, in.path, false)) {
        other = &in;
        break;
      }
    }
    for (size_t j = 0; other == nullptr && j < i; ++j) {
      if (!Ignored(outputs[j]) && Clash(out.path, outputs[j].path, true)) other = &outputs[j];
    }
    if (other != nullptr) return Shown(out) + " is the same file as " + Shown(*other) + "; write it to another file";
  }
  return {};
}

}  // namespace fileio
