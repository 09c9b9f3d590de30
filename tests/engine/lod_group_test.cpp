// Thinning meshes for the far level of detail, and merging a model's parts.
#include "engine/lod_group.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render_frame.h"
#include "engine/mesh.h"
#include "engine/renderers.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

std::shared_ptr<Mesh> Sphere() {
  return MeshBuilder().AddSphere({0, 0, 0}, 1.0f, 12, 16, Color(0.5f, 0.2f, 0.1f, 1)).Build("Sphere");
}

TEST(SimplifyByClustering, FinerCellsKeepMoreTrianglesAndFacesKeepTheirSide) {
  const std::shared_ptr<Mesh> sphere = Sphere();
  struct Row {
    float cell;
    double minShare, maxShare;
  };
  const Row rows[] = {{0.001f, 0.99, 1.0}, {0.2f, 0.3, 0.95}, {0.5f, 0.02, 0.5}, {10.0f, 0.0, 0.1}};
  size_t last = sphere->triangleCount() + 1;
  for (const Row& r : rows) {
    const std::shared_ptr<Mesh> far = SimplifyByClustering(*sphere, r.cell);
    ASSERT_TRUE(far->IsValid()) << r.cell;
    const double share = static_cast<double>(far->triangleCount()) / sphere->triangleCount();
    EXPECT_GE(share, r.minShare) << r.cell;
    EXPECT_LE(share, r.maxShare) << r.cell;
    EXPECT_LE(far->triangleCount(), last) << r.cell;
    last = far->triangleCount();
    for (size_t i = 0; i < far->positions.size(); ++i) {
      // Outward on a sphere about the origin, and the colour kept.
      EXPECT_GT(glm::dot(far->normals[i], far->positions[i]), 0.0f) << r.cell;
      EXPECT_EQ(far->colors[i], Color(0.5f, 0.2f, 0.1f, 1));
    }
  }
}

// Neighbouring faces that share a corner in normal and colour share its
// vertex; corners that differ in either stay apart.
TEST(SimplifyByClustering, FlatNeighboursShareCornersOfTheSameColour) {
  struct Row {
    const char* what;
    std::shared_ptr<Mesh> mesh;
    size_t vertices;  // 4 a side of a box whose sides are one colour
  };
  MeshBuilder twoColours;
  twoColours.AddBox({0, 0, 0}, {1, 1, 1}, Color(1, 0, 0, 1));
  twoColours.AddBox({3, 0, 0}, {1, 1, 1}, Color(0, 0, 1, 1));
  const Row rows[] = {
      {"one box", MeshBuilder().AddBox({0, 0, 0}, {1, 1, 1}, Color::White()).Build(), 24},
      {"two boxes of two colours", twoColours.Build(), 48},
  };
  for (const Row& r : rows) {
    const std::shared_ptr<Mesh> far = SimplifyByClustering(*r.mesh, 0.01f);
    ASSERT_TRUE(far->IsValid()) << r.what;
    EXPECT_EQ(far->triangleCount(), r.mesh->triangleCount()) << r.what;
    EXPECT_EQ(far->positions.size(), r.vertices) << r.what;
    // Every triangle's corners carry its one normal and colour.
    for (size_t t = 0; t + 2 < far->indices.size(); t += 3) {
      const uint32_t a = far->indices[t], b = far->indices[t + 1], c = far->indices[t + 2];
      EXPECT_EQ(far->normals[a], far->normals[b]) << r.what;
      EXPECT_EQ(far->normals[a], far->normals[c]) << r.what;
      EXPECT_EQ(far->colors[a], far->colors[c]) << r.what;
    }
  }
}

class LodGroupTest : public EngineTest {
 protected:
  void TearDown() override {
    LodGroup::SetCoarse(false);
    EngineTest::TearDown();
  }
  // A camera at the origin and a model of two sphere parts 200 away.
  GameObject* FarModel(bool perPart) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    GameObject* root = GameObject::Create("Model");
    root->transform().SetPosition({0, 0, 200});
    const std::shared_ptr<Mesh> sphere = Sphere();
    for (const char* name : {"A", "B"}) {
      GameObject* part = GameObject::Create(name, &root->transform());
      part->transform().SetLocalPosition({name[0] == 'A' ? -1.5f : 1.5f, 0, 0});
      part->AddComponent<MeshRenderer>()->mesh = sphere;
    }
    auto* lod = root->AddComponent<LodGroup>();
    lod->farDistance = 50;
    if (perPart) {
      lod->BuildPerPart(0.2f);
    } else {
      lod->BuildFromParts(0.2f);
    }
    return root;
  }
  // The triangles the frame draws.
  size_t DrawnTriangles() {
    size_t triangles = 0;
    for (const MeshDraw& d : engine->BuildRenderFrame().meshes) triangles += d.mesh->triangleCount();
    return triangles;
  }
};

// The coarse far meshes stand in for the far ones while asked for, on a
// merged model and on one that keeps its parts, and give way again when the
// ask ends; near models draw their own meshes either way.
TEST_F(LodGroupTest, CoarseFarMeshesFollowTheSwitchWhileTheGameRuns) {
  for (const bool perPart : {false, true}) {
    SCOPED_TRACE(perPart ? "per part" : "merged");
    GameObject* root = FarModel(perPart);
    auto* lod = root->GetComponent<LodGroup>();
    const size_t full = 2 * Sphere()->triangleCount();
    Frames(1);
    ASSERT_TRUE(lod->showingFar());
    const size_t far = DrawnTriangles();
    EXPECT_LT(far, full);
    LodGroup::SetCoarse(true);
    Frames(1);
    const size_t coarse = DrawnTriangles();
    EXPECT_LT(coarse, far);
    EXPECT_GT(coarse, 0u);
    LodGroup::SetCoarse(false);
    Frames(1);
    EXPECT_EQ(DrawnTriangles(), far);
    // Near, with the coarse meshes asked for: the parts themselves.
    LodGroup::SetCoarse(true);
    root->transform().SetPosition({0, 0, 10});
    Frames(1);
    EXPECT_FALSE(lod->showingFar());
    EXPECT_EQ(DrawnTriangles(), full);
    LodGroup::SetCoarse(false);
    GameObject::Destroy(root);
    if (GameObject* cam = GameObject::Find("Main Camera")) GameObject::Destroy(cam);
    Frames(1);
  }
}

// Parts merge in the root's space with their material colour; hidden parts,
// translucent ones and sprites stay out.
TEST_F(LodGroupTest, MergedPartsStandWhereThePartsStand) {
  GameObject* root = GameObject::Create("Model");
  root->transform().SetPosition({100, 0, 0});
  GameObject* a = GameObject::Create("A", &root->transform());
  a->transform().SetLocalPosition({0, 2, 0});
  auto* ra = a->AddComponent<MeshRenderer>();
  ra->mesh = MeshBuilder().AddBox({0, 0, 0}, {1, 1, 1}, Color::White()).Build();
  ra->material.color = Color(1, 0, 0, 1);
  GameObject* hidden = GameObject::Create("Hidden", &a->transform());
  hidden->AddComponent<MeshRenderer>()->mesh = ra->mesh;
  hidden->SetActive(false);
  GameObject* glass = GameObject::Create("Glass", &root->transform());
  auto* rg = glass->AddComponent<MeshRenderer>();
  rg->mesh = ra->mesh;
  rg->material.blend = BlendMode::Alpha;
  std::vector<std::string> paths;
  const std::shared_ptr<Mesh> merged = MergeParts(*root, &paths);
  EXPECT_EQ(paths, std::vector<std::string>{"A"});
  EXPECT_EQ(merged->triangleCount(), ra->mesh->triangleCount());
  EXPECT_NEAR(merged->bounds().center().y, 2, 1e-5f);
  EXPECT_NEAR(merged->bounds().center().x, 0, 1e-5f) << "in the root's space";
  EXPECT_EQ(merged->colors.front(), Color(1, 0, 0, 1));
}

}  // namespace
}  // namespace engine::test
