/*
 * Climbs from a start folder towards the file system root, probing each level, and reports a
 * failed lookup as an empty string.
 */
#include "fileio/asset_root.h"

#include <filesystem>
#include <system_error>

namespace fileio {

namespace fs = std::filesystem;

std::string FindAssetRootFrom(const std::string& folder) {
  std::error_code ec;
  // Resolved first, so that parent_path climbs real folders, not ".." parts.
  fs::path dir = fs::weakly_canonical(folder, ec);
  if (ec) return {};
  for (;;) {
    for (const char* candidate : {"share/battlesim", "assets/Resources"}) {
      const fs::path root = dir / candidate;
      if (fs::is_regular_file(root / "Data" / "balance.bytes", ec)) return root.string();
    }
    // The parent of "/" is "/" itself, which ends the climb.
    if (!dir.has_parent_path() || dir.parent_path() == dir) return {};
    dir = dir.parent_path();
  }
}

std::string FindAssetRoot() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return FindAssetRootFrom(exe.parent_path().string());
}

}  // namespace fileio
