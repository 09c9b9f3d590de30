// Opaque and translucent meshes and the sky behind them.
#include "platform/gl/gl_renderer_internal.h"

#include <glm/gtc/type_ptr.hpp>

#include <limits>

namespace platform {
namespace glr {

const char* const kMeshVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iTint;
uniform mat4 uViewProj;
#ifdef SHADOWS
// Where the vertex lies in the shadow map, in texture units and depth. The
// light's projection is orthographic, so this is linear across a triangle
// and can be interpolated instead of worked out for every pixel; high
// precision, as a GLES fragment's default would not tell texels apart.
uniform mat4 uLightViewProj;
out highp vec3 vShadow;
#endif
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  gl_Position = uViewProj * world;
#ifdef SHADOWS
  vec4 ls = uLightViewProj * world;
  vShadow = ls.xyz / ls.w * 0.5 + 0.5;
#endif
  // Normals go through the inverse transpose of the model's 3x3 part, which
  // is its cofactor matrix over the determinant. The fragment shader
  // normalises, so only the determinant's sign is kept (mirrored models).
  vec3 a = iModel0.xyz;
  vec3 b = iModel1.xyz;
  vec3 c = iModel2.xyz;
  mat3 cofactor = mat3(cross(b, c), cross(c, a), cross(a, b));
  float side = dot(a, cross(b, c)) < 0.0 ? -1.0 : 1.0;
  vNormal = side * (cofactor * aNormal);
  vColor = aColor * iTint;
}
)";

// Built three times (MeshVariant): plain; with HAZE; with HAZE and SHADOWS
// (the vertex shader with SHADOWS too).
// The features are compiled in rather than switched by a uniform, since a
// software rasteriser pays for both sides of a branch.
const char* const kMeshFs = R"(
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPosRange[4];
uniform vec3 uPointColor[4];
#ifdef HAZE
uniform vec3 uEye;
uniform vec3 uHaze;      // the haze at the horizon
uniform vec2 uHazeRange; // where it starts and where it is whole, from the eye
#endif
#ifdef SHADOWS
uniform highp sampler2DShadow uShadowMap;
in highp vec3 vShadow;
#endif
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
  float len = length(vNormal);
  vec3 n = len > 0.0 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  float sun = 1.0;
#ifdef SHADOWS
  {
    // One tap of the hardware's filtered comparison (the four nearest
    // texels compared and blended): an edge soft over a texel, a few cm of
    // a 400-unit battle's field. Four taps a texel apart looked the same
    // from the battle camera and cost a software rasteriser a sixth of its
    // frame at high.
    highp vec3 c = vShadow;
    if (c.x > 0.0 && c.x < 1.0 && c.y > 0.0 && c.y < 1.0 && c.z < 1.0) {
      sun = mix(0.35, 1.0, texture(uShadowMap, vec3(c.xy, c.z - 0.002)));
    }
  }
#endif
  vec3 light = uAmbient + uLightColor * (max(dot(n, -uLightDir), 0.0) * sun);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 toLight = uPointPosRange[i].xyz - vWorld;
    float d = length(toLight);
    float x = min(d / uPointPosRange[i].w, 1.0);
    float fade = (1.0 - x * x) * (1.0 - x * x);
    float facing = d > 0.0 ? max(dot(n, toLight / d), 0.0) : 1.0;
    light += uPointColor[i] * (facing * fade);
  }
  vec3 lit = vColor.rgb * light;
#ifdef HAZE
  lit = mix(lit, uHaze, smoothstep(uHazeRange.x, uHazeRange.y, distance(vWorld, uEye)));
#endif
  oColor = vec4(lit, vColor.a);
}
)";

// The sky behind everything: a full-screen triangle at the far plane, its
// colour from the height of the view ray through the pixel, the zenith
// colour high up grading to the haze at the horizon, which the far ground
// fades into, so that the two meet without a line.
const char* const kSkyVs = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vNdc;
void main() {
  vNdc = aCorner * 2.0;
  gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

const char* const kSkyFs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
in vec2 vNdc;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  float up = clamp(dir.y, 0.0, 1.0);
  oColor = vec4(mix(uHorizon, uZenith, pow(up, 0.6)), 1.0);
}
)";

}  // namespace glr

void GlRenderer::DrawMesh(MeshId mesh, const glm::mat4& model, const glm::vec4& tint) {
  State& s = *s_;
  if (mesh == kNone || mesh >= s.meshes.size() || !s.meshes[mesh].live) return;
  MeshRecord& m = s.meshes[mesh];
  // An instance whose bounding sphere lies wholly outside one plane of the
  // view is not drawn at all.
  const glm::vec3 centre(model * glm::vec4(m.centre, 1));
  const float scale = std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                          glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                          glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
  for (const glm::vec4& plane : s.frustum) {
    if (glm::dot(glm::vec3(plane), centre) + plane.w < -m.radius * scale) {
      ++stats_.culledMeshes;
      return;
    }
  }
  MeshInstance inst;
  for (int i = 0; i < 4; ++i) inst.model[i] = model[i];
  inst.tint = tint;
  // Casters of the sun's shadow, for fitting its map: opaque models, not the
  // ground they stand on (which only receives).
  if (s.shadowWanted && tint.a >= 1.0f && m.radius * scale < kMaxCasterRadius) {
    s.casters.emplace_back(centre, m.radius * scale);
  }
  if (glm::determinant(glm::mat3(model)) < 0) {
    (tint.a < 1.0f ? m.mirroredTranslucent : m.mirrored).push_back(inst);
  } else {
    (tint.a < 1.0f ? m.translucent : m.opaque).push_back(inst);
  }
  // A transform that is not a number sorts last rather than breaking the
  // order's comparison.
  float reach = glm::distance(centre, s.eye) + m.radius * scale;
  if (!(reach >= 0)) reach = std::numeric_limits<float>::infinity();
  if (!m.queued) {
    m.queued = true;
    m.reach = reach;
    s.queuedMeshes.push_back(mesh);
  } else {
    m.reach = std::min(m.reach, reach);
  }
}

void GlRenderer::SetSky(const glm::vec3& zenith, const glm::vec3& horizon, float hazeStart, float hazeEnd) {
  State& s = *s_;
  s.skyOn = true;
  s.zenith = zenith;
  s.horizon = horizon;
  s.hazeStart = hazeStart;
  s.hazeEnd = std::max(hazeEnd, hazeStart + 1e-3f);
}

void GlRenderer::FlushOpaque() {
  State& s = *s_;
  // Meshes: every instance of the pass in one upload, one draw per mesh and
  // opacity class.
  s.instanceData.clear();
  s.opaqueRuns.clear();
  s.translucentRuns.clear();
  for (MeshId id : s.queuedMeshes) {
    MeshRecord& m = s.meshes[id];
    m.queued = false;
    if (!m.live) continue;
    const auto add = [&](std::vector<MeshRun>& runs, std::vector<MeshInstance>& list, bool mirrored) {
      if (list.empty()) return;
      runs.push_back({id, static_cast<GLintptr>(s.instanceData.size() * sizeof(MeshInstance)),
                      static_cast<GLsizei>(list.size()), mirrored, m.reach});
      s.instanceData.insert(s.instanceData.end(), list.begin(), list.end());
      list.clear();
    };
    add(s.opaqueRuns, m.opaque, false);
    add(s.opaqueRuns, m.mirrored, true);
    add(s.translucentRuns, m.translucent, false);
    add(s.translucentRuns, m.mirroredTranslucent, true);
  }
  s.queuedMeshes.clear();
  // Near to far; ties (and equal distances) in mesh order, so that the
  // picture does not depend on the order the meshes were first drawn in.
  std::sort(s.opaqueRuns.begin(), s.opaqueRuns.end(), [](const MeshRun& a, const MeshRun& b) {
    if (a.reach != b.reach) return a.reach < b.reach;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.mirrored < b.mirrored;
  });
  if (!s.instanceData.empty()) {
    Stream(s.instanceVbo, s.instanceCap, s.instanceData.data(),
           static_cast<GLsizeiptr>(s.instanceData.size() * sizeof(MeshInstance)));
  }
  RenderSunShadows();
  DrawMeshRuns(false);
  if (s.skyOn && !s.skyDrawn) {
    // At the far plane, after the opaque meshes: the depth test leaves only
    // the pixels they did not cover to shade (a software rasteriser shades
    // whatever it is given, and the field covers most of the view).
    s.skyDrawn = true;
    glDepthMask(GL_FALSE);
    glUseProgram(s.sky.id);
    const glm::mat4 inverse = glm::inverse(s.viewProj);
    glUniformMatrix4fv(s.skyInvViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(s.skyEye, 1, glm::value_ptr(s.eye));
    glUniform3fv(s.skyZenith, 1, glm::value_ptr(s.zenith));
    glUniform3fv(s.skyHorizon, 1, glm::value_ptr(s.horizon));
    glBindVertexArray(s.skyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.drawCalls;
    stats_.triangles += 2;
    glDepthMask(GL_TRUE);
  }
}

void GlRenderer::DrawMeshRuns(bool translucent) {
  State& s = *s_;
  const std::vector<MeshRun>& runs = translucent ? s.translucentRuns : s.opaqueRuns;
  if (runs.empty()) return;
  const MeshProgram& mp = s.meshVariants[static_cast<int>(s.shadowReady ? MeshVariant::HazeShadows
                                                         : s.skyOn       ? MeshVariant::Haze
                                                                         : MeshVariant::Plain)];
  glUseProgram(mp.program.id);
  glUniformMatrix4fv(mp.program.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
  glUniform3fv(mp.eye, 1, glm::value_ptr(s.eye));
  glUniform3fv(mp.haze, 1, glm::value_ptr(s.horizon));
  // Shadows without a sky (a pass that set none) come without haze.
  if (s.skyOn) {
    glUniform2f(mp.hazeRange, s.hazeStart, s.hazeEnd);
  } else {
    glUniform2f(mp.hazeRange, 1e30f, 2e30f);
  }
  if (s.shadowReady) {
    glUniformMatrix4fv(mp.lightViewProj, 1, GL_FALSE, glm::value_ptr(s.lightViewProj));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowTex);
    glActiveTexture(GL_TEXTURE0);
  }
  glUniform3fv(mp.lightDir, 1, glm::value_ptr(s.light.direction));
  glUniform3fv(mp.lightColor, 1, glm::value_ptr(s.light.color));
  glUniform3fv(mp.ambient, 1, glm::value_ptr(s.light.ambient));
  glm::vec4 posRange[kMaxPointLights];
  glm::vec3 colors[kMaxPointLights];
  for (int i = 0; i < s.pointCount; ++i) {
    posRange[i] = glm::vec4(s.points[i].position, s.points[i].range);
    colors[i] = s.points[i].color;
  }
  glUniform1i(mp.pointCount, s.pointCount);
  if (s.pointCount > 0) {
    glUniform4fv(mp.pointPosRange, s.pointCount, glm::value_ptr(posRange[0]));
    glUniform3fv(mp.pointColor, s.pointCount, glm::value_ptr(colors[0]));
  }
  if (cullBackFaces_) glEnable(GL_CULL_FACE);
  for (const MeshRun& run : runs) {
    const MeshRecord& m = s.meshes[run.mesh];
    // Offscreen passes are drawn upside down, which turns the winding too.
    glFrontFace(run.mirrored != (s.target != kNone) ? GL_CW : GL_CCW);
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
    stats_.meshInstances += run.count;
    stats_.triangles += static_cast<std::int64_t>(m.indexCount / 3) * run.count;
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

void GlRenderer::FlushTranslucent() {
  State& s = *s_;
  if (!s.translucentRuns.empty()) {
    SetBlend(Blend::Alpha);
    DrawMeshRuns(true);
  }
}

}  // namespace platform
