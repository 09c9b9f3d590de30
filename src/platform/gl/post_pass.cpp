// After the scene: smooth edges for the presets above low. The window's
// passes draw into a buffer of their own, which is then put into the window
// before the UI, in one of two ways:
//   - multisampled (4 samples a pixel) and resolved by a blit, where the
//     context offers it and draws on a GPU. On OpenGL ES and WebGL 2 a
//     resolve must land in a buffer of exactly the same format and size that
//     is not multisampled itself, which the window's own framebuffer need
//     not be (WebGL's has no alpha, and is multisampled when the page asks
//     for antialiasing): there the blit resolves into a texture of ours,
//     which is then copied into the window by the stretch program;
//   - single-sampled into a texture and copied through an edge-smoothing
//     pass (luminance edges found from the four neighbours and blended along
//     the edge), where it does not, and on software rasterisers, which shade
//     every sample: there the pass costs a fraction of what 4x does.
#include "platform/gl/gl_renderer_internal.h"

#include <glm/gtc/type_ptr.hpp>

namespace platform {
namespace glr {

const char* const kPostVs = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vUv;
void main() {
  vUv = aCorner + vec2(0.5);
  gl_Position = vec4(aCorner * 2.0, 0.0, 1.0);
}
)";

const char* const kPostFs = R"(
uniform sampler2D uTexture;
uniform vec2 uTexel;
in vec2 vUv;
layout(location = 0) out vec4 oColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 m = texture(uTexture, vUv).rgb;
  float lm = Luma(m);
  float ln = Luma(texture(uTexture, vUv + vec2(0.0, uTexel.y)).rgb);
  float ls = Luma(texture(uTexture, vUv - vec2(0.0, uTexel.y)).rgb);
  float le = Luma(texture(uTexture, vUv + vec2(uTexel.x, 0.0)).rgb);
  float lw = Luma(texture(uTexture, vUv - vec2(uTexel.x, 0.0)).rgb);
  float lo = min(lm, min(min(ln, ls), min(le, lw)));
  float hi = max(lm, max(max(ln, ls), max(le, lw)));
  if (hi - lo < max(0.04, hi * 0.15)) {
    oColor = vec4(m, 1.0);
    return;
  }
  // Along the edge: across the luminance gradient.
  vec2 dir = vec2(ls - ln, le - lw);
  dir /= max(abs(dir.x), abs(dir.y)) + 1e-4;
  dir *= uTexel;
  vec3 near = 0.5 * (texture(uTexture, vUv - dir * 0.5).rgb + texture(uTexture, vUv + dir * 0.5).rgb);
  vec3 far = 0.5 * near + 0.25 * (texture(uTexture, vUv - dir * 1.5).rgb + texture(uTexture, vUv + dir * 1.5).rgb);
  float lf = Luma(far);
  oColor = vec4(lf < lo || lf > hi ? near : far, 1.0);
}
)";

// Low's scene, stretched over the window with the texture's linear filter.
// A draw rather than a blit: WebGL 2 refuses a blit into a multisampled
// window, which an antialiased canvas is.
const char* const kStretchFs = R"(
uniform sampler2D uTexture;
in vec2 vUv;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(texture(uTexture, vUv).rgb, 1.0); }
)";

}  // namespace glr

Quality GlRenderer::SetQuality(Quality wanted, std::string& note) {
  State& s = *s_;
  quality_ = FitQuality(wanted, ContextFeatures{s.maxSamples, s.depthTextures}, note);
  // Where multisampling is missing (or costs every sample's shading) the
  // edge pass smooths instead: the preset holds, its edges come another way.
  s.postSmoothing = quality_ != Quality::Low &&
                    (s.maxSamples < QualitySamples(quality_) || IsSoftwareRenderer(contextRenderer_));
  return quality_;
}

bool GlRenderer::SmoothsByPostPass() const { return s_->postSmoothing; }

void GlRenderer::BeginFrame(int width, int height) {
  State& s = *s_;
  // Low draws the scene into a single-sampled buffer below the window's size
  // and stretches it into the window: on a software rasteriser and a small
  // phone the frame's cost is mostly shading pixels.
  const bool scaled = quality_ == Quality::Low && kLowSceneScale < 1.0f;
  const int samples = scaled ? 1 : quality_ == Quality::Low ? 0 : s.postSmoothing ? 1 : QualitySamples(quality_);
  s.sceneBound = false;
  s.sceneScaled = false;
  s.sceneDepthReadable = false;
  if (samples == 0) return;
  // The particles read the depth of a full-size single-sampled scene.
  const bool depthTexture = samples == 1 && !scaled && s.depthTextures;
  width = std::max(width, 1);
  height = std::max(height, 1);
  s.frameWidth = width;
  s.frameHeight = height;
  if (scaled) {
    width = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * kLowSceneScale)));
    height = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * kLowSceneScale)));
  }
  if (s.sceneFbo == 0 || s.sceneWidth != width || s.sceneHeight != height || s.sceneSamples != samples ||
      s.sceneDepthTextureWanted != depthTexture) {
    if (s.sceneFbo == 0) {
      glGenFramebuffers(1, &s.sceneFbo);
      glGenRenderbuffers(1, &s.sceneColor);
      glGenRenderbuffers(1, &s.sceneDepth);
      glGenTextures(1, &s.sceneTexture);
    }
    GLenum resolveStatus = GL_FRAMEBUFFER_COMPLETE;
    if (samples == 1 || s.resolveViaTexture) {
      glBindTexture(GL_TEXTURE_2D, s.sceneTexture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (samples > 1 && s.resolveViaTexture) {
      if (s.resolveFbo == 0) glGenFramebuffers(1, &s.resolveFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, s.resolveFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.sceneTexture, 0);
      resolveStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    if (samples == 1) {
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.sceneTexture, 0);
      if (!depthTexture) {
        glBindRenderbuffer(GL_RENDERBUFFER, s.sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
      }
    } else {
      glBindRenderbuffer(GL_RENDERBUFFER, s.sceneColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.sceneColor);
      glBindRenderbuffer(GL_RENDERBUFFER, s.sceneDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    }
    GLenum particleStatus = GL_FRAMEBUFFER_COMPLETE;
    if (depthTexture) {
      if (s.sceneDepthTexture == 0) glGenTextures(1, &s.sceneDepthTexture);
      glBindTexture(GL_TEXTURE_2D, s.sceneDepthTexture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                   nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.sceneDepthTexture, 0);
      // The particles' buffer: the same colour, no depth to test or to read
      // from while it is sampled.
      if (s.particleFbo == 0) glGenFramebuffers(1, &s.particleFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, s.particleFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.sceneTexture, 0);
      particleStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
      glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    } else {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.sceneDepth);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    bool depthTextured = depthTexture && particleStatus == GL_FRAMEBUFFER_COMPLETE;
    if (depthTexture && status != GL_FRAMEBUFFER_COMPLETE) {
      // A depth texture the buffer will not take: depth as before, the
      // particles fading toward the ground only.
      glBindRenderbuffer(GL_RENDERBUFFER, s.sceneDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.sceneDepth);
      status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
      depthTextured = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.sceneWidth = width;
    s.sceneHeight = height;
    s.sceneSamples = samples;
    s.sceneDepthTextureWanted = depthTexture;
    s.sceneHasDepthTexture = depthTextured;
    if (status != GL_FRAMEBUFFER_COMPLETE || resolveStatus != GL_FRAMEBUFFER_COMPLETE) {
      // Drawn straight into the window instead: the edges stay hard, the
      // picture is there.
      s.sceneSamples = -1;
      return;
    }
  }
  if (s.sceneSamples != samples) return;
  s.sceneBound = true;
  s.sceneScaled = scaled;
  s.sceneDepthReadable = s.sceneHasDepthTexture;
}

void GlRenderer::ResolveScene() {
  State& s = *s_;
  if (!s.sceneBound) return;
  s.sceneBound = false;
  glDisable(GL_SCISSOR_TEST);
  if (s.sceneScaled) {
    CopySceneTexture(s.stretch.id, s.frameWidth, s.frameHeight, -1);
    // What follows (the UI, a screenshot) is of the window's size.
    s.width = s.frameWidth;
    s.height = s.frameHeight;
    s.sceneScaled = false;
    return;
  }
  if (s.sceneSamples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveViaTexture ? s.resolveFbo : 0);
    glBlitFramebuffer(0, 0, s.sceneWidth, s.sceneHeight, 0, 0, s.sceneWidth, s.sceneHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!s.resolveViaTexture) return;
  }
  // A resolved multisampled scene is copied as it is; a single-sampled one
  // goes through the edge pass.
  if (s.sceneSamples > 1) {
    CopySceneTexture(s.stretch.id, s.sceneWidth, s.sceneHeight, -1);
  } else {
    CopySceneTexture(s.post.id, s.sceneWidth, s.sceneHeight, s.postTexel);
  }
}

void GlRenderer::CopySceneTexture(unsigned program, int width, int height, int texelUniform) {
  State& s = *s_;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(program);
  if (texelUniform >= 0) glUniform2f(texelUniform, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.sceneTexture);
  glBindVertexArray(s.skyVao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++stats_.drawCalls;
  stats_.triangles += 2;
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace platform
