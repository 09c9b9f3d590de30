// Templates and deep copies, finding objects, hierarchy and activity.
#include "engine/game_object.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// Holds parts of its own model both ways: by path (resolved on the copy) and
// by pointer (fixed in OnCloned).
class Gun : public ComponentOf<Gun> {
 public:
  PartRef firePoint{"Turret/FirePoint"};
  GameObject* turret = nullptr;
  // Keeps what the path resolved to during Awake, which shows whether the copy's children already
  // existed by then.
  GameObject* seenInAwake = nullptr;
  int awakes = 0;

 protected:
  void Awake() override {
    ++awakes;
    seenInAwake = firePoint.Resolve(*this);
  }
  // Replaces the pointer to the original's turret with its counterpart in the copy. Without this
  // every copy would go on pointing at the original's turret.
  void OnCloned(const CloneMap& map) override { turret = map.Map(turret); }
};

class TemplateTest : public EngineTest {
 protected:
  // Builds a template with a child, a grandchild, an inactive child and a component that refers to
  // its own parts. The local offsets add up to a fire point at (0, 1.5, 2) from the root.
  GameObject* BuildTank() {
    GameObject* root = Templates::Create("Prefabs/U_Sherman");
    root->SetLayer(9);
    root->SetTag("Unit");
    GameObject* turret = GameObject::Create("Turret", &root->transform());
    turret->transform().SetLocalPosition({0, 1.5f, 0});
    GameObject* fire = GameObject::Create("FirePoint", &turret->transform());
    fire->transform().SetLocalPosition({0, 0, 2});
    GameObject* hidden = GameObject::Create("Hidden", &root->transform());
    hidden->SetActive(false);
    Gun* gun = root->AddComponent<Gun>();
    gun->turret = turret;
    return root;
  }
};

TEST_F(TemplateTest, TemplatesNeverRunAndAreFoundByPath) {
  GameObject* t = BuildTank();
  EXPECT_EQ(t->name(), "U_Sherman");
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/U_Sherman"), t);
  EXPECT_FALSE(t->activeInHierarchy());
  // Adding a component normally awakens it, but under a template it must not, neither now nor
  // after the frames below.
  EXPECT_EQ(t->GetComponent<Gun>()->awakes, 0);
  EXPECT_EQ(GameObject::Find("U_Sherman"), nullptr);
  Frames(3);
  EXPECT_EQ(t->GetComponent<Gun>()->awakes, 0);
}

TEST_F(TemplateTest, CopiesResolvePartsOnThemselves) {
  GameObject* t = BuildTank();
  // glm takes w first, so this quaternion is the identity rotation.
  GameObject* a = GameObject::Instantiate(*t, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
  GameObject* b = GameObject::Instantiate(*t);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->name(), "U_Sherman(Clone)");
  EXPECT_EQ(a->layer(), 9);
  EXPECT_EQ(a->tag(), "Unit");
  for (GameObject* copy : {a, b}) {
    Gun* gun = copy->GetComponent<Gun>();
    ASSERT_NE(gun, nullptr);
    // The count starts from the template's 0, so 1 means that Instantiate awakened the copy
    // exactly once, before returning.
    EXPECT_EQ(gun->awakes, 1);
    // Stays null when the path is missing, so the assertion below fails cleanly instead of
    // dereferencing null.
    GameObject* own = copy->transform().Find("Turret/FirePoint") ? &copy->transform().Find("Turret/FirePoint")->gameObject() : nullptr;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(gun->seenInAwake, own);
    EXPECT_EQ(gun->firePoint.Resolve(*gun), own);
    EXPECT_EQ(gun->turret, &copy->transform().Find("Turret")->gameObject());
    // The inactive state of a child is carried over into the copy.
    EXPECT_FALSE(copy->transform().Find("Hidden")->gameObject().activeSelf());
  }
  // The copy's root at x = 5 plus offsets of 0 gives 5, and z is the fire point's own 2.
  EXPECT_FLOAT_EQ(a->transform().Find("Turret/FirePoint")->position().x, 5.0f);
  EXPECT_FLOAT_EQ(a->transform().Find("Turret/FirePoint")->position().z, 2.0f);
  // The template is untouched.
  EXPECT_EQ(t->GetComponent<Gun>()->turret, &t->transform().Find("Turret")->gameObject());
  EXPECT_EQ(t->name(), "U_Sherman");
}

TEST_F(TemplateTest, BuilderRunsOnFirstLoadOnly) {
  int builds = 0;
  Templates::AddBuilder("Prefabs/Effects/GunHit", [&](GameObject& root) {
    ++builds;
    GameObject::Create("Spark", &root.transform());
  });
  // A path counts as present once its builder is registered, before anything has been built.
  EXPECT_TRUE(Templates::Has("Prefabs/Effects/GunHit"));
  GameObject* t = Resources::LoadTemplate("Prefabs/Effects/GunHit");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name(), "GunHit");
  // The second load returns the same object, so the builder's result is cached.
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/Effects/GunHit"), t);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/Effects/Missing"), nullptr);
}

TEST_F(TemplateTest, CopyOfALivePartIsFreeStanding) {
  // BuildTank returns the template, so it is instantiated first to get a live tank. The turret
  // taken from it is then a child of an active object.
  GameObject* tank = GameObject::Instantiate(*BuildTank());
  GameObject* turret = &tank->transform().Find("Turret")->gameObject();
  GameObject* loose = GameObject::Instantiate(*turret);
  // The copy of a child does not join the original's parent but becomes a root with its own
  // children.
  EXPECT_EQ(loose->transform().parent(), nullptr);
  EXPECT_NE(loose->transform().Find("FirePoint"), nullptr);
  EXPECT_TRUE(loose->activeInHierarchy());
}

class FindTest : public EngineTest {
 protected:
  // Builds Canvas with two branches, Scores and BottomRight. Mask, at the bottom of the second
  // one, is the only inactive object.
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* scores = GameObject::Create("Scores", &canvas->transform());
    GameObject::Create("DownScore", &scores->transform())->SetTag("Score");
    GameObject::Create("UpScore", &scores->transform())->SetTag("Score");
    GameObject* br = GameObject::Create("BottomRight", &canvas->transform());
    GameObject* battle = GameObject::Create("Battle", &br->transform());
    GameObject::Create("Mask", &battle->transform())->SetActive(false);
  }
};

struct FindCase {
  const char* query;
  const char* expectedPath;  // null: not found
};

class FindByNameTest : public FindTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindByNameTest, GameObjectFindTakesNamesAndRootPathsOfActiveObjects) {
  GameObject* found = GameObject::Find(GetParam().query);
  if (!GetParam().expectedPath) {
    EXPECT_EQ(found, nullptr);
  } else {
    ASSERT_NE(found, nullptr);
    // GetPath gives the full path from the root without a leading slash, so a match by bare name
    // also proves which object was found.
    EXPECT_EQ(found->transform().GetPath(), GetParam().expectedPath);
  }
}

// A bare name matches at any depth, while a path must begin at a root, with or without a leading
// slash. An inactive object is not found even by its full path.
INSTANTIATE_TEST_SUITE_P(Cases, FindByNameTest,
                         ::testing::Values(FindCase{"Canvas", "Canvas"}, FindCase{"UpScore", "Canvas/Scores/UpScore"},
                                           FindCase{"Canvas/Scores/DownScore", "Canvas/Scores/DownScore"},
                                           FindCase{"/Canvas/BottomRight/Battle", "Canvas/BottomRight/Battle"},
                                           FindCase{"Scores/DownScore", nullptr},  // not from a root
                                           FindCase{"Mask", nullptr},              // inactive
                                           FindCase{"Canvas/BottomRight/Battle/Mask", nullptr},
                                           FindCase{"Nope", nullptr}));

TEST_F(FindTest, ChildPathsFindInactiveWidgetsToo) {
  Transform& canvas = GameObject::Find("Canvas")->transform();
  struct Row {
    const char* path;
    bool found;
  };
  // These paths are relative to the canvas. Empty segments are skipped, so a doubled slash does no
  // harm and an empty path gives the transform itself.
  for (Row row : {Row{"BottomRight/Battle/Mask", true}, Row{"Scores/DownScore", true}, Row{"Scores/Nope", false},
                  Row{"Scores//UpScore", true}, Row{"", true}}) {
    EXPECT_EQ(canvas.Find(row.path) != nullptr, row.found) << row.path;
  }
  EXPECT_EQ(canvas.Find(""), &canvas);
}

TEST_F(FindTest, TagsAndTypes) {
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Score").size(), 2u);
  // Of the two tagged objects, the one created first is returned.
  EXPECT_EQ(GameObject::FindWithTag("Score")->name(), "DownScore");
  EXPECT_EQ(GameObject::FindWithTag("None"), nullptr);

  struct Marker : ComponentOf<Marker> {};
  // Reached through its parent's transform, because GameObject::Find skips inactive objects.
  GameObject* mask = &GameObject::Find("Canvas")->transform().Find("BottomRight/Battle/Mask")->gameObject();
  mask->AddComponent<Marker>();
  EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), nullptr);
  // Passing true includes inactive objects in the search.
  EXPECT_NE(GameObject::FindObjectOfType<Marker>(true), nullptr);
  mask->SetActive(true);
  EXPECT_NE(GameObject::FindObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(GameObject::FindObjectsOfType<Marker>().size(), 1u);
}

TEST_F(FindTest, ActiveInHierarchyFollowsAncestors) {
  GameObject* canvas = GameObject::Find("Canvas");
  GameObject* down = GameObject::Find("DownScore");
  canvas->SetActive(false);
  // activeSelf is the object's own flag and does not change with its ancestors; activeInHierarchy
  // needs all of them active.
  EXPECT_TRUE(down->activeSelf());
  EXPECT_FALSE(down->activeInHierarchy());
  canvas->SetActive(true);
  EXPECT_TRUE(down->activeInHierarchy());
}

TEST_F(FindTest, ReparentingKeepsWorldPoseOrLocalPose) {
  GameObject* a = GameObject::Create("A");
  a->transform().SetPosition({10, 0, 0});
  GameObject* b = GameObject::Create("B");
  b->transform().SetPosition({1, 2, 3});
  // By default the world position is kept, so the local x becomes 1 - 10 = -9.
  b->transform().SetParent(&a->transform());
  EXPECT_NEAR(b->transform().position().x, 1, 1e-5);
  EXPECT_NEAR(b->transform().localPosition().x, -9, 1e-5);
  // With false the local position is kept instead, so at the root the local -9 becomes the world
  // x.
  b->transform().SetParent(nullptr, false);
  EXPECT_NEAR(b->transform().position().x, -9, 1e-5);
  LogCapture log;
  a->transform().SetParent(&b->transform());
  // A is already a child of B, so this would close a loop. The call must log an error and leave B
  // without a parent.
  b->transform().SetParent(&a->transform());
  EXPECT_TRUE(log.Has(LogLevel::Error, "cannot become a child of its own descendant", true));
  EXPECT_EQ(b->transform().parent(), nullptr);
}

struct LocaleCase {
  const char* locale;
  SystemLanguage language;
};

// Needs no engine, as the conversion depends only on the string passed in.
class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, DeviceLanguageComesFromTheLocale) {
  EXPECT_EQ(Application::LanguageFromLocale(GetParam().locale), GetParam().language);
}

// Only the language part decides: the separator may be an underscore or a hyphen, and the encoding
// may be absent. "C" and an empty string fall back to English.
INSTANTIATE_TEST_SUITE_P(Cases, LocaleTest,
                         ::testing::Values(LocaleCase{"ko_KR.UTF-8", SystemLanguage::Korean},
                                           LocaleCase{"en_US.UTF-8", SystemLanguage::English},
                                           LocaleCase{"ja_JP", SystemLanguage::Japanese},
                                           LocaleCase{"C", SystemLanguage::English},
                                           LocaleCase{"", SystemLanguage::English},
                                           LocaleCase{"de-DE", SystemLanguage::German}));

TEST(LocaleEnvTest, TheEngineReadsTheLanguageFromTheEnvironment) {
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old ? old : "";
  // LC_ALL overrides the other locale variables, so the result does not depend on the machine's
  // settings. It must be set before the engine is constructed.
  setenv("LC_ALL", "ko_KR.UTF-8", 1);
  {
    EngineConfig config;
    config.settingsPath = ":memory:";
    Engine engine(config);
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Korean);
  }
  // A variable that was unset is removed again rather than left as an empty string.
  if (old) {
    setenv("LC_ALL", saved.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace engine::test
