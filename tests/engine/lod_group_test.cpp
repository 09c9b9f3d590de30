// Thinning meshes for the far level of detail, and merging a model's parts.
#include "engine/lod_group.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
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

class LodGroupTest : public EngineTest {};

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
