#include "platform/gl/gl_render_backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e_env.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/lod_group.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/mesh.h"
#include "engine/particle_system.h"
#include "engine/portrait.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "platform/sdl/engine_window.h"
#include "platform/sdl/font_finder.h"

namespace platform::e2e {
namespace {

using engine::Color;
using engine::GameObject;

// Scenes built with the engine's objects and drawn by the SDL backend into
// an offscreen window, then read back.
class EngineRenderTest : public WindowTest {
 protected:
  void SetUp() override {
    // Larger than the frames drawn: the offscreen driver keeps the surface
    // it started with when the window is resized, so the test window shrinks
    // and changes shape inside it.
    Open(false, 2 * kWidth, 2 * kHeight);
    if (HasFatalFailure()) return;
    window_->SetSize(kWidth, kHeight);
    for (const std::string& f : FindSystemFonts()) {
      std::string error;
      renderer_->Fonts().AddFontFile(f, error);
    }
    engine::EngineConfig config;
    config.settingsPath = ":memory:";
    engine_ = std::make_unique<engine::Engine>(config);
    engineWindow_ = std::make_unique<SdlEngineWindow>(*window_);
    // No window for the backend: frames are drawn but not presented, so the
    // pixels can be read back.
    backend_ = std::make_unique<GlRenderBackend>(*renderer_, nullptr);
    engine_->SetPlatform({engineWindow_.get(), backend_.get(), nullptr, nullptr});
  }
  void TearDown() override {
    engine_.reset();
    backend_.reset();
    engineWindow_.reset();
    WindowTest::TearDown();
  }

  engine::Camera* AddCamera(const glm::vec3& position, const glm::vec3& target) {
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform().SetPosition(position);
    go->transform().LookAt(target);
    auto* cam = go->AddComponent<engine::Camera>();
    cam->backgroundColor = Color::Black();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(go->transform().rotation());
    sun->AddComponent<engine::Light>()->intensity = 0.6f;
    return cam;
  }
  GameObject* AddCube(const glm::vec3& at, const Color& color, float size = 1) {
    GameObject* go = GameObject::Create("Cube");
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::MeshBuilder().AddBox({0, 0, 0}, glm::vec3(size), color).Build("Cube");
    return go;
  }
  Image Frame() {
    engine_->Frame(1.0 / 30.0);
    Image image;
    EXPECT_TRUE(renderer_->ReadPixels(image));
    return image;
  }
  // The pixel under a world point, through the engine's own camera maths.
  glm::ivec4 PixelAt(const Image& image, const engine::Camera& cam, const glm::vec3& world) {
    const glm::vec3 s = cam.WorldToScreenPoint(world);
    const int x = std::clamp(static_cast<int>(s.x), 0, image.width - 1);
    const int y = std::clamp(image.height - 1 - static_cast<int>(s.y), 0, image.height - 1);
    return Pixel(image, x, y);
  }
  int CountRed(const Image& image) const {
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const glm::ivec4 p = Pixel(image, x, y);
        n += p.r > 100 && p.g < 40 && p.b < 40 ? 1 : 0;
      }
    }
    return n;
  }
  // Width and height of the red pixels' bounding box.
  glm::ivec2 RedExtent(const Image& image) const {
    glm::ivec2 lo(image.width, image.height), hi(-1, -1);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const glm::ivec4 p = Pixel(image, x, y);
        if (p.r > 100 && p.g < 40 && p.b < 40) {
          lo = glm::min(lo, glm::ivec2(x, y));
          hi = glm::max(hi, glm::ivec2(x, y));
        }
      }
    }
    return hi - lo + 1;
  }

  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<SdlEngineWindow> engineWindow_;
  std::unique_ptr<GlRenderBackend> backend_;
};

TEST_F(EngineRenderTest, RedCubeAppearsWhereTheCameraProjectsIt) {
  engine::Camera* cam = AddCamera({0, 3, -8}, {0, 0, 0});
  const glm::vec3 at(2.0f, 0.5f, 1.0f);
  AddCube(at, Color::Red());
  const Image image = Frame();
  const glm::ivec4 centre = PixelAt(image, *cam, at);
  EXPECT_GT(centre.r, 100);
  EXPECT_LT(centre.g, 30);
  // Screen right is world +x: the cube is right of the middle, and the same
  // spot mirrored to the left shows the background.
  EXPECT_GT(cam->WorldToScreenPoint(at).x, kWidth / 2);
  const glm::ivec4 mirror = PixelAt(image, *cam, {-at.x, at.y, at.z});
  EXPECT_LT(mirror.r + mirror.g + mirror.b, 10);
  EXPECT_GT(CountRed(image), 100);
}

TEST_F(EngineRenderTest, InactiveObjectsAndHiddenRenderersDrawNothing) {
  AddCamera({0, 3, -8}, {0, 0, 0});
  GameObject* cube = AddCube({0, 0, 0}, Color::Red());
  ASSERT_GT(CountRed(Frame()), 100);
  cube->SetActive(false);
  EXPECT_EQ(CountRed(Frame()), 0);
  cube->SetActive(true);
  cube->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
  EXPECT_EQ(CountRed(Frame()), 0);
  // A child of an inactive parent is inactive in the hierarchy too.
  cube->GetComponent<engine::MeshRenderer>()->SetEnabled(true);
  GameObject* parent = GameObject::Create("Parent");
  cube->transform().SetParent(&parent->transform());
  parent->SetActive(false);
  EXPECT_EQ(CountRed(Frame()), 0);
  parent->SetActive(true);
  EXPECT_GT(CountRed(Frame()), 100);
}

TEST_F(EngineRenderTest, BackFacesAreSkippedAndMirroredModelsStillShow) {
  AddCamera({0, 0, -6}, {0, 0, 0});
  // Seen from inside, a closed box shows only back faces: nothing is drawn.
  GameObject* room = AddCube({0, 0, -6}, Color::Red(), 4);
  EXPECT_EQ(CountRed(Frame()), 0);
  room->SetActive(false);
  // A mirroring scale turns the winding; the cube must still show its outside.
  // Were the wrong side culled, the far inside faces would show, unlit.
  GameObject* cube = AddCube({0, 0, 0}, Color::Red());
  cube->transform().SetLocalScale({-1, 1, 1});
  const Image mirrored = Frame();
  cube->transform().SetLocalScale({1, 1, 1});
  const Image plain = Frame();
  EXPECT_GT(CountRed(mirrored), 100);
  EXPECT_NEAR(Pixel(mirrored, kWidth / 2, kHeight / 2).r, Pixel(plain, kWidth / 2, kHeight / 2).r, 3);
  EXPECT_GT(Pixel(plain, kWidth / 2, kHeight / 2).r, 200);
}

TEST_F(EngineRenderTest, CamerasDrawOnlyTheLayersOfTheirMask) {
  engine::Camera* cam = AddCamera({0, 3, -8}, {0, 0, 0});
  GameObject* cube = AddCube({0, 0, 0}, Color::Red());
  cube->SetLayer(9);
  cam->cullingMask = ~(1u << 9);
  EXPECT_EQ(CountRed(Frame()), 0);
  cam->cullingMask = 1u << 9;
  EXPECT_GT(CountRed(Frame()), 100);
}

TEST_F(EngineRenderTest, AspectIsKeptWhenTheWindowChangesShape) {
  AddCamera({0, 0, -6}, {0, 0, 0});
  AddCube({0, 0, 0}, Color::Red());
  const glm::ivec2 before = RedExtent(Frame());
  ASSERT_EQ(engine::Screen::width(), kWidth);
  window_->SetSize(2 * kWidth, kHeight);
  const Image wide = Frame();
  ASSERT_EQ(engine::Screen::width(), 2 * kWidth);
  ASSERT_EQ(wide.width, 2 * kWidth);
  const glm::ivec2 after = RedExtent(wide);
  // A cube seen face on stays square, and the same size for the same height.
  EXPECT_NEAR(before.x, before.y, 2);
  EXPECT_NEAR(after.x, after.y, 2);
  EXPECT_NEAR(after.y, before.y, 2);
}

TEST_F(EngineRenderTest, ParticlesAndTrailsShow) {
  engine::Camera* cam = AddCamera({0, 0, -8}, {0, 0, 0});
  GameObject* fx = GameObject::Create("Fire");
  fx->SetActive(false);  // set up before it starts playing, as a template is
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  ps->startSpeed = 0;
  ps->startLifetime = 10;
  ps->startSize = 1.5f;
  ps->startColor = Color(0, 1, 0, 1);
  ps->shapeRadius = 0;
  ps->rateOverTime = 0;
  ps->bursts = {{0, 5}};
  fx->GetComponent<engine::ParticleSystemRenderer>()->material.blend = engine::BlendMode::Additive;
  fx->SetActive(true);
  const Image image = Frame();
  EXPECT_GT(PixelAt(image, *cam, {0, 0, 0}).g, 150);
  EXPECT_EQ(backend_->LastStats().particles, 5);

  GameObject* line = GameObject::Create("DrawLine");
  auto* lr = line->AddComponent<engine::LineRenderer>();
  lr->material = engine::Material::ForShader("Particles/Alpha Blended Premultiply", Color(0, 0, 1, 1));
  lr->startWidth = lr->endWidth = 0.3f;
  lr->SetPositions({{-3, 2, 0}, {3, 2, 0}});
  const Image withLine = Frame();
  EXPECT_GT(PixelAt(withLine, *cam, {-2, 2, 0}).b, 200);
  EXPECT_GT(PixelAt(withLine, *cam, {2, 2, 0}).b, 200);
}

TEST_F(EngineRenderTest, UiTextLeavesPixelsInsideItsRectangle) {
  ASSERT_GT(renderer_->Fonts().FaceCount(), 0) << "no system fonts";
  AddCamera({0, 0, -8}, {0, 0, 0});
  GameObject* canvasObj = GameObject::Create("Canvas");
  auto* canvas = canvasObj->AddComponent<engine::Canvas>();
  canvas->referenceResolution = {kWidth, kHeight};
  GameObject* label = GameObject::Create("Label", &canvasObj->transform());
  label->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {120, 40});
  auto* text = label->AddComponent<engine::Text>();
  text->text = "Win \xec\x8a\xb9\xeb\xa6\xac \xe8\x83\x9c";
  text->fontSize = 18;
  text->alignment = engine::TextAnchor::MiddleCenter;
  const Image image = Frame();
  const engine::Rect r = label->GetComponent<engine::RectTransform>()->GetScreenRect();
  int inside = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const glm::ivec4 p = Pixel(image, x, y);
      const bool lit = p.r + p.g + p.b > 60;
      const float sy = static_cast<float>(kHeight - 1 - y);
      const bool in = x >= r.x - 1 && x <= r.x + r.width + 1 && sy >= r.y - 1 && sy <= r.y + r.height + 1;
      (in ? inside : outside) += lit ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 80);
  EXPECT_EQ(outside, 0);
}

TEST_F(EngineRenderTest, SlicedImageKeepsItsBorder) {
  AddCamera({0, 0, -8}, {0, 0, 0});
  auto tex = std::make_shared<engine::Texture>();
  tex->width = tex->height = 8;
  tex->rgba.resize(8 * 8 * 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool border = x < 2 || y < 2 || x >= 6 || y >= 6;
      std::uint8_t* p = &tex->rgba[(y * 8 + x) * 4];
      p[0] = border ? 255 : 0;
      p[1] = border ? 0 : 255;
      p[3] = 255;
    }
  }
  auto sprite = engine::Sprite::FromTexture(tex, "Frame");
  sprite->border = glm::vec4(2, 2, 2, 2);
  GameObject* canvasObj = GameObject::Create("Canvas");
  canvasObj->AddComponent<engine::Canvas>()->referenceResolution = {kWidth, kHeight};
  GameObject* panel = GameObject::Create("Panel", &canvasObj->transform());
  panel->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {120, 80});
  auto* image = panel->AddComponent<engine::Image>();
  image->sprite = sprite;
  image->type = engine::ImageType::Sliced;
  const Image shot = Frame();
  // 120x80 centred: x 20..140, y 20..100; borders of 2 texels at one pixel each.
  EXPECT_GT(Pixel(shot, 20, 20).r, 200);
  EXPECT_GT(Pixel(shot, 80, 60).g, 200);
  EXPECT_GT(Pixel(shot, 40, 60).g, 200);  // a stretched image would still be red here
  EXPECT_GT(Pixel(shot, 139, 99).r, 200);
}

TEST_F(EngineRenderTest, MalformedMeshIsReportedAndSkipped) {
  AddCamera({0, 3, -8}, {0, 0, 0});
  auto bad = std::make_shared<engine::Mesh>();
  bad->name = "Broken";
  bad->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  bad->normals = bad->positions;
  bad->colors = {Color::Red(), Color::Red(), Color::Red()};
  bad->indices = {0, 1, 7};
  GameObject* go = GameObject::Create("Broken");
  go->AddComponent<engine::MeshRenderer>()->mesh = bad;
  AddCube({0, 0, 0}, Color::Red());
  engine::LogCapture log;
  const Image image = Frame();
  EXPECT_GT(CountRed(image), 100);  // the rest of the frame still draws
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "renderer: mesh 'Broken' is malformed and is not drawn")) << log.Dump();
  Frame();
  EXPECT_EQ(log.lines().size(), 1u);  // said once
}

TEST_F(EngineRenderTest, EditedMeshIsUploadedAgain) {
  AddCamera({0, 0, -6}, {0, 0, 0});
  GameObject* cube = AddCube({0, 0, 0}, Color::Blue());
  EXPECT_EQ(CountRed(Frame()), 0);
  auto mesh = std::const_pointer_cast<engine::Mesh>(cube->GetComponent<engine::MeshRenderer>()->mesh);
  for (Color& c : mesh->colors) c = Color::Red();
  mesh->MarkChanged();
  EXPECT_GT(CountRed(Frame()), 100);
  EXPECT_EQ(backend_->CachedMeshes(), 1u);
}

// Point lights come from the engine's Light components and light only the
// cameras that see their layer.
TEST_F(EngineRenderTest, PointLightsLightTheLayersTheirCameraSees) {
  engine::Camera* cam = AddCamera({0, 6, -6}, {0, 0, 0});
  GameObject::Find("Sun")->SetActive(false);
  GameObject* ground = AddCube({0, -0.5f, 0}, Color(0.5f, 0.5f, 0.5f, 1));
  ground->transform().SetLocalScale({20, 1, 20});
  const int dark = PixelAt(Frame(), *cam, {0, 0, 0}).g;
  GameObject* lamp = GameObject::Create("Lamp");
  lamp->transform().SetPosition({0, 1, 0});
  auto* light = lamp->AddComponent<engine::Light>();
  light->type = engine::LightType::Point;
  light->color = Color(1, 0.5f, 0, 1);
  light->range = 3;
  light->intensity = 1.5f;
  const Image lit = Frame();
  EXPECT_GT(PixelAt(lit, *cam, {0, 0, 0}).r, dark + 100);
  EXPECT_GT(PixelAt(lit, *cam, {0, 0, 0}).g, PixelAt(lit, *cam, {0, 0, 0}).b + 30);  // the lamp's orange
  EXPECT_NEAR(PixelAt(lit, *cam, {4, 0, 0}).g, dark, 2);                            // out of its reach
  lamp->SetLayer(9);
  cam->cullingMask = ~(1u << 9);
  EXPECT_NEAR(PixelAt(Frame(), *cam, {0, 0, 0}).r, dark, 2);
}

// A red cube seen by a portrait camera into a 64 x 64 target shows inside a
// UI image; the screen camera, looking straight at the portrait's set, shows
// none of it.
TEST_F(EngineRenderTest, PortraitOfATemplateShowsInAUiImageAndNowhereElse) {
  GameObject* cube = engine::Templates::Create("Prefabs/RedCube");
  cube->AddComponent<engine::MeshRenderer>()->mesh =
      engine::MeshBuilder().AddBox({0, 0.5f, 0}, glm::vec3(1), Color::Red()).Build("Cube");
  engine::PortraitSettings settings;
  settings.width = settings.height = 64;
  settings.background = Color(0, 0, 1, 1);
  engine::Portrait* portrait = engine::Portrait::Create("Prefabs/RedCube", settings);
  ASSERT_NE(portrait, nullptr);
  const glm::vec3 set = portrait->model()->transform().position();
  AddCamera(set + glm::vec3(0, 2, -5), set);

  GameObject* canvasObj = GameObject::Create("Canvas");
  canvasObj->AddComponent<engine::Canvas>()->referenceResolution = {kWidth, kHeight};
  GameObject* card = GameObject::Create("Card", &canvasObj->transform());
  // 64 x 64 with its lower-left corner at (16, 20): image rows 36..99 from the top.
  card->AddComponent<engine::RectTransform>()->Place({0, 0}, {64, 64}, {16, 20});
  card->AddComponent<engine::Image>()->sprite = portrait->sprite();

  const auto check = [&](const Image& shot, const char* when) {
    SCOPED_TRACE(when);
    const engine::Rect r = card->GetComponent<engine::RectTransform>()->GetScreenRect();
    ASSERT_EQ(r.width, 64);
    int redInside = 0, redOutside = 0, blueOutside = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const glm::ivec4 p = Pixel(shot, x, y);
        const float sy = static_cast<float>(kHeight - 1 - y);
        const bool inside = x >= r.x && x < r.x + r.width && sy >= r.y && sy < r.y + r.height;
        const bool red = p.r > 100 && p.g < 40 && p.b < 40;
        redInside += inside && red ? 1 : 0;
        redOutside += !inside && red ? 1 : 0;
        blueOutside += !inside && p.b > 100 ? 1 : 0;
      }
    }
    // The cube fills a good part of the picture, framed by the background.
    EXPECT_GT(redInside, 64 * 64 / 8);
    EXPECT_EQ(redOutside, 0);
    EXPECT_EQ(blueOutside, 0);
    const int cx = static_cast<int>(r.x + r.width / 2), cy = kHeight - 1 - static_cast<int>(r.y + r.height / 2);
    EXPECT_GT(Pixel(shot, cx, cy).r, 100);
    EXPECT_LT(Pixel(shot, cx, cy).b, 40);
    const int left = static_cast<int>(r.x) + 1, top = kHeight - static_cast<int>(r.y + r.height) + 1;
    EXPECT_GT(Pixel(shot, left, top).b, 200);
    EXPECT_LT(Pixel(shot, left, top).r, 40);
  };
  // Target cameras draw first, so the first frame already shows the picture;
  // later frames show the kept picture with the set switched off.
  check(Frame(), "first frame");
  Frame();
  ASSERT_TRUE(portrait->drawn());
  EXPECT_FALSE(portrait->camera()->gameObject().activeInHierarchy());
  check(Frame(), "after the set is off");
  EXPECT_EQ(backend_->CachedTargets(), 1u);
}

TEST_F(EngineRenderTest, WorldSpriteShowsWhatATargetCameraDraws) {
  // An off-screen set: a green cube and its own camera drawing every frame.
  auto target = engine::RenderTexture::Create(32, 32, "Live");
  GameObject* setCam = GameObject::Create("SetCamera");
  setCam->SetLayer(engine::kOffscreenLayer);
  setCam->transform().SetPosition({100, 0, -3});
  auto* cam = setCam->AddComponent<engine::Camera>();
  cam->targetTexture = target;
  cam->cullingMask = 1u << engine::kOffscreenLayer;
  cam->backgroundColor = Color::Black();
  GameObject* green = AddCube({100, 0, 0}, Color(0, 1, 0, 1), 2);
  green->SetLayer(engine::kOffscreenLayer);

  engine::Camera* screen = AddCamera({0, 0, -6}, {0, 0, 0});
  GameObject* board = GameObject::Create("Board");
  board->transform().SetLocalScale({3, 3, 1});
  auto* sr = board->AddComponent<engine::SpriteRenderer>();
  sr->sprite = engine::Sprite::FromRenderTexture(target);
  const Image shot = Frame();
  // The sprite, a 0.32 x 0.32 quad scaled by 3 facing the screen camera,
  // shows the green cube that its camera saw; the real green cube is off to
  // the side, on a layer the screen camera does not draw.
  EXPECT_GT(PixelAt(shot, *screen, {0, 0, 0}).g, 100);
  EXPECT_LT(PixelAt(shot, *screen, {0, 0, 0}).r, 40);
  int greenPixels = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) greenPixels += Pixel(shot, x, y).g > 100 ? 1 : 0;
  }
  EXPECT_LT(greenPixels, 40 * 40);
  EXPECT_GT(greenPixels, 10);
  ASSERT_EQ(backend_->CachedTargets(), 1u);
  // The GPU target goes once nothing holds the engine's render texture.
  sr->sprite.reset();
  cam->targetTexture.reset();
  target.reset();
  for (int i = 0; i < 61; ++i) engine_->Frame(1.0 / 30.0);
  EXPECT_EQ(backend_->CachedTargets(), 0u);
}

// Low asks far models everywhere for their coarse meshes, and a change of
// preset while the game runs takes the ask back.
TEST_F(EngineRenderTest, TheLowPresetAsksForCoarseFarMeshes) {
  const struct {
    Quality quality;
    bool coarse;
  } rows[] = {{Quality::Low, true}, {Quality::Medium, false}, {Quality::Low, true}, {Quality::High, false}};
  for (const auto& r : rows) {
    backend_->SetQuality(r.quality);
    EXPECT_EQ(engine::LodGroup::coarse(), r.coarse) << QualityName(r.quality);
  }
  engine::LodGroup::SetCoarse(false);
}

}  // namespace
}  // namespace platform::e2e
