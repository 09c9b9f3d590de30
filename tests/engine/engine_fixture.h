#pragma once
// A fresh engine per test, with settings in memory and assets in a private
// temporary directory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine::test {

// A directory removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bs-engine-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  }
  void Write(const std::string& name, const std::string& text) const {
    Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }

 private:
  std::filesystem::path path_;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineConfig config;
    config.assetRoot = assets.path().string();
    config.settingsPath = ":memory:";
    engine = std::make_unique<Engine>(config);
  }
  void TearDown() override { engine.reset(); }

  // Runs frames of dt seconds each.
  void Frames(int count, double dt = 1.0 / 30.0) {
    for (int i = 0; i < count; ++i) engine->Frame(dt);
  }

  TempDir assets;
  std::unique_ptr<Engine> engine;
};

}  // namespace engine::test
