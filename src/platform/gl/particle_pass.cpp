// Particles and ribbons (trails, lines): blended far to near, then additive.
#include "platform/gl/gl_renderer_internal.h"

#include <glm/gtc/type_ptr.hpp>

namespace platform {
namespace glr {

// The least alpha factor of a ribbon widened to a pixel: far lines stay
// visible instead of fading out with their width.
constexpr float kMinRibbonCoverage = 0.6f;

const char* const kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in float iRotation;
layout(location = 4) in vec4 iUv;
layout(location = 5) in vec4 iAxis;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uEye;
uniform float uGroundY;
out vec2 vUv;
out vec4 vColor;
out vec2 vFade;
void main() {
  float c = cos(iRotation);
  float s = sin(iRotation);
  vec2 r = vec2(aCorner.x * c - aCorner.y * s, aCorner.x * s + aCorner.y * c);
  float size = iPositionSize.w;
  vec3 centre = iPositionSize.xyz;
  vec3 p;
  if (iAxis.w > 1.5) {
    // Lying flat: the quad's x along world x, its y along world z.
    p = centre + vec3(r.x, 0.0, r.y) * size;
  } else if (iAxis.w > 0.5) {
    // Stretched along the axis, as wide as size, turned about the axis to
    // face the eye.
    float len = length(iAxis.xyz);
    vec3 along = len > 0.0 ? iAxis.xyz / len : uCamUp;
    vec3 side = cross(along, uEye - centre);
    float sl = length(side);
    side = sl > 1e-6 ? side / sl : uCamRight;
    p = centre + side * (aCorner.x * size) + along * (aCorner.y * (size + len));
  } else {
    p = centre + (uCamRight * r.x + uCamUp * r.y) * size;
  }
  gl_Position = uViewProj * vec4(p, 1.0);
  vUv = mix(iUv.xy, iUv.zw, vec2(aCorner.x + 0.5, 0.5 - aCorner.y));
  vColor = iColor;
  // Height above the ground and the height over which the quad fades in
  // from it; flat quads lie on the ground and do not fade.
  vFade = vec2(p.y - uGroundY, iAxis.w > 1.5 ? 0.0 : max(size * 0.3, 0.02));
}
)";

// A quad that stands in the ground would end in a straight cut where the
// ground hides it; it fades out toward the ground instead (for premultiplied
// colours the colour fades with the coverage). Built twice: plain, with the
// depth test cutting the quad where a model stands in it; and with SOFT,
// drawn without a depth test, where the quad fades out by how far in front
// of the scene's depth each of its pixels is (models and ground alike), over
// the same distance as the ground fade. Flat quads, lying on the ground,
// are only hidden behind what stands in front of them.
const char* const kParticleFs = R"(
uniform sampler2D uTexture;
uniform float uPremultiplied;
#ifdef SOFT
uniform highp sampler2D uSceneDepth;
// The projection's depth terms (see WindowDepthToEye) and the sign that
// makes the distance grow away from the eye.
uniform highp vec4 uDepthToEye;
uniform highp float uDepthSign;
highp float EyeDepth(highp float depth) {
  highp float ndc = depth * 2.0 - 1.0;
  return uDepthSign * (uDepthToEye.y - ndc * uDepthToEye.w) / (ndc * uDepthToEye.z - uDepthToEye.x);
}
#endif
in vec2 vUv;
in vec4 vColor;
in vec2 vFade;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 c = texture(uTexture, vUv) * vColor;
  float f = vFade.y > 0.0 ? smoothstep(0.0, 1.0, vFade.x / vFade.y) : 1.0;
#ifdef SOFT
  highp float gap = EyeDepth(texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r) - EyeDepth(gl_FragCoord.z);
  f *= vFade.y > 0.0 ? smoothstep(0.0, 1.0, gap / vFade.y) : step(-0.02, gap);
#endif
  c.a *= f;
  c.rgb *= mix(1.0, f, uPremultiplied);
  oColor = c;
}
)";

}  // namespace glr

void GlRenderer::DrawParticles(std::span<const Particle> particles, Blend blend, TextureId texture) {
  State& s = *s_;
  std::vector<ParticleCommand>& list = IsAlphaGroup(blend) ? s.alphaParticles : s.additiveParticles;
  const glm::vec4 row(s.viewProj[0][3], s.viewProj[1][3], s.viewProj[2][3], s.viewProj[3][3]);
  for (const Particle& p : particles) {
    if (!(p.size > 0) || !(p.color.a > 0)) continue;
    ParticleCommand c;
    c.texture = texture;
    c.blend = blend;
    c.depth = glm::dot(row, glm::vec4(p.position, 1));
    c.instance = {glm::vec4(p.position, p.size), p.color, p.rotation, p.uv,
                  glm::vec4(p.axis, static_cast<float>(p.align))};
    list.push_back(c);
  }
}

void GlRenderer::DrawRibbon(std::span<const RibbonPoint> points, Blend blend, TextureId texture) {
  State& s = *s_;
  if (points.size() < 2) return;
  const std::size_t first = s.ribbonVerts.size();
  glm::vec3 lastSide = s.camRightVec;
  glm::vec3 prevA{0}, prevB{0};
  glm::vec4 prevColor{0};
  const glm::vec4 clipW(s.viewProj[0][3], s.viewProj[1][3], s.viewProj[2][3], s.viewProj[3][3]);
  float along = 0;
  const float last = static_cast<float>(points.size() - 1);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const RibbonPoint& p = points[i];
    const glm::vec3 tangent = points[std::min(i + 1, points.size() - 1)].position - points[i == 0 ? 0 : i - 1].position;
    glm::vec3 side = glm::cross(tangent, s.eye - p.position);
    const float len = glm::length(side);
    if (len > 1e-6f) {
      side /= len;
      lastSide = side;
    } else {
      side = lastSide;
    }
    // A ribbon thinner than a pixel would fall between the pixel centres
    // and break into dashes: it is drawn a pixel wide instead, its alpha
    // lowered by the part of that pixel it really covers.
    glm::vec4 color = p.color;
    float width = p.width;
    const float pixel = s.pixelPerClipW * std::abs(glm::dot(clipW, glm::vec4(p.position, 1)));
    if (pixel > 0 && width < pixel) {
      color.a *= std::max(width / pixel, kMinRibbonCoverage);
      width = pixel;
    }
    const glm::vec3 a = p.position + side * (width * 0.5f);
    const glm::vec3 b = p.position - side * (width * 0.5f);
    along = static_cast<float>(i) / last;
    if (i > 0) {
      const float prevAlong = static_cast<float>(i - 1) / last;
      s.ribbonVerts.push_back({prevA, {prevAlong, 0}, prevColor});
      s.ribbonVerts.push_back({prevB, {prevAlong, 1}, prevColor});
      s.ribbonVerts.push_back({a, {along, 0}, color});
      s.ribbonVerts.push_back({a, {along, 0}, color});
      s.ribbonVerts.push_back({prevB, {prevAlong, 1}, prevColor});
      s.ribbonVerts.push_back({b, {along, 1}, color});
    }
    prevA = a;
    prevB = b;
    prevColor = color;
  }
  AppendRun(s.ribbonRuns, texture, blend, first, s.ribbonVerts.size() - first);
  stats_.ribbonSegments += static_cast<int>(points.size() - 1);
}

void GlRenderer::FlushParticles() {
  State& s = *s_;
  // Particles: far to near for the blended ones, submission order for the
  // additive ones (their sum does not depend on order). One upload for both.
  std::sort(s.alphaParticles.begin(), s.alphaParticles.end(),
            [](const ParticleCommand& a, const ParticleCommand& b) { return a.depth > b.depth; });
  s.particleData.clear();
  s.particleRuns.clear();
  for (const auto* list : {&s.alphaParticles, &s.additiveParticles}) {
    for (const ParticleCommand& c : *list) {
      AppendRun(s.particleRuns, c.texture, c.blend, s.particleData.size(), 1);
      s.particleData.push_back(c.instance);
    }
  }
  stats_.particles += static_cast<int>(s.particleData.size());
  const std::size_t alphaParticleCount = s.alphaParticles.size();
  s.alphaParticles.clear();
  s.additiveParticles.clear();
  if (!s.particleData.empty()) {
    Stream(s.particleVbo, s.particleCap, s.particleData.data(),
           static_cast<GLsizeiptr>(s.particleData.size() * sizeof(ParticleInstance)));
  }
  if (!s.ribbonVerts.empty()) {
    Stream(s.basicVbo, s.basicCap, s.ribbonVerts.data(),
           static_cast<GLsizeiptr>(s.ribbonVerts.size() * sizeof(BasicVertex)));
  }
  const auto drawRibbons = [&](bool alphaGroup) {
    bool bound = false;
    for (const Run& run : s.ribbonRuns) {
      if (IsAlphaGroup(run.blend) != alphaGroup) continue;
      if (!bound) {
        glUseProgram(s.basic.id);
        glUniformMatrix4fv(s.basic.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
        glBindVertexArray(s.basicVao);
        bound = true;
      }
      SetBlend(run.blend);
      glBindTexture(GL_TEXTURE_2D, s.TextureName(run.texture));
      glDrawArrays(GL_TRIANGLES, run.first, run.count);
      ++stats_.drawCalls;
      stats_.triangles += run.count / 3;
    }
  };
  // Soft particles: the window's scene buffer has a depth texture; they
  // draw into its colour alone and do their own depth test against it.
  const bool soft = s.sceneDepthReadable && s.passFbo == s.sceneFbo && !s.particleData.empty();
  const ParticleProgram& pp = s.particles[soft ? 1 : 0];
  const auto drawParticles = [&](bool alphaGroup) {
    bool bound = false;
    for (const Run& run : s.particleRuns) {
      if ((static_cast<std::size_t>(run.first) < alphaParticleCount) != alphaGroup) continue;
      if (!bound) {
        glUseProgram(pp.program.id);
        glUniformMatrix4fv(pp.program.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
        glUniform3fv(pp.camRight, 1, glm::value_ptr(s.camRightVec));
        glUniform3fv(pp.camUp, 1, glm::value_ptr(s.camUpVec));
        glUniform3fv(pp.eye, 1, glm::value_ptr(s.eye));
        glUniform1f(pp.ground, groundHeight_);
        if (soft) {
          glUniform4fv(pp.depthToEye, 1, glm::value_ptr(s.depthRows));
          glUniform1f(pp.depthSign, s.depthSign);
        }
        glBindVertexArray(s.particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
        bound = true;
      }
      SetBlend(run.blend);
      glUniform1f(pp.premultiplied, run.blend == Blend::Premultiplied ? 1.0f : 0.0f);
      glBindTexture(GL_TEXTURE_2D, s.TextureName(run.texture));
      const std::size_t base = static_cast<std::size_t>(run.first) * sizeof(ParticleInstance);
      glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, positionSize)));
      glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, color)));
      glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, rotation)));
      glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, uv)));
      glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, axis)));
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, run.count);
      ++stats_.drawCalls;
      stats_.triangles += 2 * run.count;
    }
  };
  // Blended ribbons, blended particles, then everything additive (whose
  // sum does not depend on order): the soft particles' buffer is bound
  // once, between the ribbons, which keep the depth test.
  drawRibbons(true);
  if (soft) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.particleFbo);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0 + kSceneDepthUnit);
    glBindTexture(GL_TEXTURE_2D, s.sceneDepthTexture);
    glActiveTexture(GL_TEXTURE0);
  }
  drawParticles(true);
  drawParticles(false);
  if (soft) {
    // Unbound again before the next pass draws into the depth texture.
    glActiveTexture(GL_TEXTURE0 + kSceneDepthUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, s.passFbo);
    glEnable(GL_DEPTH_TEST);
  }
  drawRibbons(false);
  s.ribbonVerts.clear();
  s.ribbonRuns.clear();
}

}  // namespace platform
