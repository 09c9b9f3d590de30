// What lies on the ground: decals (craters) and the blob shadows of low.
#include "platform/gl/gl_renderer_internal.h"

#include <glm/gtc/type_ptr.hpp>

namespace platform {
namespace glr {

const char* const kShadowVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreRadius;
layout(location = 2) in float iOpacity;
uniform mat4 uViewProj;
out vec2 vCorner;
out float vOpacity;
void main() {
  vec3 p = iCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * (2.0 * iCentreRadius.w);
  gl_Position = uViewProj * vec4(p, 1.0);
  vCorner = aCorner * 2.0;
  vOpacity = iOpacity;
}
)";

const char* const kShadowFs = R"(
in vec2 vCorner;
in float vOpacity;
layout(location = 0) out vec4 oColor;
void main() {
  float r = length(vCorner);
  oColor = vec4(0.0, 0.0, 0.0, vOpacity * (1.0 - smoothstep(0.35, 1.0, r)));
}
)";

const char* const kSpriteVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iModel0;
layout(location = 2) in vec4 iModel1;
layout(location = 3) in vec4 iModel2;
layout(location = 4) in vec4 iModel3;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec4 iUv;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uViewProj * (model * vec4(aCorner, 0.0, 1.0));
  vUv = mix(iUv.xy, iUv.zw, vec2(aCorner.x + 0.5, 0.5 - aCorner.y));
  vColor = iColor;
}
)";

}  // namespace glr

void GlRenderer::DrawBlobShadow(const glm::vec3& centre, float radius, float opacity) {
  if (!(radius > 0) || !(opacity > 0)) return;
  s_->shadows.push_back({glm::vec4(centre, radius), std::min(opacity, 1.0f)});
}

void GlRenderer::DrawSprite(TextureId texture, const glm::mat4& model, const glm::vec4& color,
                            const glm::vec4& uvRect) {
  if (!(color.a > 0)) return;
  SpriteCommand c;
  c.texture = texture;
  for (int i = 0; i < 4; ++i) c.instance.model[i] = model[i];
  c.instance.color = color;
  c.instance.uv = uvRect;
  s_->sprites.push_back(c);
}

void GlRenderer::FlushGround() {
  State& s = *s_;
  // Decals lie on the ground, shadows over them; the offset pulls both in
  // front of the surface they lie on, so that they never z-fight with it.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  if (!s.sprites.empty()) {
    s.spriteData.clear();
    s.spriteRuns.clear();
    for (const SpriteCommand& c : s.sprites) {
      AppendRun(s.spriteRuns, c.texture, Blend::Alpha, s.spriteData.size(), 1);
      s.spriteData.push_back(c.instance);
    }
    Stream(s.spriteVbo, s.spriteCap, s.spriteData.data(),
           static_cast<GLsizeiptr>(s.spriteData.size() * sizeof(SpriteInstance)));
    glUseProgram(s.sprite.id);
    glUniformMatrix4fv(s.sprite.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
    SetBlend(Blend::Alpha);
    glBindVertexArray(s.spriteVao);
    for (const Run& run : s.spriteRuns) {
      glBindTexture(GL_TEXTURE_2D, s.TextureName(run.texture));
      glBindBuffer(GL_ARRAY_BUFFER, s.spriteVbo);
      for (GLuint i = 0; i < 4; ++i) {
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                              reinterpret_cast<const void*>(run.first * sizeof(SpriteInstance) +
                                                            offsetof(SpriteInstance, model) + i * sizeof(glm::vec4)));
      }
      glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                            reinterpret_cast<const void*>(run.first * sizeof(SpriteInstance) +
                                                          offsetof(SpriteInstance, color)));
      glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                            reinterpret_cast<const void*>(run.first * sizeof(SpriteInstance) +
                                                          offsetof(SpriteInstance, uv)));
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, run.count);
      ++stats_.drawCalls;
      stats_.triangles += 2 * run.count;
    }
    s.sprites.clear();
  }
  if (!s.shadows.empty()) {
    Stream(s.shadowVbo, s.shadowCap, s.shadows.data(),
           static_cast<GLsizeiptr>(s.shadows.size() * sizeof(ShadowInstance)));
    glUseProgram(s.shadow.id);
    glUniformMatrix4fv(s.shadow.viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
    SetBlend(Blend::Alpha);
    glBindVertexArray(s.shadowVao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.shadows.size()));
    ++stats_.drawCalls;
    stats_.triangles += 2 * static_cast<std::int64_t>(s.shadows.size());
    s.shadows.clear();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace platform
