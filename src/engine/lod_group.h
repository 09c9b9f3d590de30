#pragma once
// Levels of detail for a model built of many parts: far from the camera
// the parts (each a MeshRenderer, each its own draw and transform) give way
// to one merged, simpler mesh drawn with the model's root.
//
// The far mesh is made once, from the template: every part mesh in the
// pose the template stands in, moved into the root's space, merged and
// thinned by vertex clustering (vertices within one cell of a grid become
// one, and triangles that collapse go), which keeps the silhouette and the
// colours of a figure seen from afar at a fraction of its triangles.
//
// A model whose parts move on their own at any distance (a vehicle's turret
// turns to its target, its crew sits in it) keeps its parts instead: each
// part is thinned the same way and shows its simpler mesh when far
// (BuildPerPart), so the parts still move and the triangles still drop.
//
// Switching has hysteresis: the model goes far beyond farDistance from the
// main camera and comes back near only inside farDistance * (1 - hysteresis),
// so a model at the threshold does not flicker between the two. It stays
// near whenever the far mesh would show something else than the parts do:
// while a part is hidden or gone, or while its animator plays a state not in
// farStates (a soldier falling, say), since the far mesh has one pose.
//
// Each far mesh is made twice: at the cell size asked for, and on a grid
// a few times coarser for the cheapest graphics preset, where the
// picture is drawn at a fraction of the window's pixels and the finer mesh's
// extra triangles cost vertex work that no pixel shows. SetCoarse switches
// every group at once, while the game runs: the two sets are kept, so a
// change of preset needs no template built again.

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/renderers.h"

namespace engine {

class Mesh;

// One mesh of the parts' meshes, positions and normals moved by each part's
// transform relative to root, vertex colours times the part's material
// colour. Parts are the MeshRenderers below root (root's own included) on
// objects whose own active flag is on, opaque ones only.
std::shared_ptr<Mesh> MergeParts(const GameObject& root, std::vector<std::string>* partPaths = nullptr);

// The mesh with every vertex moved to the mean of its cell of a grid of
// cellSize; triangles whose corners share a cell are dropped, and so are
// repeats. Faces stay flat (one normal each); corners that neighbouring
// faces share in normal and colour are one vertex.
std::shared_ptr<Mesh> SimplifyByClustering(const Mesh& mesh, float cellSize);

class LodGroup : public ComponentOf<LodGroup, Renderer> {
 public:
  // How much coarser the grid of the coarse far meshes is: a merged figure
  // (a soldier, whose head, hands and gun are a cell or two across) less so
  // than the parts of a vehicle, whose hull and turret are large boxes.
  static constexpr float kCoarseFactor = 2.0f;
  static constexpr float kCoarsePartFactor = 3.0f;

  std::shared_ptr<const Mesh> farMesh;
  std::shared_ptr<const Mesh> coarseFarMesh;
  float farDistance = 50;
  float hysteresis = 0.15f;
  // Animator states (of an Animator on this object) in which the far mesh
  // may stand in; empty: any.
  std::vector<std::string> farStates;

  // Makes farMesh from the parts below this object as they stand (call on
  // the template, after it is built and posed).
  void BuildFromParts(float cellSize);
  // Makes a simpler mesh for each part instead, drawn by the part itself.
  void BuildPerPart(float cellSize);
  bool perPart() const { return !partMeshes_.empty(); }
  // The far meshes in use, per part when perPart (empty otherwise).
  const std::vector<std::shared_ptr<const Mesh>>& partMeshes(bool coarse) const {
    return coarse ? coarsePartMeshes_ : partMeshes_;
  }
  // Whether far models everywhere show their coarse meshes (set by the
  // renderer's graphics preset; off until it says so).
  static void SetCoarse(bool coarse);
  static bool coarse();
  bool showingFar() const { return far_; }
  size_t partCount() const { return parts_.size(); }

  void Collect(RenderFrame& frame) const override;

 protected:
  void LateUpdate() override;
  void OnDisable() override;

 private:
  // Whether every part is there and shown, and the pose is one the far
  // mesh stands for.
  bool CanShowFar() const;
  void SetFar(bool far);

  std::vector<PartRef> parts_;
  std::vector<std::shared_ptr<const Mesh>> partMeshes_;  // per part, when perPart
  std::vector<std::shared_ptr<const Mesh>> coarsePartMeshes_;
  bool far_ = false;
  bool farCoarse_ = false;  // which set the parts were given when they went far
};

}  // namespace engine
