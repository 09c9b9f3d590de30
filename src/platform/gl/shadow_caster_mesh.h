#pragma once
// The shape a mesh casts into the sun's shadow map: its triangles with the
// corners snapped together on a grid, so that detail finer than the map's
// texels (rivets, wheel rims, the folds of a sleeve) costs the shadow pass
// nothing. A software rasteriser transforms and sets up every triangle of
// the pass on the CPU whether or not it covers a texel.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gl/gl_renderer.h"

namespace platform {

// Indices into vertices (the same vertex buffer the mesh draws from) for the
// caster shape: every corner is replaced by the vertex of its grid cell
// (cells of cell units a side, laid from the mesh's lowest corner) nearest
// to the cell's middle; triangles that collapse and repeats of a triangle
// are left out, the rest keep their winding. Corners of a mesh coarser than
// the grid stay where they are. cell <= 0 (or not finite) keeps the mesh as
// it is. out is replaced.
// The caster shapes each mesh keeps, fine to coarse, by the grid their
// corners are snapped to (model units; the first is the mesh as it is),
// and the one a shadow map of texels this large (world units) draws: the
// coarsest whose grid is at most a few of its texels.
inline constexpr int kShadowCasterLevels = 3;
float ShadowCasterCell(int level);
int ShadowCasterLevel(float texel);

void ShadowCasterIndices(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices, float cell,
                         std::vector<std::uint32_t>& out);

}  // namespace platform
