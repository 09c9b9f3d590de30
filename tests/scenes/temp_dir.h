#pragma once
// A directory under the system's temporary folder, removed with everything in
// it when the object goes. Tests use it for asset roots and settings files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  // Writes a file at a path relative to the directory, making its folders.
  void Write(const std::string& relative, std::string_view content) const;
  void Write(const std::string& relative, const std::vector<uint8_t>& content) const;

 private:
  std::filesystem::path path_;
};

// A valid 1 by 1 PNG image (one red pixel).
const std::vector<uint8_t>& TinyPng();
