#include "platform/gl/gl_renderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "e2e_env.h"
#include "platform/sdl/font_finder.h"

namespace platform::e2e {
namespace {

const glm::vec4 kBackground(0.0f, 0.0f, 0.0f, 1.0f);
const glm::vec4 kRed(1, 0, 0, 1);
const glm::vec4 kBlue(0, 0, 1, 1);
const glm::vec4 kGreen(0, 1, 0, 1);

// The world is left-handed, y up, z forward, as the engine's.
struct Camera {
  glm::mat4 view;
  glm::mat4 proj;
};

Camera LookAt(const glm::vec3& eye, const glm::vec3& target, float aspect) {
  // The projection must be left-handed like the view, with depth from -1 to 1 as OpenGL clips it.
  // The field of view is 60 degrees vertically, so at distance 5 the view reaches 5 * tan(30) =
  // 2.89 units above and below the centre.
  return {glm::lookAtLH(eye, target, glm::vec3(0, 1, 0)),
          glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.1f, 100.0f)};
}

// Where a world point lands, in pixels from the top left.
glm::ivec2 Project(const Camera& cam, const glm::vec3& p, int width, int height) {
  // The point must lie in front of the camera, since w is its depth and is divided by. Image rows
  // count down while y counts up, hence the minus sign: a y of 1 after the division lands on row 0
  // and a y of 0 on the middle row.
  const glm::vec4 clip = cam.proj * cam.view * glm::vec4(p, 1);
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {static_cast<int>((ndc.x * 0.5f + 0.5f) * width), static_cast<int>((0.5f - ndc.y * 0.5f) * height)};
}

// The small margin allows for rounding; alpha is ignored.
bool IsBackground(const glm::ivec4& px) { return px.r < 8 && px.g < 8 && px.b < 8; }

class RendererTest : public WindowTest {
 protected:
  // The origin is at the centre of the picture, 5 units away, and the front face of a unit cube
  // there is 4.5 away.
  Camera Cam() const { return LookAt({0, 0, -5}, {0, 0, 0}, static_cast<float>(kWidth) / kHeight); }
  void Begin(const Camera& cam) {
    renderer_->BeginPass(kNone, kWidth, kHeight, &kBackground, true);
    renderer_->SetCamera(cam.view, cam.proj);
    DirectionalLight light;
    light.direction = {0, 0, 1};  // straight from the camera: faces it see are fully lit
    // Light and ambient add up to 1, so a surface facing the camera shows its own colour
    // unchanged. Tests that expect values above 200 rely on this sum.
    light.color = {0.6f, 0.6f, 0.6f};
    light.ambient = {0.4f, 0.4f, 0.4f};
    renderer_->SetLight(light);
  }
  Image Finish() {
    // The pass must end before reading: draws are gathered into batches, so the picture is
    // complete only after EndPass. ReadPixels then returns the target of that last pass.
    renderer_->EndPass();
    Image image;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns an Image.
    EXPECT_TRUE(renderer_->ReadPixels(image));
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    return image;
  }
  int CountNonBackground(const Image& image, int x0, int y0, int x1, int y1) const {
    int n = 0;
    // The rectangle is half open and clipped to the window, so callers may pass bounds that reach
    // past the edges.
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) n += IsBackground(Pixel(image, x, y)) ? 0 : 1;
    }
    return n;
  }
};

TEST_F(RendererTest, RedCubeAppearsWhereTheCameraProjectsIt) {
  const Camera cam = Cam();
  const MeshId cube = MakeCube(*renderer_, kRed);
  // The cube stands right of centre (engine +x is screen right).
  const glm::vec3 centre(1.2f, 0.3f, 0);
  Begin(cam);
  renderer_->DrawMesh(cube, glm::translate(glm::mat4(1), centre), glm::vec4(1));
  const Image image = Finish();
  const glm::ivec2 at = Project(cam, centre, kWidth, kHeight);
  ASSERT_GT(at.x, kWidth / 2);
  const glm::ivec4 px = Pixel(image, at.x, at.y);
  EXPECT_GT(px.r, 200) << at.x << "," << at.y;
  EXPECT_LT(px.g, 20);
  EXPECT_LT(px.b, 20);
  // The same point mirrored in x must stay empty, which catches a flipped horizontal axis.
  const glm::ivec2 mirror = Project(cam, {-centre.x, centre.y, 0}, kWidth, kHeight);
  EXPECT_TRUE(IsBackground(Pixel(image, mirror.x, mirror.y)));
  // The cube covers its projected footprint and nothing far from it.
  const glm::ivec2 corner = Project(cam, centre + glm::vec3(0.7f, 0.7f, -0.5f), kWidth, kHeight);
  // The cube reaches 0.5 from its centre, so a point 0.7 away in x and y is just outside its front
  // face. It is clamped because it may project past the window.
  EXPECT_TRUE(IsBackground(Pixel(image, std::min(corner.x, kWidth - 1), std::max(corner.y, 0))));
  EXPECT_EQ(renderer_->Stats().drawCalls, 1);
}

TEST_F(RendererTest, NothingSubmittedDrawsNothing) {
  const MeshId cube = MakeCube(*renderer_, kRed);
  // The id is now stale. Drawing it, kNone or an id never handed out must be ignored without even
  // an empty draw call.
  renderer_->DestroyMesh(cube);
  Begin(Cam());
  renderer_->DrawMesh(cube, glm::mat4(1), glm::vec4(1));
  renderer_->DrawMesh(kNone, glm::mat4(1), glm::vec4(1));
  renderer_->DrawMesh(12345, glm::mat4(1), glm::vec4(1));
  const Image image = Finish();
  EXPECT_EQ(CountNonBackground(image, 0, 0, kWidth, kHeight), 0);
  EXPECT_EQ(renderer_->Stats().drawCalls, 0);
}

TEST_F(RendererTest, NearerMeshHidesFartherWhateverTheOrder) {
  const Camera cam = Cam();
  const MeshId red = MakeCube(*renderer_, kRed);
  const MeshId blue = MakeCube(*renderer_, kBlue);
  for (bool nearFirst : {true, false}) {
    Begin(cam);
    const glm::mat4 nearModel = glm::translate(glm::mat4(1), glm::vec3(0, 0, -1));
    // Scaled by 3 about z = 1, the far cube's front face lies at z = -0.5, exactly where the near
    // cube's back face is, so the two touch but do not overlap.
    const glm::mat4 farModel = glm::scale(glm::translate(glm::mat4(1), glm::vec3(0, 0, 1)), glm::vec3(3));
    if (nearFirst) renderer_->DrawMesh(blue, nearModel, glm::vec4(1));
    renderer_->DrawMesh(red, farModel, glm::vec4(1));
    if (!nearFirst) renderer_->DrawMesh(blue, nearModel, glm::vec4(1));
    const Image image = Finish();
    const glm::ivec4 centre = Pixel(image, kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.b, 200) << "near first: " << nearFirst;
    EXPECT_LT(centre.r, 20) << "near first: " << nearFirst;
    // The big far cube shows around the near one.
    const glm::ivec2 side = Project(cam, {1.0f, 0, -0.5f}, kWidth, kHeight);
    // At this point x / depth is 1 / 4.5 = 0.22, while the near cube's front edge reaches only 0.5
    // / 3.5 = 0.14, so the near cube cannot cover it.
    EXPECT_GT(Pixel(image, side.x, side.y).r, 200) << "near first: " << nearFirst;
  }
}

TEST_F(RendererTest, ManyInstancesOfOneMeshAreOneDrawCall) {
  const MeshId cube = MakeCube(*renderer_, kRed);
  Begin(LookAt({0, 40, -40}, {0, 0, 0}, static_cast<float>(kWidth) / kHeight));
  for (int i = 0; i < 1000; ++i) {
    // A grid of 40 columns and 25 rows, x from -20 to 19 and z from -12 to 12. Spaced 1 apart at
    // half size, the cubes leave gaps.
    const glm::vec3 p(static_cast<float>(i % 40) - 20, 0, static_cast<float>(i / 40) - 12);
    renderer_->DrawMesh(cube, glm::scale(glm::translate(glm::mat4(1), p), glm::vec3(0.5f)), glm::vec4(1));
  }
  const Image image = Finish();
  EXPECT_EQ(renderer_->Stats().drawCalls, 1);
  // The whole grid must stay in view, as a culled cube would not be counted here.
  EXPECT_EQ(renderer_->Stats().meshInstances, 1000);
  EXPECT_GT(CountNonBackground(image, 0, 0, kWidth, kHeight), kWidth * kHeight / 20);
}

TEST_F(RendererTest, InstancesOutOfViewAreSkippedAndThoseAtTheEdgeDrawn) {
  const Camera cam = Cam();
  const MeshId cube = MakeCube(*renderer_, kRed);
  // The view is about 3.6 units tall and 4.8 wide at the cube's distance.
  struct Row {
    glm::vec3 at;
    bool drawn;
  };
  // In turn: centred, far right, far below, behind the eye, and 205 units away where the far plane
  // is at 100. The last two stand near the edge: at height 2.2 the front face reaches 2.7, past
  // the 2.6 visible at its depth.
  const Row rows[] = {{{0, 0, 0}, true},   {{40, 0, 0}, false},  {{0, -30, 0}, false}, {{0, 0, -20}, false},
                      {{0, 0, 200}, false}, {{2.7f, 0, 0}, true}, {{0, 2.2f, 0}, true}};
  for (const Row& row : rows) {
    Begin(cam);
    // Gives each row its own counts.
    renderer_->ResetStats();
    renderer_->DrawMesh(cube, glm::translate(glm::mat4(1), row.at), glm::vec4(1));
    const Image image = Finish();
    EXPECT_EQ(renderer_->Stats().meshInstances, row.drawn ? 1 : 0) << row.at.x << "," << row.at.y << "," << row.at.z;
    EXPECT_EQ(renderer_->Stats().culledMeshes, row.drawn ? 0 : 1);
    if (row.drawn) {
      EXPECT_GT(CountNonBackground(image, 0, 0, kWidth, kHeight), 0) << row.at.x << "," << row.at.y;
    }
  }
  // A big scale keeps a far-off centre in view.
  Begin(cam);
  renderer_->ResetStats();
  // The centre stays at x = 8, but half the scaled width is 6, so the cube reaches in to x = 2.
  // Culling by the centre, or by the unscaled size, would lose it.
  renderer_->DrawMesh(cube, glm::scale(glm::translate(glm::mat4(1), {8, 0, 0}), glm::vec3(12)), glm::vec4(1));
  Finish();
  EXPECT_EQ(renderer_->Stats().meshInstances, 1);
}

TEST_F(RendererTest, LightFacingSideIsBrighterThanAmbientOnlySide) {
  // The eye is moved left so that both the -z face and the -x face can be seen.
  const Camera cam = LookAt({-3, 0, -5}, {0, 0, 0}, static_cast<float>(kWidth) / kHeight);
  const MeshId cube = MakeCube(*renderer_, glm::vec4(1));
  Begin(cam);
  DirectionalLight light;
  light.direction = {0, 0, 1};  // lights the -z face only
  light.color = {0.7f, 0.7f, 0.7f};
  light.ambient = {0.2f, 0.2f, 0.2f};
  // Replaces the light that Begin has set.
  renderer_->SetLight(light);
  renderer_->DrawMesh(cube, glm::mat4(1), glm::vec4(1));
  const Image image = Finish();
  // One probe lies on the -z face and one on the -x face, each a little off its middle.
  const glm::ivec2 front = Project(cam, {0.1f, 0, -0.5f}, kWidth, kHeight);
  const glm::ivec2 side = Project(cam, {-0.5f, 0, 0.1f}, kWidth, kHeight);
  const int lit = Pixel(image, front.x, front.y).r;
  const int unlit = Pixel(image, side.x, side.y).r;
  // Lit: (0.2 + 0.7) * 255 = 230. Unlit: 0.2 * 255 = 51, since the light only grazes the -x face.
  EXPECT_NEAR(lit, 230, 10);
  EXPECT_NEAR(unlit, 51, 10);
}

TEST_F(RendererTest, NormalsStayRightUnderNonUniformScaleAndMirroring) {
  const Camera cam = Cam();
  const MeshId cube = MakeCube(*renderer_, glm::vec4(1));
  struct Row {
    glm::mat4 model;
    const char* what;
  };
  // Scaled after turning, the faces lean differently from their normals'
  // naive image; the light must follow the true surface.
  const glm::mat4 turn = glm::rotate(glm::mat4(1), glm::radians(20.0f), glm::vec3(0, 1, 0));
  // The model matrix scales in world axes after the turn. The negative factor also reverses the
  // winding of the triangles, which must not turn the lighting round.
  const Row rows[] = {{glm::scale(glm::mat4(1), glm::vec3(3, 1, 1)) * turn, "stretched"},
                      {glm::scale(glm::mat4(1), glm::vec3(-3, 1, 1)) * turn, "mirrored"},
                      {turn, "turned"}};
  for (const Row& row : rows) {
    Begin(cam);
    renderer_->DrawMesh(cube, row.model, glm::vec4(1));
    const Image image = Finish();
    // The front face (local -z) is the one at the centre of the view.
    const glm::vec3 n = glm::normalize(glm::transpose(glm::inverse(glm::mat3(row.model))) * glm::vec3(0, 0, -1));
    // The dot product is taken with the direction towards the light, the opposite of the way it
    // travels.
    const float light = 0.4f + 0.6f * std::max(glm::dot(n, glm::vec3(0, 0, -1)), 0.0f);
    EXPECT_NEAR(Pixel(image, kWidth / 2, kHeight / 2).r, light * 255, 4) << row.what;
  }
}

TEST_F(RendererTest, DecalOnTheGroundNeverZFights) {
  // A grazing view over a large ground: depth precision is at its worst.
  const Camera cam = LookAt({0, 1.5f, -30}, {0, 0, 10}, static_cast<float>(kWidth) / kHeight);
  const MeshId ground = MakeGround(*renderer_, kGreen);
  Begin(cam);
  renderer_->DrawMesh(ground, glm::scale(glm::mat4(1), glm::vec3(40, 1, 40)), glm::vec4(1));
  // The sprite quad lies in local XY; a -90 degree turn about x lays it flat, face up.
  glm::mat4 decal = glm::translate(glm::mat4(1), glm::vec3(0, 0, 5));
  // The turn takes local y to world z, so the quad lies in the plane y = 0, the same plane as the
  // ground. Equal depths are what would make the two flicker through each other.
  decal = glm::rotate(decal, glm::radians(90.0f), glm::vec3(1, 0, 0));
  decal = glm::scale(decal, glm::vec3(30, 30, 1));
  renderer_->DrawSprite(kNone, decal, kRed);
  const Image image = Finish();
  const glm::ivec2 a = Project(cam, {0, 0, 0}, kWidth, kHeight);
  const glm::ivec2 b = Project(cam, {-8, 0, 15}, kWidth, kHeight);
  for (const glm::ivec2 at : {a, b}) {
    // Seven neighbouring pixels are probed because depth fighting shows as stripes, which a single
    // pixel could miss.
    for (int dx = -3; dx <= 3; ++dx) {
      const glm::ivec4 px = Pixel(image, at.x + dx, at.y);
      EXPECT_GT(px.r, 200) << at.x + dx << "," << at.y;
      EXPECT_LT(px.g, 20) << at.x + dx << "," << at.y;
    }
  }
}

TEST_F(RendererTest, BlobShadowDarkensTheGroundUnderItOnly) {
  const Camera cam = LookAt({0, 8, -8}, {0, 0, 0}, static_cast<float>(kWidth) / kHeight);
  const MeshId ground = MakeGround(*renderer_, glm::vec4(0.8f, 0.8f, 0.8f, 1));
  Begin(cam);
  DirectionalLight sun;
  // Straight down, so the ground gets full light: 0.8 * (0.6 + 0.4) * 255 = 204.
  sun.direction = {0, -1, 0};
  sun.color = {0.6f, 0.6f, 0.6f};
  sun.ambient = {0.4f, 0.4f, 0.4f};
  renderer_->SetLight(sun);
  renderer_->DrawMesh(ground, glm::scale(glm::mat4(1), glm::vec3(10, 1, 10)), glm::vec4(1));
  renderer_->DrawBlobShadow({0, 0, 0}, 1.0f, 0.8f);
  const Image image = Finish();
  const glm::ivec2 under = Project(cam, {0, 0, 0}, kWidth, kHeight);
  const glm::ivec2 away = Project(cam, {3, 0, 0}, kWidth, kHeight);
  const int dark = Pixel(image, under.x, under.y).r;
  const int bright = Pixel(image, away.x, away.y).r;
  // Against a ground of 204 the shadow's centre must be below about 82.
  EXPECT_LT(dark, bright * 0.4);
  EXPECT_GT(bright, 100);
}

TEST_F(RendererTest, ParticlesBlendAlphaAndAdditive) {
  const Camera cam = Cam();
  Begin(cam);
  const std::vector<Particle> alpha = {{{-1, 0, 0}, 1.0f, glm::vec4(1, 0, 0, 0.5f), 0}};
  // Two additive particles on one spot add up.
  const std::vector<Particle> additive = {{{1, 0, 0}, 1.0f, glm::vec4(0, 0.3f, 0, 1), 0},
                                          {{1, 0, 0}, 1.0f, glm::vec4(0, 0.3f, 0, 1), 0}};
  const TextureId white = kNone;
  renderer_->DrawParticles(alpha, Blend::Alpha, white);
  renderer_->DrawParticles(additive, Blend::Additive, white);
  const Image image = Finish();
  const glm::ivec2 a = Project(cam, {-1, 0, 0}, kWidth, kHeight);
  const glm::ivec2 b = Project(cam, {1, 0, 0}, kWidth, kHeight);
  // Half-transparent red over black: 0.5 * 255 = 128. The two additive greens sum to 0.6 * 255 =
  // 153; blended as alpha they would stay at 77.
  EXPECT_NEAR(Pixel(image, a.x, a.y).r, 128, 3);
  EXPECT_NEAR(Pixel(image, b.x, b.y).g, 153, 3);
  EXPECT_EQ(renderer_->Stats().particles, 3);
  // One draw for each DrawParticles call, however many particles it holds.
  EXPECT_EQ(renderer_->Stats().drawCalls, 2);
}

TEST_F(RendererTest, AlphaParticlesAreDrawnFarToNear) {
  const Camera cam = Cam();
  Begin(cam);
  // Submitted near first: without sorting the far one would be blended over it.
  const std::vector<Particle> ps = {{{0, 0, -1}, 1.0f, glm::vec4(0, 0, 1, 0.8f), 0},
                                    {{0, 0, 1}, 2.0f, glm::vec4(1, 0, 0, 0.8f), 0}};
  renderer_->DrawParticles(ps, Blend::Alpha, kNone);
  const Image image = Finish();
  const glm::ivec4 px = Pixel(image, kWidth / 2, kHeight / 2);
  // Far first, the red is left at 0.8 * 0.2 * 255 = 41 under a blue of 204. In the submitted order
  // the two values would be swapped.
  EXPECT_GT(px.b, px.r * 3) << px.r << " " << px.b;
}

// A quad that stands in the ground fades out toward it instead of ending
// in the straight line where the ground would cut it; above the fade it is
// at full strength, and nothing shows below the ground.
TEST_F(RendererTest, ParticlesFadeOutTowardTheGround) {
  const Camera cam = Cam();
  Begin(cam);
  renderer_->SetGroundHeight(-0.5f);
  const std::vector<Particle> ps = {{{0, 0, 0}, 3.0f, glm::vec4(1, 1, 1, 1), 0}};
  renderer_->DrawParticles(ps, Blend::Alpha, kNone);
  const Image image = Finish();
  const auto at = [&](float y) {
    const glm::ivec2 p = Project(cam, {0, y, 0}, kWidth, kHeight);
    return Pixel(image, p.x, p.y).r;
  };
  // The soft dot is brightest at its centre; compare heights at one
  // distance from it, above and below.
  EXPECT_GT(at(0.3f), 200);
  EXPECT_LT(at(-0.3f), at(0.3f) / 2);
  EXPECT_LT(at(-0.45f), 30);
  EXPECT_LT(at(-0.7f), 8);
  EXPECT_EQ(renderer_->Stats().drawCalls, 1);
}

// Medium and high read the scene's depth: a particle standing just in front
// of a model fades out toward it, as toward the ground, instead of showing
// whole up to where the model cuts it; behind the model it is hidden. Beside
// the model (nothing behind it near) it is whole. Low keeps the depth test
// alone: whole in front of the model.
TEST_F(RendererTest, ParticlesFadeOutTowardAModelBehindThemAboveLow) {
  const Camera cam = Cam();
  const MeshId wall = MakeCube(*renderer_, kRed);
  // The wall fills the left half of the view; its front face is at z = -0.5.
  const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1), {-5.0f, 0, 0}), {10.0f, 10.0f, 1.0f});
  const auto draw = [&](Quality q, float z) {
    std::string note;
    EXPECT_EQ(renderer_->SetQuality(q, note), q) << note;
    renderer_->BeginFrame(kWidth, kHeight);
    Begin(cam);
    renderer_->DrawMesh(wall, model, glm::vec4(1));
    const std::vector<Particle> ps = {{{0, 0, z}, 2.0f, glm::vec4(1, 1, 1, 1), 0}};
    renderer_->DrawParticles(ps, Blend::Alpha, renderer_->SoftCircleTexture());
    renderer_->EndPass();
    renderer_->ResolveScene();
    Image image;
    EXPECT_TRUE(renderer_->ReadPixels(image));
    return image;
  };
  // Green tells the white particle from the red wall and the black field.
  const auto green = [&](const Image& image, float x, float z) {
    const glm::ivec2 p = Project(cam, {x, 0, z}, kWidth, kHeight);
    return Pixel(image, p.x, p.y).g;
  };
  for (Quality q : {Quality::Medium, Quality::High}) {
    SCOPED_TRACE(QualityName(q));
    const Image front = draw(q, -0.55f);
    EXPECT_LT(green(front, -0.3f, -0.55f), 40) << "faded toward the wall just behind";
    EXPECT_GT(green(front, 0.3f, -0.55f), 150) << "whole where nothing is behind";
    const Image clear = draw(q, -1.5f);
    EXPECT_GT(green(clear, -0.3f, -1.5f), 150) << "whole a unit in front of the wall";
    const Image behind = draw(q, 0.2f);
    EXPECT_LT(green(behind, -0.3f, 0.2f), 8) << "hidden behind the wall";
    EXPECT_GT(green(behind, 0.3f, 0.2f), 150);
  }
  const Image low = draw(Quality::Low, -0.55f);
  EXPECT_GT(green(low, -0.3f, -0.55f), 150) << "low: only the depth test";
  std::string note;
  renderer_->SetQuality(Quality::Low, note);
}

// The presets as the window draws them: a pass straight into the window has
// hard edges; medium goes through a multisampled buffer (edges of a turned
// cube get the in-between shades that the plain pass never has) under a sky
// that grades from the zenith colour at the top to the haze at the horizon;
// low through a buffer of half the window's size, stretched to fill it.
TEST_F(RendererTest, MediumSmoothsEdgesAndGradesTheSky) {
  const Camera cam = Cam();
  const MeshId cube = MakeCube(*renderer_, kRed);
  const glm::mat4 model = glm::rotate(glm::translate(glm::mat4(1), glm::vec3(0, 0, 0)), 0.5f, glm::vec3(0, 0, 1));
  const auto draw = [&](Quality q, bool sky, bool frame = true) {
    std::string note;
    EXPECT_EQ(renderer_->SetQuality(q, note), q) << note;
    renderer_->ResetStats();
    if (frame) renderer_->BeginFrame(kWidth, kHeight);
    Begin(cam);
    if (sky) renderer_->SetSky(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0), 50, 100);
    renderer_->DrawMesh(cube, model, glm::vec4(1));
    renderer_->EndPass();
    renderer_->ResolveScene();
    Image image;
    EXPECT_TRUE(renderer_->ReadPixels(image));
    return image;
  };
  const auto inBetween = [&](const Image& image) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int r = Pixel(image, x, y).r;
        n += r > 40 && r < 150 ? 1 : 0;
      }
    }
    return n;
  };
  const Image hard = draw(Quality::Low, false, false);
  const Image low = draw(Quality::Low, false);
  const Image medium = draw(Quality::Medium, false);
  EXPECT_GT(inBetween(medium), inBetween(hard) + 20);
  ASSERT_EQ(low.width, kWidth);
  ASSERT_EQ(low.height, kHeight);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) differing += std::abs(Pixel(low, x, y).r - Pixel(hard, x, y).r) > 100 ? 1 : 0;
  }
  // The same cube in the same place, only its edges resampled.
  EXPECT_GT(Pixel(low, kWidth / 2, kHeight / 2).r, 200);
  EXPECT_LT(differing, kWidth * kHeight / 50) << "low's stretched picture is the window's";
  const Image sky = draw(Quality::Medium, true);
  const glm::ivec4 top = Pixel(sky, 2, 2), horizon = Pixel(sky, 2, kHeight / 2);
  EXPECT_GT(top.b, top.g) << "zenith at the top";
  EXPECT_GT(horizon.g, horizon.b + 100) << "haze at the horizon";
  const glm::ivec4 front = Pixel(sky, kWidth / 2, kHeight / 2);
  EXPECT_GT(front.r, 200) << "the cube in front of the sky: " << front.r << " " << front.g << " " << front.b;
  std::string note;
  renderer_->SetQuality(Quality::Low, note);
}

// High: the sun's shadow map puts a unit's shadow on the ground beside it,
// along the light; low draws no such shadow (the content's blob stands in).
// With back faces culled (as the game draws) the caster casts by its back
// faces, mirrored copies by theirs; the cube's own lit top is never in its
// shadow.
TEST_F(RendererTest, HighCastsTheSunsShadowOnTheGround) {
  const MeshId ground = MakeCube(*renderer_, kGreen);
  const MeshId cube = MakeCube(*renderer_, kRed);
  const Camera cam{glm::lookAtLH(glm::vec3(0, 12, 0), glm::vec3(0, 0, 0), glm::vec3(0, 0, 1)),
                   glm::perspectiveLH_NO(glm::radians(60.0f), static_cast<float>(kWidth) / kHeight, 0.1f, 100.0f)};
  struct Case {
    bool culling;
    bool mirrored;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "culling " << c.culling << ", mirrored " << c.mirrored);
    renderer_->SetBackFaceCulling(c.culling);
    const glm::mat4 model =
        glm::scale(glm::translate(glm::mat4(1), {0, 1.5f, 0}), glm::vec3(c.mirrored ? -1.0f : 1.0f, 1, 1));
    const auto draw = [&](Quality q) {
      std::string note;
      EXPECT_EQ(renderer_->SetQuality(q, note), q) << note;
      renderer_->BeginFrame(kWidth, kHeight);
      renderer_->BeginPass(kNone, kWidth, kHeight, &kBackground, true);
      renderer_->SetCamera(cam.view, cam.proj);
      DirectionalLight light;
      light.direction = glm::normalize(glm::vec3(1, -1, 0));
      light.color = {0.7f, 0.7f, 0.7f};
      light.ambient = {0.3f, 0.3f, 0.3f};
      renderer_->SetLight(light);
      renderer_->DrawMesh(ground, glm::scale(glm::translate(glm::mat4(1), {0, -0.05f, 0}), {60, 0.1f, 60}),
                          glm::vec4(1));
      renderer_->DrawMesh(cube, model, glm::vec4(1));
      renderer_->EndPass();
      renderer_->ResolveScene();
      Image image;
      EXPECT_TRUE(renderer_->ReadPixels(image));
      return image;
    };
    const auto at = [&](const Image& image, const glm::vec3& p) {
      const glm::ivec2 px = Project(cam, p, kWidth, kHeight);
      return Pixel(image, px.x, px.y);
    };
    const Image high = draw(Quality::High);
    const Image low = draw(Quality::Low);
    // The cube's shadow falls 1.5 units along +x from under it.
    EXPECT_LT(at(high, {1.8f, 0, 0}).g, at(high, {-2.5f, 0, 0}).g * 0.8) << "shadowed beside the cube";
    EXPECT_NEAR(at(high, {-2.5f, 0, 0}).g, at(low, {-2.5f, 0, 0}).g, 8) << "lit ground alike";
    EXPECT_NEAR(at(low, {1.8f, 0, 0}).g, at(low, {-2.5f, 0, 0}).g, 8) << "no sun shadow at low";
    EXPECT_NEAR(at(high, {0, 2.0f, 0}).r, at(low, {0, 2.0f, 0}).r, 8) << "the cube's top in the sun";
  }
  renderer_->SetBackFaceCulling(false);
  std::string note;
  renderer_->SetQuality(Quality::Low, note);
}

TEST_F(RendererTest, RibbonCoversItsPathAtItsWidth) {
  const Camera cam = Cam();
  Begin(cam);
  const std::vector<RibbonPoint> trail = {
      {{-1.5f, -0.5f, 0}, 0.2f, kGreen}, {{0, 0, 0}, 0.2f, kGreen}, {{1.5f, 0.5f, 0}, 0.2f, kGreen}};
  renderer_->DrawRibbon(trail, Blend::Alpha, kNone);
  const Image image = Finish();
  // The middle of each segment and the joint between them, where a gap would show.
  for (const glm::vec3& p : {glm::vec3(-0.75f, -0.25f, 0), glm::vec3(0, 0, 0), glm::vec3(0.75f, 0.25f, 0)}) {
    const glm::ivec2 at = Project(cam, p, kWidth, kHeight);
    EXPECT_GT(Pixel(image, at.x, at.y).g, 200) << p.x;
  }
  // Half a unit above the joint, well outside a ribbon 0.2 wide.
  const glm::ivec2 off = Project(cam, {0, 0.5f, 0}, kWidth, kHeight);
  EXPECT_TRUE(IsBackground(Pixel(image, off.x, off.y)));
  // Three points make two segments.
  EXPECT_EQ(renderer_->Stats().ribbonSegments, 2);
}

// A ribbon far thinner than a pixel is drawn a pixel wide, fainter: a
// gently sloping line shows in every column it crosses instead of dashes.
TEST_F(RendererTest, RibbonThinnerThanAPixelStaysUnbroken) {
  const Camera cam = Cam();
  Begin(cam);
  const glm::vec3 from(-2.0f, -0.3f, 0), to(2.0f, 0.3f, 0);
  const std::vector<RibbonPoint> line = {{from, 0.001f, kGreen}, {to, 0.001f, kGreen}};
  renderer_->DrawRibbon(line, Blend::Alpha, kNone);
  const Image image = Finish();
  const glm::ivec2 a = Project(cam, from, kWidth, kHeight);
  const glm::ivec2 b = Project(cam, to, kWidth, kHeight);
  int brightest = 0;
  // Two columns at each end are left out, where the line may cover a pixel only in part.
  for (int x = a.x + 2; x < b.x - 2; ++x) {
    // The row where the line should cross this column, interpolated between the projected ends.
    // The search below allows two rows either way for rounding.
    const float y = a.y + (b.y - a.y) * static_cast<float>(x - a.x) / static_cast<float>(b.x - a.x);
    int column = 0;
    for (int dy = -2; dy <= 2; ++dy) column = std::max(column, Pixel(image, x, static_cast<int>(y) + dy).g);
    EXPECT_GT(column, 60) << "column " << x;
    brightest = std::max(brightest, column);
  }
  EXPECT_LT(brightest, 250) << "a sub-pixel line is drawn fainter than a full one";
  // The line rises to the right, so everything more than four rows above its higher end must be
  // empty.
  EXPECT_EQ(CountNonBackground(image, 0, 0, kWidth, std::min(a.y, b.y) - 4), 0);
}

TEST_F(RendererTest, UiTextLeavesPixelsInsideItsRectangleOnly) {
  const std::vector<std::string> fonts = FindSystemFonts();
  ASSERT_FALSE(fonts.empty()) << "no system font found (fonts-dejavu-core)";
  // All fonts are added, since the rows mix Latin, Chinese and Hangul and no one face is assumed
  // to cover them.
  for (const std::string& f : fonts) {
    std::string error;
    ASSERT_TRUE(renderer_->Fonts().AddFontFile(f, error)) << error;
  }
  struct Row {
    const char* text;
    HAlign h;
  };
  const Row rows[] = {{"Battle", HAlign::Left}, {"\xe6\x88\x98\xe6\x96\x97", HAlign::Center},
                      {"\xec\xa0\x84\xed\x88\xac", HAlign::Right}};
  for (const Row& row : rows) {
    Begin(Cam());
    // In pixels from the top left, so the text may cover x from 40 to 120 and y from 40 to 70. The
    // four strips checked below surround this box at a distance of 2 pixels.
    const Rect rect{40, 40, 80, 30};
    TextStyle style;
    style.size = 18;
    style.h = row.h;
    style.v = VAlign::Middle;
    renderer_->DrawText(row.text, rect, style, glm::vec4(1));
    const Image image = Finish();
    EXPECT_GT(CountNonBackground(image, 40, 40, 120, 70), 40) << row.text;
    EXPECT_EQ(CountNonBackground(image, 0, 0, kWidth, 38), 0) << row.text;
    EXPECT_EQ(CountNonBackground(image, 0, 72, kWidth, kHeight), 0) << row.text;
    EXPECT_EQ(CountNonBackground(image, 0, 0, 38, kHeight), 0) << row.text;
    EXPECT_EQ(CountNonBackground(image, 122, 0, kWidth, kHeight), 0) << row.text;
  }
}

TEST_F(RendererTest, NineSliceKeepsCornersAndStretchesTheCentre) {
  // 8x8 image: a 2-texel red border around a green centre.
  Image img;
  img.width = img.height = 8;
  img.rgba.resize(8 * 8 * 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool border = x < 2 || y < 2 || x >= 6 || y >= 6;
      // Four bytes per texel, rows one after another: texel (3, 1) starts at (8 + 3) * 4 = 44.
      std::uint8_t* p = &img.rgba[(y * 8 + x) * 4];
      p[0] = border ? 255 : 0;
      p[1] = border ? 0 : 255;
      p[2] = 0;
      p[3] = 255;
    }
  }
  std::string error;
  const TextureId tex = renderer_->CreateTexture(img, error);
  ASSERT_NE(tex, kNone) << error;
  Begin(Cam());
  // Each border is 2 texels and the last value scales it by 4. A plain stretch to 120 pixels would
  // make the left border 2 / 8 * 120 = 30 wide, and the probe at x = 40 would then be red instead
  // of green.
  NineSlice slice{2, 2, 2, 2, 4};  // borders 8 pixels on screen
  renderer_->DrawUiNineSlice({20, 20, 120, 80}, tex, slice, glm::vec4(1));
  const Image image = Finish();
  EXPECT_GT(Pixel(image, 22, 22).r, 200);      // corner
  EXPECT_GT(Pixel(image, 80, 23).r, 200);      // top edge, inside the 8-pixel border
  EXPECT_GT(Pixel(image, 80, 60).g, 200);      // centre
  EXPECT_GT(Pixel(image, 40, 60).g, 200);      // past the left border
  EXPECT_GT(Pixel(image, 137, 97).r, 200);     // far corner
  EXPECT_TRUE(IsBackground(Pixel(image, 18, 60)));
  EXPECT_EQ(renderer_->Stats().drawCalls, 1);  // nine quads, one draw
}

TEST_F(RendererTest, RenderTargetShowsUprightInTheUi) {
  std::string error;
  const RenderTargetId target = renderer_->CreateRenderTarget(32, 32, error);
  ASSERT_NE(target, kNone) << error;
  // Into the target: a red top half and a cube seen from the front.
  const glm::vec4 clear(0, 0, 1, 1);
  // The size is passed as zero here, and the picture read back is still 32 wide: the target's own
  // size counts.
  renderer_->BeginPass(target, 0, 0, &clear, true);
  renderer_->DrawUiImage({0, 0, 32, 16}, kNone, kRed);
  renderer_->EndPass();
  Image portrait;
  ASSERT_TRUE(renderer_->ReadPixels(portrait));
  ASSERT_EQ(portrait.width, 32);
  EXPECT_GT(Pixel(portrait, 16, 4).r, 200);   // top row red in the texture, read top down
  EXPECT_GT(Pixel(portrait, 16, 28).b, 200);  // bottom blue
  // On the window: the texture as an image keeps red on top.
  Begin(Cam());
  // Drawn at twice its size, so window pixel (40, 20) shows target pixel (15, 5), and the red half
  // ends at row 10 + 32 = 42. An upside-down texture would swap the two colours.
  renderer_->DrawUiImage({10, 10, 64, 64}, renderer_->RenderTargetTexture(target), glm::vec4(1));
  const Image image = Finish();
  EXPECT_GT(Pixel(image, 40, 20).r, 200);
  EXPECT_LT(Pixel(image, 40, 20).b, 20);
  EXPECT_GT(Pixel(image, 40, 65).b, 200);
  renderer_->DestroyRenderTarget(target);
  // A destroyed target no longer has a texture, so a late lookup gives kNone.
  EXPECT_EQ(renderer_->RenderTargetTexture(target), kNone);
}

TEST_F(RendererTest, CullingKeepsTheFrontOnTheWindowAndInOffscreenTargets) {
  // Seen face on and lit from the camera, the front face is at full light;
  // were the front culled instead, the unlit back face would show.
  renderer_->SetBackFaceCulling(true);
  const MeshId cube = MakeCube(*renderer_, kRed);
  std::string error;
  const RenderTargetId target = renderer_->CreateRenderTarget(kWidth, kHeight, error);
  ASSERT_NE(target, kNone) << error;
  // Both destinations are tried because flipping the picture vertically for one of them would
  // reverse the winding, and with it which side is culled.
  for (const RenderTargetId into : {kNone, target}) {
    renderer_->BeginPass(into, kWidth, kHeight, &kBackground, true);
    const Camera cam = Cam();
    renderer_->SetCamera(cam.view, cam.proj);
    DirectionalLight light;
    light.direction = {0, 0, 1};
    light.color = {0.6f, 0.6f, 0.6f};
    light.ambient = {0.4f, 0.4f, 0.4f};
    renderer_->SetLight(light);
    renderer_->DrawMesh(cube, glm::mat4(1), glm::vec4(1));
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadPixels(image));
    // The front face gives 255 and a face with ambient light only 0.4 * 255 = 102, so 240 tells
    // them apart.
    EXPECT_GT(Pixel(image, kWidth / 2, kHeight / 2).r, 240) << (into == kNone ? "window" : "target");
  }
}

// Grey ground seen from above and behind, lit by the ambient light and the
// point lights given.
class PointLightTest : public RendererTest {
 protected:
  Camera Above() const { return LookAt({0, 8, -8}, {0, 0, 0}, static_cast<float>(kWidth) / kHeight); }
  Image DrawGround(const Camera& cam, std::span<const PointLight> lights) {
    const MeshId ground = MakeGround(*renderer_, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    renderer_->BeginPass(kNone, kWidth, kHeight, &kBackground, true);
    renderer_->SetCamera(cam.view, cam.proj);
    DirectionalLight none;
    // With the directional light black, only the ambient 0.2 is left, and the ground without lamps
    // shows 0.5 * 0.2 * 255 = 25.
    none.color = glm::vec3(0);
    none.ambient = glm::vec3(0.2f);
    renderer_->SetLight(none);
    renderer_->SetPointLights(lights);
    renderer_->DrawMesh(ground, glm::scale(glm::mat4(1), glm::vec3(20, 1, 20)), glm::vec4(1));
    const Image image = Finish();
    // Destroyed only after Finish, because the batched draw needs the mesh until the pass ends.
    renderer_->DestroyMesh(ground);
    return image;
  }
  int GreyAt(const Image& image, const Camera& cam, const glm::vec3& p) const {
    const glm::ivec2 at = Project(cam, p, kWidth, kHeight);
    // Ground and lights are grey or white, so one channel stands for all three.
    return Pixel(image, at.x, at.y).g;
  }
};

TEST_F(PointLightTest, LightFadesWithDistanceToNothingAtItsRange) {
  const Camera cam = Above();
  const PointLight lamp{{0, 1, 0}, {1, 1, 1}, 3};
  const Image lit = DrawGround(cam, {&lamp, 1});
  const int ambient = static_cast<int>(0.5f * 0.2f * 255);
  // Under the lamp: (1 - 1/9)^2 of its light; two units aside the fall-off
  // and the slant leave a tenth of that; past its range, the ambient only.
  EXPECT_NEAR(GreyAt(lit, cam, {0, 0, 0}), ambient + 0.5f * 0.79f * 255, 4);
  // Two units aside the squared distance is 5, so (1 - 5/9)^2 = 0.198, times the slant 1 / sqrt(5)
  // = 0.447, gives about 0.088.
  EXPECT_NEAR(GreyAt(lit, cam, {2, 0, 0}), ambient + 0.5f * 0.0886f * 255, 4);
  EXPECT_NEAR(GreyAt(lit, cam, {3.5f, 0, 0}), ambient, 2);
  EXPECT_NEAR(GreyAt(lit, cam, {-2, 0, 0}), GreyAt(lit, cam, {2, 0, 0}), 2);
}

TEST_F(PointLightTest, TheNearestLightsThatReachTheViewAreUsed) {
  const Camera cam = Above();
  // Five small lamps down the middle of the view, nearest to the eye first,
  // and a sixth nearer still but behind the camera, out of view.
  std::vector<PointLight> lamps;
  // At height 0.5 and range 0.9 a lamp lights the ground only within 0.75 units, so lamps 2 apart
  // do not overlap and each spot shows one lamp.
  for (float z : {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f}) lamps.push_back({{0, 0.5f, z}, {1, 1, 1}, 0.9f});
  // It is about 2.2 units from the eye, while the nearest visible lamp is 8.5 away. Chosen by
  // distance alone it would take one of the four places and leave the spot at z = 2 dark.
  lamps.push_back({{0, 9, -10}, {1, 1, 1}, 1.0f});
  ASSERT_EQ(GlRenderer::kMaxPointLights, 4);
  // Given in any order, the same four are chosen.
  for (bool reversed : {false, true}) {
    std::vector<PointLight> given = lamps;
    if (reversed) std::reverse(given.begin(), given.end());
    const Image image = DrawGround(cam, given);
    // Midway between the lamps at 2 and 4, out of reach of both.
    const int ambient = GreyAt(image, cam, {0, 0, 3});
    EXPECT_NEAR(ambient, static_cast<int>(0.5f * 0.2f * 255), 2);
    // Right under a lamp the gain is 0.5 * (1 - 0.25 / 0.81)^2 * 255 = 61, clear of the 40 asked
    // for.
    for (float z : {-4.0f, -2.0f, 0.0f, 2.0f}) EXPECT_GT(GreyAt(image, cam, {0, 0, z}), ambient + 40) << z;
    // The fifth lamp is the farthest in view and goes without a place.
    EXPECT_NEAR(GreyAt(image, cam, {0, 0, 4}), ambient, 2);
  }
}

TEST_F(RendererTest, ScreenshotIsThePngOfTheFrame) {
  Begin(Cam());
  renderer_->DrawUiImage({0, 0, 80, 120}, kNone, kRed);
  renderer_->EndPass();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("bs_shot_" + std::to_string(::getpid()) + ".png")).string();
  std::string error;
  ASSERT_TRUE(renderer_->SaveScreenshot(path, error)) << error;
  Image loaded;
  ASSERT_TRUE(LoadImageFile(path, loaded, error)) << error;
  // Removed before the checks, so a failed one leaves no file behind.
  std::filesystem::remove(path);
  EXPECT_EQ(loaded.width, kWidth);
  EXPECT_EQ(loaded.height, kHeight);
  EXPECT_GT(Pixel(loaded, 10, 60).r, 200);
  EXPECT_TRUE(IsBackground(Pixel(loaded, 150, 60)));
  EXPECT_EQ(Pixel(loaded, 150, 60).a, 255);
  EXPECT_FALSE(renderer_->SaveScreenshot("/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

// Corners shared by position but not by colour stay apart when the
// renderer stores equal vertices once: each triangle keeps its own colour.
TEST_F(RendererTest, TrianglesSharingCornersKeepTheirOwnColours) {
  const glm::vec3 n(0, 0, -1);
  // A square cut along its rising diagonal, red above and blue below. The last two vertices repeat
  // earlier blue ones in every field and may be merged; the red ones at the same corners may not.
  const std::vector<MeshVertex> v = {{{-1, -1, 0}, n, kRed},  {{1, 1, 0}, n, kRed},  {{-1, 1, 0}, n, kRed},
                                     {{-1, -1, 0}, n, kBlue}, {{1, -1, 0}, n, kBlue}, {{1, 1, 0}, n, kBlue},
                                     {{-1, -1, 0}, n, kBlue}, {{1, 1, 0}, n, kBlue}};
  // The third triangle names its corners through the repeated vertices, so it must come out equal
  // to the second after merging.
  const std::vector<std::uint32_t> indices = {0, 1, 2, 3, 4, 5, 6, 4, 7};
  std::string error;
  const MeshId square = renderer_->CreateMesh(v, indices, error);
  ASSERT_NE(square, kNone) << error;
  const Camera cam = Cam();
  Begin(cam);
  renderer_->DrawMesh(square, glm::mat4(1), glm::vec4(1));
  const Image image = Finish();
  const glm::ivec2 upperLeft = Project(cam, {-0.5f, 0.5f, 0}, kWidth, kHeight);
  const glm::ivec2 lowerRight = Project(cam, {0.5f, -0.5f, 0}, kWidth, kHeight);
  EXPECT_GT(Pixel(image, upperLeft.x, upperLeft.y).r, 200);
  EXPECT_LT(Pixel(image, upperLeft.x, upperLeft.y).b, 20);
  EXPECT_GT(Pixel(image, lowerRight.x, lowerRight.y).b, 200);
  EXPECT_LT(Pixel(image, lowerRight.x, lowerRight.y).r, 20);
}

TEST_F(RendererTest, BadMeshesAndTexturesAreRefusedWithAReason) {
  std::string error;
  const std::vector<MeshVertex> v = {{{0, 0, 0}, {0, 1, 0}, kRed}, {{1, 0, 0}, {0, 1, 0}, kRed}};
  // A whole triangle, so its only fault is that index 2 points past the two vertices.
  const std::vector<std::uint32_t> outOfRange = {0, 1, 2};
  EXPECT_EQ(renderer_->CreateMesh(v, outOfRange, error), kNone);
  EXPECT_NE(error.find("index 2"), std::string::npos) << error;
  // Both indices are in range, but two do not make a triangle.
  const std::vector<std::uint32_t> partial = {0, 1};
  EXPECT_EQ(renderer_->CreateMesh(v, partial, error), kNone);
  Image empty;
  EXPECT_EQ(renderer_->CreateTexture(empty, error), kNone);
  Image wrong;
  wrong.width = wrong.height = 4;
  // A 4x4 image needs 64 bytes and gets 3; uploading it would read past the buffer.
  wrong.rgba.resize(3);
  EXPECT_EQ(renderer_->CreateTexture(wrong, error), kNone);
  Image huge;
  huge.width = 1 << 20;
  huge.height = 1;
  // The buffer matches the size given, which leaves the width of 1048576 as the only ground for
  // refusal.
  huge.rgba.resize(static_cast<std::size_t>(huge.width) * 4);
  EXPECT_EQ(renderer_->CreateTexture(huge, error), kNone);
  EXPECT_EQ(renderer_->CreateRenderTarget(0, 10, error), kNone);
}

class EsRendererTest : public WindowTest {
 protected:
  // Opens the window with an OpenGL ES context, which the test confirms through IsEs before it
  // draws.
  void SetUp() override { Open(true); }
};

// The shaders must stay valid GLSL ES 3.00 for phones: the renderer builds on
// an OpenGL ES context and draws there too.
TEST_F(EsRendererTest, ShadersBuildAndDrawOnOpenGlEs) {
  ASSERT_TRUE(window_->IsEs());
  const MeshId cube = MakeCube(*renderer_, kRed);
  renderer_->BeginPass(kNone, kWidth, kHeight, &kBackground, true);
  const Camera cam = LookAt({0, 0, -5}, {0, 0, 0}, static_cast<float>(kWidth) / kHeight);
  renderer_->SetCamera(cam.view, cam.proj);
  renderer_->DrawMesh(cube, glm::mat4(1), glm::vec4(1));
  renderer_->EndPass();
  Image image;
  ASSERT_TRUE(renderer_->ReadPixels(image));
  // No light is set in this test, so the bound is lower than elsewhere: it shows that red reached
  // the screen, not an exact shade.
  EXPECT_GT(Pixel(image, kWidth / 2, kHeight / 2).r, 100);
}

}  // namespace
}  // namespace platform::e2e
