// The UI: images, nine-slices and text in submission order over the scene.
#include "platform/gl/gl_renderer_internal.h"

#include <glm/gtc/type_ptr.hpp>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {
namespace glr {


const char* const kBasicVs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPosition, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

const char* const kTexturedFs = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
  oColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace glr

void GlRenderer::PushUiQuad(const Rect& r, const glm::vec4& uv, const glm::vec4& color, TextureId texture) {
  State& s = *s_;
  if (!(r.w > 0) || !(r.h > 0)) return;
  const std::size_t first = s.uiVerts.size();
  const glm::vec3 p00(r.x, r.y, 0), p10(r.x + r.w, r.y, 0), p01(r.x, r.y + r.h, 0), p11(r.x + r.w, r.y + r.h, 0);
  s.uiVerts.push_back({p00, {uv.x, uv.y}, color});
  s.uiVerts.push_back({p01, {uv.x, uv.w}, color});
  s.uiVerts.push_back({p10, {uv.z, uv.y}, color});
  s.uiVerts.push_back({p10, {uv.z, uv.y}, color});
  s.uiVerts.push_back({p01, {uv.x, uv.w}, color});
  s.uiVerts.push_back({p11, {uv.z, uv.w}, color});
  AppendRun(s.uiRuns, texture, Blend::Alpha, first, 6, s.uiClip);
  ++stats_.uiQuads;
}

void GlRenderer::SetUiClip(const Rect* clip) { s_->uiClip = clip ? *clip : Rect{0, 0, -1, -1}; }

void GlRenderer::DrawUiImage(const Rect& rect, TextureId texture, const glm::vec4& color, const glm::vec4& uvRect) {
  if (!(color.a > 0)) return;
  PushUiQuad(rect, uvRect, color, texture);
}

void GlRenderer::DrawUiNineSlice(const Rect& rect, TextureId texture, const NineSlice& slice,
                                 const glm::vec4& color, const glm::vec4& uvRect) {
  if (!(color.a > 0)) return;
  const float tw = static_cast<float>(std::max(TextureWidth(texture), 1));
  const float th = static_cast<float>(std::max(TextureHeight(texture), 1));
  // Borders wider than the rectangle shrink together so that they meet.
  float l = slice.left * slice.scale, r = slice.right * slice.scale;
  float t = slice.top * slice.scale, b = slice.bottom * slice.scale;
  if (l + r > rect.w && l + r > 0) {
    const float k = rect.w / (l + r);
    l *= k;
    r *= k;
  }
  if (t + b > rect.h && t + b > 0) {
    const float k = rect.h / (t + b);
    t *= k;
    b *= k;
  }
  const float xs[4] = {rect.x, rect.x + l, rect.x + rect.w - r, rect.x + rect.w};
  const float ys[4] = {rect.y, rect.y + t, rect.y + rect.h - b, rect.y + rect.h};
  const float us[4] = {uvRect.x, uvRect.x + slice.left / tw, uvRect.z - slice.right / tw, uvRect.z};
  const float vs[4] = {uvRect.y, uvRect.y + slice.top / th, uvRect.w - slice.bottom / th, uvRect.w};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      PushUiQuad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j], us[i + 1], vs[j + 1]}, color,
                 texture);
    }
  }
}

void GlRenderer::DrawText(std::string_view utf8, const Rect& rect, const TextStyle& style, const glm::vec4& color) {
  if (!(color.a > 0) || utf8.empty()) return;
  glyphScratch_.clear();
  fonts_->Layout(utf8, rect, style, glyphScratch_);
  for (const PlacedGlyph& g : glyphScratch_) {
    PushUiQuad({g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0}, {g.u0, g.v0, g.u1, g.v1}, color, s_->atlas);
  }
}

void GlRenderer::UploadGlyphs() {
  int first = 0, last = 0;
  fonts_->DirtyRows(first, last);
  if (first >= last) return;
  glBindTexture(GL_TEXTURE_2D, s_->textures[s_->atlas].id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (kHasTextureSwizzle) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, FontAtlas::kSize, last - first, GL_RED, GL_UNSIGNED_BYTE,
                    fonts_->Pixels() + static_cast<std::size_t>(first) * FontAtlas::kSize);
  } else {
    const std::vector<std::uint8_t>& rows = WhiteWithAlpha(fonts_->Pixels(), first, last);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, FontAtlas::kSize, last - first, GL_LUMINANCE_ALPHA,
                    GL_UNSIGNED_BYTE, rows.data());
  }
  fonts_->ClearDirty();
}

void GlRenderer::FlushUi() {
  State& s = *s_;
  if (s.uiRuns.empty()) return;
  UploadGlyphs();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  SetBlend(Blend::Alpha);
  glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(s.width), static_cast<float>(s.height), 0.0f, -1.0f, 1.0f);
  if (s.target != kNone) {
    glm::mat4 flip(1);
    flip[1][1] = -1;
    ortho = flip * ortho;
  }
  Stream(s.basicVbo, s.basicCap, s.uiVerts.data(), static_cast<GLsizeiptr>(s.uiVerts.size() * sizeof(BasicVertex)));
  glUseProgram(s.basic.id);
  glUniformMatrix4fv(s.basic.viewProj, 1, GL_FALSE, glm::value_ptr(ortho));
  glBindVertexArray(s.basicVao);
  glActiveTexture(GL_TEXTURE0);
  for (const Run& run : s.uiRuns) {
    if (run.clip.w >= 0 && run.clip.h >= 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(std::lround(run.clip.x)), static_cast<GLint>(std::lround(ToGlY(run.clip))),
                static_cast<GLsizei>(std::lround(run.clip.w)), static_cast<GLsizei>(std::lround(run.clip.h)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, s.TextureName(run.texture));
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    ++stats_.drawCalls;
    stats_.triangles += run.count / 3;
  }
  glDisable(GL_SCISSOR_TEST);
  s.uiVerts.clear();
  s.uiRuns.clear();
  glEnable(GL_DEPTH_TEST);
}

}  // namespace platform
