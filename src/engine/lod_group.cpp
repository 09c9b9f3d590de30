#include "engine/lod_group.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/render_frame.h"
#include "engine/transform.h"

namespace engine {
namespace {

// The child path from root to node ("" for root itself).
std::string PathFrom(const Transform& root, const Transform& node) {
  std::string path;
  for (const Transform* t = &node; t && t != &root; t = t->parent()) {
    path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
  }
  return path;
}

void CollectParts(const GameObject& root, const GameObject& node, const glm::mat4& rootInverse, Mesh& out,
                  std::vector<std::string>* paths) {
  if (!node.activeSelf()) return;
  for (const auto& c : node.components()) {
    const auto* r = dynamic_cast<const MeshRenderer*>(c.get());
    if (!r || !r->enabled() || !r->mesh || r->material.blend != BlendMode::Opaque) continue;
    const glm::mat4 m = rootInverse * node.transform().localToWorldMatrix();
    const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
    const Mesh& part = *r->mesh;
    const auto base = static_cast<uint32_t>(out.positions.size());
    for (size_t i = 0; i < part.positions.size(); ++i) {
      out.positions.push_back(glm::vec3(m * glm::vec4(part.positions[i], 1)));
      const glm::vec3 normal = i < part.normals.size() ? n * part.normals[i] : glm::vec3(0, 1, 0);
      const float len = glm::length(normal);
      out.normals.push_back(len > 0 ? normal / len : glm::vec3(0, 1, 0));
      out.colors.push_back((i < part.colors.size() ? part.colors[i] : Color::White()) * r->material.color);
    }
    // A mirroring transform turns the winding; put it back.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
      out.indices.push_back(base + part.indices[i]);
      out.indices.push_back(base + part.indices[mirrored ? i + 2 : i + 1]);
      out.indices.push_back(base + part.indices[mirrored ? i + 1 : i + 2]);
    }
    if (paths) paths->push_back(PathFrom(root.transform(), node.transform()));
  }
  for (const Transform* child : node.transform().children()) {
    CollectParts(root, child->gameObject(), rootInverse, out, paths);
  }
}

bool g_coarse = false;

}  // namespace

std::shared_ptr<Mesh> MergeParts(const GameObject& root, std::vector<std::string>* partPaths) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = root.name() + " (merged)";
  if (partPaths) partPaths->clear();
  CollectParts(root, root, glm::inverse(root.transform().localToWorldMatrix()), *mesh, partPaths);
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<Mesh> SimplifyByClustering(const Mesh& mesh, float cellSize) {
  const float inv = cellSize > 0 ? 1.0f / cellSize : 0.0f;
  using Cell = std::tuple<int, int, int>;
  std::map<Cell, uint32_t> cellIndex;
  std::vector<glm::vec3> sums;
  std::vector<int> counts;
  std::vector<uint32_t> cellOf(mesh.positions.size());
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec3& p = mesh.positions[i];
    const Cell key{static_cast<int>(std::floor(p.x * inv)), static_cast<int>(std::floor(p.y * inv)),
                   static_cast<int>(std::floor(p.z * inv))};
    const auto [it, added] = cellIndex.try_emplace(key, static_cast<uint32_t>(sums.size()));
    if (added) {
      sums.emplace_back(0);
      counts.push_back(0);
    }
    sums[it->second] += p;
    ++counts[it->second];
    cellOf[i] = it->second;
  }
  auto out = std::make_shared<Mesh>();
  out->name = mesh.name + " (far)";
  std::set<std::array<uint32_t, 3>> seen;
  using VertexKey = std::tuple<uint32_t, float, float, float, float, float, float, float>;
  std::map<VertexKey, uint32_t> vertexIndex;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t a = cellOf[mesh.indices[t]], b = cellOf[mesh.indices[t + 1]], c = cellOf[mesh.indices[t + 2]];
    if (a == b || b == c || a == c) continue;
    // The same cells in the same turn are one face, whichever corner leads.
    std::array<uint32_t, 3> key{a, b, c};
    std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
    if (!seen.insert(key).second) continue;
    const glm::vec3 pa = sums[a] / static_cast<float>(counts[a]);
    const glm::vec3 pb = sums[b] / static_cast<float>(counts[b]);
    const glm::vec3 pc = sums[c] / static_cast<float>(counts[c]);
    if (!(glm::length(glm::cross(pb - pa, pc - pa)) > 1e-9f)) continue;
    // The face keeps the way its corners faced (the normals the mesh was
    // lit by), whatever winding convention made it.
    glm::vec3 normal(0);
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t v = mesh.indices[t + k];
      if (v < mesh.normals.size()) normal += mesh.normals[v];
    }
    const float len = glm::length(normal);
    normal = len > 1e-9f ? normal / len : glm::vec3(0, 1, 0);
    const Color color = mesh.indices[t] < mesh.colors.size() ? mesh.colors[mesh.indices[t]] : Color::White();
    // Corners of faces that lie flat beside each other in the same colour
    // (the two halves of a box's side) are one vertex, so a renderer that
    // shades each vertex once does a third less work.
    const uint32_t corners[3] = {a, b, c};
    for (size_t k = 0; k < 3; ++k) {
      const VertexKey vk{corners[k], normal.x, normal.y, normal.z, color.r, color.g, color.b, color.a};
      const auto [it, added] = vertexIndex.try_emplace(vk, static_cast<uint32_t>(out->positions.size()));
      if (added) {
        out->positions.push_back(k == 0 ? pa : k == 1 ? pb : pc);
        out->normals.push_back(normal);
        out->colors.push_back(color);
      }
      out->indices.push_back(it->second);
    }
  }
  out->RecalculateBounds();
  return out;
}

void LodGroup::BuildFromParts(float cellSize) {
  std::vector<std::string> paths;
  const std::shared_ptr<Mesh> merged = MergeParts(gameObject(), &paths);
  farMesh = SimplifyByClustering(*merged, cellSize);
  coarseFarMesh = SimplifyByClustering(*merged, cellSize * kCoarseFactor);
  parts_.clear();
  for (std::string& p : paths) parts_.emplace_back(std::move(p));
}

// One thinned mesh per source mesh and cell, so that parts sharing a mesh
// (every crewman's thigh) still share its far mesh and draw instanced.
std::shared_ptr<const Mesh> ThinnedOnce(const std::shared_ptr<const Mesh>& source, float cellSize) {
  struct Entry {
    std::weak_ptr<const Mesh> source;
    float cell;
    std::shared_ptr<const Mesh> thinned;
  };
  static std::vector<Entry> cache;
  std::erase_if(cache, [](const Entry& e) { return e.source.expired(); });
  for (const Entry& e : cache) {
    if (e.cell == cellSize && e.source.lock() == source) return e.thinned;
  }
  std::shared_ptr<const Mesh> thinned = SimplifyByClustering(*source, cellSize);
  cache.push_back({source, cellSize, thinned});
  return thinned;
}

void LodGroup::BuildPerPart(float cellSize) {
  std::vector<std::string> paths;
  MergeParts(gameObject(), &paths);
  farMesh.reset();
  parts_.clear();
  partMeshes_.clear();
  coarsePartMeshes_.clear();
  for (std::string& p : paths) {
    const Transform* t = p.empty() ? &transform() : transform().Find(p);
    const MeshRenderer* r = t ? t->gameObject().GetComponent<MeshRenderer>() : nullptr;
    if (!r || !r->mesh) continue;
    partMeshes_.push_back(ThinnedOnce(r->mesh, cellSize));
    coarsePartMeshes_.push_back(ThinnedOnce(r->mesh, cellSize * kCoarsePartFactor));
    parts_.emplace_back(std::move(p));
  }
}

bool LodGroup::CanShowFar() const {
  if (perPart()) return true;
  if (!farMesh || parts_.empty()) return false;
  for (const PartRef& ref : parts_) {
    GameObject* part = ref.Resolve(*this);
    if (!part || !part->activeInHierarchy()) return false;
    const MeshRenderer* r = part->GetComponent<MeshRenderer>();
    if (!r || !r->isActiveAndEnabled()) return false;
  }
  if (!farStates.empty()) {
    const Animator* animator = gameObject().GetComponent<Animator>();
    if (animator) {
      const AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
      if (std::find(farStates.begin(), farStates.end(), state.name) == farStates.end()) return false;
    }
  }
  return true;
}

void LodGroup::SetCoarse(bool coarse) { g_coarse = coarse; }
bool LodGroup::coarse() { return g_coarse; }

void LodGroup::SetFar(bool far) {
  // A far model whose parts show the other set than the one asked for now
  // takes the new one (perPart only: a merged far mesh is picked as drawn).
  const bool swap = far && far_ && perPart() && farCoarse_ != g_coarse;
  if (far == far_ && !swap) return;
  far_ = far;
  farCoarse_ = g_coarse;
  const auto& meshes = partMeshes(g_coarse);
  for (size_t i = 0; i < parts_.size(); ++i) {
    GameObject* part = parts_[i].Resolve(*this);
    MeshRenderer* r = part ? part->GetComponent<MeshRenderer>() : nullptr;
    if (!r) continue;
    if (perPart()) {
      r->lodMesh = far && i < meshes.size() ? meshes[i].get() : nullptr;
    } else {
      r->lodHidden = far;
    }
  }
}

void LodGroup::LateUpdate() {
  const Camera* cam = Camera::main();
  if (!cam) {
    SetFar(false);
    return;
  }
  const float d = glm::distance(cam->transform().position(), transform().position());
  const bool wantFar = far_ ? d > farDistance * (1 - hysteresis) : d > farDistance;
  SetFar(wantFar && CanShowFar());
}

void LodGroup::OnDisable() { SetFar(false); }

void LodGroup::Collect(RenderFrame& frame) const {
  if (!far_ || !farMesh) return;
  MeshDraw d;
  d.mesh = g_coarse && coarseFarMesh ? coarseFarMesh.get() : farMesh.get();
  d.model = transform().localToWorldMatrix();
  d.color = material.color;
  d.blend = BlendMode::Opaque;
  d.layer = gameObject().layer();
  d.castShadows = castShadows;
  frame.meshes.push_back(d);
}

}  // namespace engine
