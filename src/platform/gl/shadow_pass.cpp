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

const char* const kDepthFs = R"(
layout(location = 0) out vec4 oColor;
void main() {
  oColor = vec4(1.0);
}
)";

// Texels a side: about 6 cm a texel over a 400-unit battle's field, a
// soldier's shadow five texels across. 2048 looked no better from the
// battle camera and cost four times the depth pixels on a software rasteriser.
constexpr int kShadowMapSize = 1024;
// Parts smaller than this cast no shadow of their own: a few texels of the
// map, under a pixel on the screen, and a draw each.
constexpr float kMinCasterRadius = 0.2f;
// How far beyond the casters, along the light, receivers (the ground under
// them) still get their shadow.
constexpr float kReceiverDepth = 30.0f;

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

  glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  glViewport(0, 0, s.shadowSize, s.shadowSize);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(s.depth.id);
  glUniformMatrix4fv(s.depth.viewProj, 1, GL_FALSE, glm::value_ptr(s.lightViewProj));
  for (const MeshRun& run : s.opaqueRuns) {
    const MeshRecord& m = s.meshes[run.mesh];
    if (m.radius >= kMaxCasterRadius || m.radius < kMinCasterRadius) continue;
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    for (GLuint i = 0; i < 4; ++i) {
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            reinterpret_cast<const void*>(run.offset + offsetof(MeshInstance, model) +
                                                          i * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<const void*>(run.offset + offsetof(MeshInstance, tint)));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, run.count);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<std::int64_t>(m.indexCount / 3) * run.count;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, s.passFbo);
  glViewport(s.passViewport[0], s.passViewport[1], s.passViewport[2], s.passViewport[3]);
  if (s.passScissor) glEnable(GL_SCISSOR_TEST);
  s.shadowReady = true;
}

}  // namespace platform
