// After the scene: the multisampled buffer the window's passes draw into
// when the preset smooths edges, resolved into the window before the UI.
#include "platform/gl/gl_renderer_internal.h"

#include <glm/gtc/type_ptr.hpp>

namespace platform {

Quality GlRenderer::SetQuality(Quality wanted, std::string& note) {
  quality_ = FitQuality(wanted, ContextFeatures{s_->maxSamples, s_->depthTextures}, note);
  return quality_;
}

void GlRenderer::BeginFrame(int width, int height) {
  State& s = *s_;
  const int samples = QualitySamples(quality_);
  s.sceneBound = false;
  if (samples == 0) return;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (s.sceneFbo == 0 || s.sceneWidth != width || s.sceneHeight != height || s.sceneSamples != samples) {
    if (s.sceneFbo == 0) {
      glGenFramebuffers(1, &s.sceneFbo);
      glGenRenderbuffers(1, &s.sceneColor);
      glGenRenderbuffers(1, &s.sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, s.sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.sceneDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.sceneDepth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.sceneWidth = width;
    s.sceneHeight = height;
    s.sceneSamples = samples;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      // Drawn straight into the window instead: the edges stay hard, the
      // picture is there.
      s.sceneSamples = -1;
      return;
    }
  }
  if (s.sceneSamples != samples) return;
  s.sceneBound = true;
}

void GlRenderer::ResolveScene() {
  State& s = *s_;
  if (!s.sceneBound) return;
  s.sceneBound = false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, s.sceneWidth, s.sceneHeight, 0, 0, s.sceneWidth, s.sceneHeight, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace platform
