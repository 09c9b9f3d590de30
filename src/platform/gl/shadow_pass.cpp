// Shadows from the sun (high): a depth map drawn from the light, fitted
// around the shadow casters of the pass (the units on the field, not the
// ground), before the opaque meshes read it. The low and medium presets keep
// the blob shadows the content lays under its models.
#include "platform/gl/gl_renderer_internal.h"

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace platform {
namespace glr {

// The mesh's vertex layout and instances; only depth is written.
const char* const kDepthVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProj;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Nothing but depth is written: no colour output, so no fragment work
// beyond the depth test.
const char* const kDepthFs = R"(
void main() {}
)";

// Texels a side: about 7 cm a texel over a 400-unit battle's field, a
// soldier's shadow five texels across. 2048 looked no better from the
// battle camera and cost four times the depth pixels on a software rasteriser.
constexpr int kShadowMapSize = 1024;
// Parts smaller than this cast no shadow of their own: a few texels of the
// map, under a pixel on the screen, and a draw each.
constexpr float kMinCasterRadius = 0.2f;
// How far beyond the casters, along the light, receivers (the ground under
// them) still get their shadow.
constexpr float kReceiverDepth = 30.0f;

void MakeCasterMesh(MeshRecord& m, GLuint instanceVbo, std::span<const MeshVertex> vertices,
                    std::span<const std::uint32_t> indices) {
  DestroyCasterMesh(m);
  if (m.radius >= kMaxCasterRadius || m.radius < kMinCasterRadius) return;
  // The levels one after another in one index buffer.
  std::vector<std::uint32_t> all, level;
  for (int i = 0; i < kShadowCasterLevels; ++i) {
    ShadowCasterIndices(vertices, indices, ShadowCasterCell(i), level);
    m.casterFirst[i] = static_cast<GLsizei>(all.size());
    m.casterCount[i] = static_cast<GLsizei>(level.size());
    all.insert(all.end(), level.begin(), level.end());
  }
  if (m.casterCount[0] == 0) return;
  glGenVertexArrays(1, &m.casterVao);
  glGenBuffers(1, &m.casterIbo);
  glBindVertexArray(m.casterVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.casterIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(std::uint32_t)), all.data(),
               GL_STATIC_DRAW);
  // The model matrix, pointed at each run's instances by the pass (and at
  // the buffer from the start, which WebGL wants of an enabled attribute).
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint i = 3; i <= 6; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
    glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<const void*>(offsetof(MeshInstance, model) + (i - 3) * sizeof(glm::vec4)));
  }
  glBindVertexArray(0);
}

void DestroyCasterMesh(MeshRecord& m) {
  if (m.casterVao) glDeleteVertexArrays(1, &m.casterVao);
  if (m.casterIbo) glDeleteBuffers(1, &m.casterIbo);
  m.casterVao = 0;
  m.casterIbo = 0;
  for (int i = 0; i < kShadowCasterLevels; ++i) m.casterFirst[i] = m.casterCount[i] = 0;
}

}  // namespace glr

void GlRenderer::InitSunShadows() {
  State& s = *s_;
  glGenTextures(1, &s.shadowTex);
  glBindTexture(GL_TEXTURE_2D, s.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &s.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTex, 0);
  // A colour buffer is not needed: nothing but depth is drawn.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  s.depthTextures = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.shadowSize = kShadowMapSize;
  // Unit 1 always holds a depth texture, so that the mesh shader's shadow
  // sampler refers to one of its kind even while shadows are off.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.shadowTex);
  glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::RenderSunShadows() {
  State& s = *s_;
  s.shadowReady = false;
  if (!s.shadowWanted || s.casters.empty() || s.opaqueRuns.empty()) return;
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const glm::vec4& c : s.casters) {
    lo = glm::min(lo, glm::vec3(c) - c.w);
    hi = glm::max(hi, glm::vec3(c) + c.w);
  }
  const glm::vec3 centre = (lo + hi) * 0.5f;
  const float reach = glm::length(hi - lo) * 0.5f + 1.0f;
  const glm::vec3 dir = s.light.direction;
  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 view = glm::lookAt(centre - dir * (reach * 2), centre, up);
  glm::vec3 vlo(std::numeric_limits<float>::max()), vhi(-std::numeric_limits<float>::max());
  for (const glm::vec4& c : s.casters) {
    const glm::vec3 p(view * glm::vec4(glm::vec3(c), 1));
    vlo = glm::min(vlo, p - c.w);
    vhi = glm::max(vhi, p + c.w);
  }
  // The view looks down -z: near is the largest z, far the smallest, and the
  // receivers lie beyond the casters.
  const glm::mat4 proj = glm::ortho(vlo.x, vhi.x, vlo.y, vhi.y, -vhi.z - 1.0f, -vlo.z + kReceiverDepth);
  s.lightViewProj = proj * view;
  const int level = ShadowCasterLevel(std::max(vhi.x - vlo.x, vhi.y - vlo.y) / static_cast<float>(s.shadowSize));

  glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  glViewport(0, 0, s.shadowSize, s.shadowSize);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(s.depth.id);
  glUniformMatrix4fv(s.depth.viewProj, 1, GL_FALSE, glm::value_ptr(s.lightViewProj));
  // Meshes of the front-faces-counter-clockwise convention (the game's)
  // cast with their back faces: half the triangles to set up, and the
  // stored depth is the far side of each caster, so its own lit faces and
  // the snapped caster shape never shadow the surface they stand for.
  if (cullBackFaces_) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
  }
  for (const MeshRun& run : s.opaqueRuns) {
    const MeshRecord& m = s.meshes[run.mesh];
    if (!m.casterVao) continue;
    glFrontFace(run.mirrored ? GL_CW : GL_CCW);
    glBindVertexArray(m.casterVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    for (GLuint i = 0; i < 4; ++i) {
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            reinterpret_cast<const void*>(run.offset + offsetof(MeshInstance, model) +
                                                          i * sizeof(glm::vec4)));
    }
    // A level that snapped every triangle away still casts its finer one.
    int l = level;
    while (l > 0 && m.casterCount[l] == 0) --l;
    glDrawElementsInstanced(GL_TRIANGLES, m.casterCount[l], GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<std::size_t>(m.casterFirst[l]) *
                                                          sizeof(std::uint32_t)),
                            run.count);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<std::int64_t>(m.casterCount[l] / 3) * run.count;
  }
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, s.passFbo);
  glViewport(s.passViewport[0], s.passViewport[1], s.passViewport[2], s.passViewport[3]);
  if (s.passScissor) glEnable(GL_SCISSOR_TEST);
  s.shadowReady = true;
}

}  // namespace platform
