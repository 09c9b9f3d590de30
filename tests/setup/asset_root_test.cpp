/*
 * Checks how FindAssetRootFrom gets from a start folder to a resource folder above or beside it,
 * using small trees built under a temporary root. Resources() makes a folder that counts as a
 * match, Folder() a plain one to start from or to pass over.
 */
#include "fileio/asset_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class AssetRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps the tests of this fixture apart; the removal below clears what a stopped
    // run left.
    root_ = fs::temp_directory_path() / ("asset_root_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A resource folder: marked by its balance table.
  fs::path Resources(const fs::path& relative) {
    const fs::path dir = root_ / relative;
    fs::create_directories(dir / "Data");
    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // search runs.
    std::ofstream(dir / "Data" / "balance.bytes") << "x";
    return dir;
  }
  fs::path Folder(const fs::path& relative) {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  }

  fs::path root_;
};

TEST_F(AssetRootTest, AnInstalledPrefixFindsItsShareFolder) {
  const fs::path share = Resources("usr/share/battlesim");
  EXPECT_EQ(fileio::FindAssetRootFrom(Folder("usr/bin").string()), share.string());
}

TEST_F(AssetRootTest, ABuildTreeFindsTheSourceTreesResources) {
  const fs::path assets = Resources("src/assets/Resources");
  // The match lies four levels up: battlesim, apps, release and build are left before
  // src/assets/Resources is found.
  EXPECT_EQ(fileio::FindAssetRootFrom(Folder("src/build/release/apps/battlesim").string()), assets.string());
}

TEST_F(AssetRootTest, TheNearestFolderWinsAndEmptyCandidatesAreSkipped) {
  Resources("assets/Resources");
  Folder("a/share/battlesim/Data");  // no balance table: not a resource folder
  const fs::path near = Resources("a/b/assets/Resources");
  // From a/b/c the match in a/b comes before the one in the root. From a, the share folder without
  // a table is passed over and the root's match is taken.
  EXPECT_EQ(fileio::FindAssetRootFrom(Folder("a/b/c").string()), near.string());
  EXPECT_EQ(fileio::FindAssetRootFrom(Folder("a").string()), (root_ / "assets/Resources").string());
}

TEST_F(AssetRootTest, NothingAboveGivesEmpty) {
  EXPECT_EQ(fileio::FindAssetRootFrom(Folder("x/y").string()), "");
  // A start folder that does not exist gives the empty string too, not an exception.
  EXPECT_EQ(fileio::FindAssetRootFrom((root_ / "does/not/exist").string()), "");
}

}  // namespace
