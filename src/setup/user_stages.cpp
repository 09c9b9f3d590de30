#include "setup/user_stages.h"

#include <filesystem>
#include <stdexcept>

#include "engine/resources.h"
#include "engine/settings.h"
#include "fileio/safe_file.h"
#include "setup/stage_file.h"

namespace setup {
namespace {

std::string& ChosenFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void UserStages::SetFolder(std::string folder) { ChosenFolder() = std::move(folder); }

std::string UserStages::Folder() {
  if (!ChosenFolder().empty()) return ChosenFolder();
  const engine::SettingsStore& store = engine::Settings::store();
  if (store.onDisk()) {
    const std::filesystem::path beside = std::filesystem::path(store.path()).parent_path();
    if (!beside.empty()) return (beside / "stages").string();
  }
  return stage::DefaultUserStageDir();
}

std::string UserStages::PathOf(int32_t no) {
  if (no < MIN_STAGE || no > MAX_STAGE) {
    throw std::invalid_argument("stage number " + std::to_string(no) + " is not in 1..9999");
  }
  const std::string folder = Folder();
  if (folder.empty()) throw std::invalid_argument("there is no folder for your own stages (HOME is not set)");
  return stage::UserStagePath(folder, no);
}

bool UserStages::Has(int32_t no) {
  if (no < MIN_STAGE || no > MAX_STAGE || Folder().empty()) return false;
  std::error_code ec;
  return std::filesystem::exists(PathOf(no), ec);
}

bool UserStages::ReadShipped(int32_t no, std::vector<uint8_t>& bytes, std::string& error) {
  const std::string path = stage::StageResourcePath(no);
  std::shared_ptr<const engine::TextAsset> asset = engine::Resources::LoadBytes(path);
  if (asset == nullptr) {
    error = "Stage " + path + " is missing.";
    return false;
  }
  bytes = asset->bytes;
  return true;
}

bool UserStages::Read(int32_t no, std::vector<uint8_t>& bytes, std::string& origin, bool& user, std::string& error) {
  user = Has(no);
  if (!user) {
    origin = stage::StageResourcePath(no);
    return ReadShipped(no, bytes, error);
  }
  origin = PathOf(no);
  try {
    bytes = fileio::ReadRegularFile(origin, MAX_BYTES);
  } catch (const std::exception& e) {
    error = "Your stage " + fileio::ShownPath(origin) + " cannot be read: " + e.what();
    return false;
  }
  return true;
}

bool UserStages::Remove(int32_t no, std::string& error) {
  if (!Has(no)) {
    error = "stage " + std::to_string(no) + " has no saved version of yours";
    return false;
  }
  const std::string path = PathOf(no);
  std::error_code ec;
  if (!std::filesystem::remove(path, ec) || ec) {
    error = fileio::ShownPath(path) + " cannot be removed: " + ec.message();
    return false;
  }
  // A level opened later in this run reads the shipped stage again.
  engine::Resources::Forget(stage::StageResourcePath(no));
  return true;
}

}  // namespace setup
