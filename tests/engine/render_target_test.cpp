// Cameras that draw into render textures, sprites that show them, and
// portraits of templates, as the frame handed to backends lists them.
#include "engine/portrait.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/physics.h"
#include "engine/render_frame.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// One camera to create. When target is set it gets a 64 x 32 render texture of its own, otherwise
// it draws to the screen.
struct CameraCase {
  const char* name;
  float depth;
  bool target;
};

// Cameras made in this order, and the order the frame must list them in:
// every target camera before every screen camera, ascending depth in each
// group, creation order among equal depths.
TEST_F(EngineTest, DrawListPutsTargetCamerasFirstAndCarriesTheirTarget) {
  const CameraCase cases[] = {
      {"ScreenLow", -1, false}, {"Portrait2", 5, true}, {"ScreenMain", 0, false},
      {"Portrait1", -3, true},  {"ScreenHigh", 2, false}, {"PortraitTie", 5, true},
  };
  // Portrait2 at depth 5 still precedes ScreenLow at -1, because the kind of camera counts before
  // depth. Portrait2 and PortraitTie share depth 5 and keep the order they were made in.
  const char* const expected[] = {"Portrait1", "Portrait2", "PortraitTie", "ScreenLow", "ScreenMain", "ScreenHigh"};
  std::vector<std::shared_ptr<RenderTexture>> textures;
  // Pointers in creation order, null for screen cameras, so that each draw can be matched to its
  // exact texture rather than to one of equal size.
  std::vector<const RenderTexture*> targetOf;
  for (const CameraCase& c : cases) {
    Camera* cam = GameObject::Create(c.name)->AddComponent<Camera>();
    cam->depth = c.depth;
    if (c.target) {
      textures.push_back(RenderTexture::Create(64, 32, c.name));
      cam->targetTexture = textures.back();
    }
    targetOf.push_back(cam->targetTexture.get());
  }
  const RenderFrame& frame = engine->BuildRenderFrame();
  ASSERT_EQ(frame.cameras.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    // Finds the row this position should hold; the search relies on every expected name being
    // present in cases.
    size_t made = 0;
    while (std::string(cases[made].name) != expected[i]) ++made;
    const CameraDraw& d = frame.cameras[i];
    EXPECT_EQ(d.target, targetOf[made]) << expected[i];
    EXPECT_EQ(d.depth, cases[made].depth) << expected[i];
    if (d.target) {
      // Viewport in pixels of the target, not of the screen.
      EXPECT_EQ(d.pixelRect.width, 64) << expected[i];
      EXPECT_EQ(d.pixelRect.height, 32) << expected[i];
    }
  }
}

TEST_F(EngineTest, ScreenCamerasNeverSeeTheOffscreenLayerAndLightsKeepTheirLayer) {
  Camera* screen = GameObject::Create("Screen")->AddComponent<Camera>();
  Camera* portrait = GameObject::Create("Portrait")->AddComponent<Camera>();
  portrait->targetTexture = RenderTexture::Create(16, 16);
  portrait->cullingMask = 1u << kOffscreenLayer;
  GameObject* lamp = GameObject::Create("Lamp");
  lamp->SetLayer(kOffscreenLayer);
  lamp->AddComponent<Light>()->type = LightType::Point;
  const RenderFrame& frame = engine->BuildRenderFrame();
  ASSERT_EQ(frame.cameras.size(), 2u);
  // The portrait camera was made second but comes first, since cameras with a target lead the
  // list.
  EXPECT_EQ(frame.cameras[0].cullingMask, 1u << kOffscreenLayer);
  // A screen camera's mask has the offscreen bit removed as the frame is built, so a mask of all
  // ones still leaves portrait models out of the picture.
  EXPECT_EQ(frame.cameras[1].cullingMask, ~(1u << kOffscreenLayer));
  EXPECT_EQ(screen->cullingMask, 0xffffffffu);  // the camera's own setting is left alone
  ASSERT_EQ(frame.lights.size(), 1u);
  // The lamp is listed even though the screen camera cannot see its layer. Its layer travels with
  // it, so lights can be told apart per camera.
  EXPECT_EQ(frame.lights[0].layer, kOffscreenLayer);
  EXPECT_EQ(frame.lights[0].type, LightType::Point);
}

TEST_F(EngineTest, RenderRequestDrawsADisabledTargetCameraOnce) {
  GameObject* go = GameObject::Create("Portrait");
  Camera* cam = go->AddComponent<Camera>();
  cam->SetEnabled(false);
  cam->targetTexture = RenderTexture::Create(32, 32);
  EXPECT_TRUE(engine->BuildRenderFrame().cameras.empty());
  // Render only records a request; the drawing is listed by the next BuildRenderFrame that finds
  // the object active.
  cam->Render();
  EXPECT_TRUE(cam->renderRequested());
  // The request waits while its object is inactive.
  go->SetActive(false);
  EXPECT_TRUE(engine->BuildRenderFrame().cameras.empty());
  EXPECT_TRUE(cam->renderRequested());
  go->SetActive(true);
  // Building the frame uses up the request, so the camera is listed here once and the following
  // build is empty again.
  ASSERT_EQ(engine->BuildRenderFrame().cameras.size(), 1u);
  EXPECT_FALSE(cam->renderRequested());
  EXPECT_TRUE(engine->BuildRenderFrame().cameras.empty());
  // A screen camera is not drawn on request.
  cam->targetTexture.reset();
  cam->Render();
  EXPECT_TRUE(engine->BuildRenderFrame().cameras.empty());
  // The request is not kept for later either, so giving the camera a target afterwards would not
  // bring up an old one.
  EXPECT_FALSE(cam->renderRequested());
}

TEST(RenderTextureTest, SizeIsClampedAndSpritesCoverIt) {
  struct Case {
    int w, h, wantW, wantH;
  };
  // Each side is clamped on its own to 1 through 4096: zero and negative sizes become 1, and
  // 100000 x 3 becomes 4096 x 3 without keeping its proportions.
  for (const Case& c : {Case{64, 64, 64, 64}, Case{0, -5, 1, 1}, Case{100000, 3, 4096, 3}}) {
    auto t = RenderTexture::Create(c.w, c.h, "T");
    EXPECT_EQ(t->width(), c.wantW);
    EXPECT_EQ(t->height(), c.wantH);
    auto sprite = Sprite::FromRenderTexture(t);
    EXPECT_EQ(sprite->sourceSize(), glm::ivec2(c.wantW, c.wantH));
    EXPECT_EQ(sprite->rect.width, static_cast<float>(c.wantW));
    EXPECT_TRUE(sprite->hasSource());
  }
  // Identity does not depend on size: two equal textures still have different ids.
  EXPECT_NE(RenderTexture::Create(1, 1)->id(), RenderTexture::Create(1, 1)->id());
  EXPECT_FALSE(Sprite{}.hasSource());
}

// Counts what a unit's behaviour would do if it ran.
class Behaviour : public ComponentOf<Behaviour> {
 public:
  // The counter is static and outlives a test, so the fixture's SetUp resets it.
  static inline int awakes = 0;

 protected:
  void Awake() override { ++awakes; }
};

class PortraitTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Behaviour::awakes = 0;
    // The screen size differs from any portrait's, so a portrait camera that measured itself
    // against the screen would give wrong positions in the tests below.
    Screen::SetSize(800, 600);
    screen_ = GameObject::Create("Main Camera")->AddComponent<Camera>();
    screen_->gameObject().SetTag("MainCamera");
  }
  // A tank: hull, turret (up and forward), a hidden muzzle flash, a
  // collider and a behaviour.
  GameObject* BuildTemplate(const std::string& path) {
    GameObject* root = Templates::Create(path);
    // A layer other than the offscreen one, so the tests can tell that the portrait moved its copy
    // to a new layer.
    root->SetLayer(9);
    root->AddComponent<MeshRenderer>()->mesh = MeshBuilder().AddBox({0, 0.5f, 0}, {2, 1, 3}, Color::Red()).Build();
    root->AddComponent<BoxCollider>();
    root->AddComponent<Behaviour>();
    GameObject* turret = GameObject::Create("Turret", &root->transform());
    turret->transform().SetLocalPosition({0, 1.2f, 0.5f});
    turret->AddComponent<MeshRenderer>()->mesh = MeshBuilder().AddBox({0, 0, 0}, {1, 0.4f, 1}, Color::Red()).Build();
    GameObject* flash = GameObject::Create("Flash", &turret->transform());
    // Switched off before it gets its mesh. The copy has to preserve this state, or the flash
    // would show in the picture.
    flash->SetActive(false);
    flash->AddComponent<MeshRenderer>()->mesh = MeshBuilder().AddBox({0, 0, 0}, {1, 1, 1}, Color::White()).Build();
    return root;
  }
  static size_t CountTargetCameras(const RenderFrame& frame) {
    size_t n = 0;
    for (const CameraDraw& c : frame.cameras) n += c.target ? 1 : 0;
    return n;
  }
  static size_t CountLayer(const RenderFrame& frame, int layer) {
    size_t n = 0;
    for (const MeshDraw& m : frame.meshes) n += m.layer == layer ? 1 : 0;
    return n;
  }

  Camera* screen_ = nullptr;
};

TEST_F(PortraitTest, CopiesOnlyTheVisiblePartsOntoTheOffscreenLayer) {
  BuildTemplate("Prefabs/U_Tank");
  PortraitSettings settings;
  // Sizes unlike the default 128 x 128 show that the settings reach the texture and the sprite.
  settings.width = 96;
  settings.height = 64;
  Portrait* p = Portrait::Create("Prefabs/U_Tank", settings);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->sprite(), nullptr);
  EXPECT_EQ(p->sprite()->renderTexture, p->texture());
  EXPECT_EQ(p->sprite()->sourceSize(), glm::ivec2(96, 64));
  GameObject* model = p->model();
  ASSERT_NE(model, nullptr);
  // The copy keeps the hierarchy and meshes but loses colliders and behaviours, so a portrait
  // model cannot be hit by ray casts or run game logic.
  EXPECT_EQ(model->GetComponent<BoxCollider>(), nullptr);
  EXPECT_EQ(model->GetComponent<Behaviour>(), nullptr);
  // Zero covers both steps: neither building the template nor copying it may wake the behaviour.
  EXPECT_EQ(Behaviour::awakes, 0);
  // A hidden part is still copied and merely stays off, so child paths in the copy match those of
  // the template.
  ASSERT_NE(model->transform().Find("Turret/Flash"), nullptr);
  EXPECT_FALSE(model->transform().Find("Turret/Flash")->gameObject().activeSelf());
  EXPECT_EQ(model->transform().Find("Turret")->localPosition(), glm::vec3(0, 1.2f, 0.5f));
  for (GameObject* go : {&p->gameObject(), model, &p->camera()->gameObject()}) {
    EXPECT_EQ(go->layer(), kOffscreenLayer) << go->name();
  }
  // The portrait's camera is never the screen's.
  EXPECT_EQ(Camera::main(), screen_);
}

TEST_F(PortraitTest, DrawsOnceThenSwitchesItsSetOffUntilRefreshed) {
  BuildTemplate("Prefabs/U_Tank");
  Portrait* p = Portrait::Create("Prefabs/U_Tank");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->drawn());
  Frames(1);
  // This refers to the engine's own frame, so everything about the first picture is checked before
  // Frames runs again.
  const RenderFrame& first = engine->renderFrame();
  ASSERT_EQ(CountTargetCameras(first), 1u);
  EXPECT_EQ(first.cameras[0].target, p->texture().get());
  // A fully transparent background leaves only the model visible where the sprite is shown.
  EXPECT_EQ(first.cameras[0].background, Color(0, 0, 0, 0));
  EXPECT_EQ(CountLayer(first, kOffscreenLayer), 2u);  // hull and turret; the flash is off
  ASSERT_EQ(first.cameras.size(), 2u);
  EXPECT_EQ(first.cameras[1].cullingMask & (1u << kOffscreenLayer), 0u);
  EXPECT_TRUE(p->drawn());
  // After its one picture the portrait adds no camera, mesh or light to later frames. The light
  // check works because the scene has no lamps of its own.
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    EXPECT_EQ(CountTargetCameras(engine->renderFrame()), 0u);
    EXPECT_EQ(CountLayer(engine->renderFrame(), kOffscreenLayer), 0u);
    EXPECT_TRUE(engine->renderFrame().lights.empty());
  }
  // Refresh switches the set back on for a single picture; the frame after it is empty of
  // portraits again.
  p->Refresh();
  Frames(1);
  EXPECT_EQ(CountTargetCameras(engine->renderFrame()), 1u);
  Frames(1);
  EXPECT_EQ(CountTargetCameras(engine->renderFrame()), 0u);
}

TEST_F(PortraitTest, ModelFillsTheFrameAndPortraitsDoNotSeeEachOther) {
  BuildTemplate("Prefabs/U_Tank");
  Portrait* a = Portrait::Create("Prefabs/U_Tank");
  Portrait* b = Portrait::Create("Prefabs/U_Tank");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->slotIndex(), b->slotIndex());
  EXPECT_NE(a->texture(), b->texture());
  const Camera& cam = *a->camera();
  const Mesh& hull = *a->model()->GetComponent<MeshRenderer>()->mesh;
  const glm::mat4& m = a->model()->transform().localToWorldMatrix();
  // The limits start inverted, so the first projected corner replaces both.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 8; ++i) {
    // The three bits of i choose minimum or maximum per axis: i = 5 takes maximum x, minimum y and
    // maximum z, and the eight values visit each corner once.
    const glm::vec3 c((i & 1) ? hull.bounds().max.x : hull.bounds().min.x,
                      (i & 2) ? hull.bounds().max.y : hull.bounds().min.y,
                      (i & 4) ? hull.bounds().max.z : hull.bounds().min.z);
    const glm::vec3 s = cam.WorldToScreenPoint(glm::vec3(m * glm::vec4(c, 1)));
    // The z of a screen point is its depth from the camera, which must lie between the clip planes
    // or that part of the hull would be cut away.
    EXPECT_GT(s.z, cam.nearClipPlane);
    EXPECT_LT(s.z, cam.farClipPlane);
    lo = glm::min(lo, glm::vec2(s));
    hi = glm::max(hi, glm::vec2(s));
  }
  // Inside the 128 x 128 picture, and not a speck in it.
  EXPECT_GE(lo.x, 0);
  EXPECT_GE(lo.y, 0);
  EXPECT_LE(hi.x, 128);
  EXPECT_LE(hi.y, 128);
  EXPECT_GT(hi.x - lo.x, 50);
  // The other portrait's model lies beyond this camera's far plane.
  const float apart = glm::distance(cam.transform().position(), b->model()->transform().position());
  // Both portraits share one layer, so distance alone keeps them out of each other's pictures. The
  // 5 allows for the model's own extent, as the hull reaches only about 2 units from its root.
  EXPECT_GT(apart - 5.0f, cam.farClipPlane);
}

TEST_F(PortraitTest, MissingTemplateIsAnErrorLine) {
  // The capture must exist before Create runs, or the error line would be missed.
  LogCapture log;
  // A missing template yields null instead of an empty portrait, so callers have to check the
  // result before using it.
  EXPECT_EQ(Portrait::Create("Prefabs/U_Nothing"), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "portrait: no template 'Prefabs/U_Nothing'")) << log.Dump();
}

}  // namespace
}  // namespace engine::test
