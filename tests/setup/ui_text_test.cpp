#include "setup/ui_text.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "progress/lang.h"

namespace {

constexpr const char* kTable =
    "Key\tEnglish\tKorean\n"
    "Close\tClose\t\xEB\x8B\xAB\xEA\xB8\xB0\n"
    "Battle over\tBattle over\t\xEC\xA0\x84\xED\x88\xAC \xEC\xA2\x85\xEB\xA3\x8C\n";

class LocalizedTextTest : public ::testing::Test {
 protected:
  engine::Text* Make(const std::string& key) {
    engine::GameObject* object = engine::GameObject::Create(key);
    engine::Text* text = object->AddComponent<engine::Text>();
    text->text = key;
    object->AddComponent<setup::LocalizedText>()->key = key;
    return text;
  }
  engine::Engine engine_{engine::EngineConfig{"", ":memory:"}};
};

TEST_F(LocalizedTextTest, FollowsTheLanguageUntilTheScreensCodeReplacesTheText) {
  ASSERT_TRUE(Lang::Init("Korean", kTable));
  engine::Text* close = Make("Close");
  engine::Text* title = Make("Battle over");
  engine::Text* missing = Make("Not in the table");
  // The popup's code sets its title before the label's first frame.
  title->text = "Victory";
  engine_.Frame(1.0 / 30);
  EXPECT_EQ(close->text, "\xEB\x8B\xAB\xEA\xB8\xB0");
  EXPECT_EQ(title->text, "Victory");
  EXPECT_EQ(missing->text, "Not in the table");
  ASSERT_TRUE(Lang::Init("English", kTable));
  for (auto* label : engine::GameObject::FindObjectsOfType<setup::LocalizedText>()) label->Refresh();
  EXPECT_EQ(close->text, "Close");
  EXPECT_EQ(title->text, "Victory");
  close->text = "Done";
  ASSERT_TRUE(Lang::Init("Korean", kTable));
  for (auto* label : engine::GameObject::FindObjectsOfType<setup::LocalizedText>()) label->Refresh();
  EXPECT_EQ(close->text, "Done");
}

}  // namespace
