#include "platform/gl/gl_renderer_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <unordered_map>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/gl_shader.h"


namespace platform {
namespace {

#ifdef __EMSCRIPTEN__
// WebGL's GL_RENDERER reads "WebKit WebGL" whatever draws; the GPU's (or
// SwiftShader's) own name is behind WEBGL_debug_renderer_info, where the
// browser offers it. Null without it.
EM_JS(char*, bs_unmasked_gl_renderer, (), {
  var gl = GL.currentContext && GL.currentContext.GLctx;
  var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
  var name = info && gl.getParameter(info.UNMASKED_RENDERER_WEBGL);
  if (!name) return 0;
  var size = lengthBytesUTF8(name) + 1;
  var text = _malloc(size);
  stringToUTF8(name, text, size);
  return text;
});
#endif

// The mesh builders emit three vertices per triangle. Vertices equal in
// every byte (a quad's shared corners, a flat face's fan) are stored once,
// so the vertex shader runs once for each.
void WeldVertices(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices,
                  std::vector<MeshVertex>& welded, std::vector<std::uint32_t>& remapped) {
  struct Key {
    const MeshVertex* v;
    bool operator==(const Key& o) const { return std::memcmp(v, o.v, sizeof(MeshVertex)) == 0; }
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      std::uint32_t words[sizeof(MeshVertex) / 4];
      std::memcpy(words, k.v, sizeof(words));
      // FNV-1a over the words in 64 bits, folded to the size of size_t (a
      // 32-bit size_t in the browser build would cut the constants).
      std::uint64_t h = 14695981039346656037ull;
      for (std::uint32_t w : words) h = (h ^ w) * 1099511628211ull;
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
  };
  static_assert(sizeof(MeshVertex) == 10 * sizeof(float), "MeshVertex holds floats only");
  std::unordered_map<Key, std::uint32_t, Hash> slots;
  slots.reserve(vertices.size());
  std::vector<std::uint32_t> newIndex(vertices.size());
  welded.clear();
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const auto [it, added] = slots.try_emplace(Key{&vertices[i]}, static_cast<std::uint32_t>(welded.size()));
    if (added) welded.push_back(vertices[i]);
    newIndex[i] = it->second;
  }
  remapped.resize(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) remapped[i] = newIndex[indices[i]];
}

bool MakeProgram(GlRenderer::State& s, Program& p, const char* name, const char* vs, const char* fs,
                 std::string& error) {
  p.id = BuildProgram(name, vs, fs, CurrentDialect(), error);
  if (!p.id) return false;
  p.viewProj = glGetUniformLocation(p.id, "uViewProj");
  const GLint sampler = glGetUniformLocation(p.id, "uTexture");
  if (sampler >= 0) {
    glUseProgram(p.id);
    glUniform1i(sampler, 0);
  }
  (void)s;
  return true;
}

}  // namespace


GlRenderer::GlRenderer() : s_(std::make_unique<State>()), fonts_(std::make_unique<FontAtlas>()) {}

GlRenderer::~GlRenderer() {
  State& s = *s_;
  for (MeshId id = 1; id < s.meshes.size(); ++id) DestroyMesh(id);
  for (RenderTargetId id = 1; id < s.targets.size(); ++id) DestroyRenderTarget(id);
  for (TextureId id = 1; id < s.textures.size(); ++id) DestroyTexture(id);
  const GLuint buffers[] = {s.quadVbo, s.instanceVbo, s.shadowVbo, s.spriteVbo, s.particleVbo, s.basicVbo};
  glDeleteBuffers(6, buffers);
  const GLuint vaos[] = {s.shadowVao, s.spriteVao, s.particleVao, s.basicVao};
  glDeleteVertexArrays(4, vaos);
  for (const MeshProgram& mp : s.meshVariants) glDeleteProgram(mp.program.id);
  if (s.sceneTexture) glDeleteTextures(1, &s.sceneTexture);
  for (const Program* p : {&s.shadow, &s.sprite, &s.particles[0].program, &s.particles[1].program, &s.basic, &s.sky,
                           &s.depth, &s.post, &s.stretch}) {
    glDeleteProgram(p->id);
  }
  if (s.shadowFbo) glDeleteFramebuffers(1, &s.shadowFbo);
  if (s.shadowTex) glDeleteTextures(1, &s.shadowTex);
  glDeleteVertexArrays(1, &s.skyVao);
  if (s.sceneFbo) {
    glDeleteFramebuffers(1, &s.sceneFbo);
    glDeleteRenderbuffers(1, &s.sceneColor);
    glDeleteRenderbuffers(1, &s.sceneDepth);
  }
  if (s.resolveFbo) glDeleteFramebuffers(1, &s.resolveFbo);
  if (s.particleFbo) glDeleteFramebuffers(1, &s.particleFbo);
  if (s.sceneDepthTexture) glDeleteTextures(1, &s.sceneDepthTexture);
}

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->Init(error)) return nullptr;
  return r;
}

bool GlRenderer::Init(std::string& error) {
  const int version = GlVersion();
  if (GlIsDesktop() ? version < 33 : version < 30) {
    error = "OpenGL 3.3 or OpenGL ES 3.0 is needed, the context offers " + std::to_string(version / 10) + "." +
            std::to_string(version % 10);
    return false;
  }
  State& s = *s_;
  const std::string meshSources[] = {kMeshFs, std::string("#define HAZE 1\n") + kMeshFs,
                                     std::string("#define HAZE 1\n#define SHADOWS 1\n") + kMeshFs};
  for (int v = 0; v < static_cast<int>(MeshVariant::Count); ++v) {
    MeshProgram& mp = s.meshVariants[v];
    const std::string vs = v == static_cast<int>(MeshVariant::HazeShadows) ? std::string("#define SHADOWS 1\n") + kMeshVs
                                                                             : std::string(kMeshVs);
    if (!MakeProgram(s, mp.program, "mesh", vs.c_str(), meshSources[v].c_str(), error)) return false;
    const GLuint id = mp.program.id;
    mp.lightDir = glGetUniformLocation(id, "uLightDir");
    mp.lightColor = glGetUniformLocation(id, "uLightColor");
    mp.ambient = glGetUniformLocation(id, "uAmbient");
    mp.pointCount = glGetUniformLocation(id, "uPointCount");
    mp.pointPosRange = glGetUniformLocation(id, "uPointPosRange");
    mp.pointColor = glGetUniformLocation(id, "uPointColor");
    mp.eye = glGetUniformLocation(id, "uEye");
    mp.haze = glGetUniformLocation(id, "uHaze");
    mp.hazeRange = glGetUniformLocation(id, "uHazeRange");
    mp.lightViewProj = glGetUniformLocation(id, "uLightViewProj");
    mp.shadowMap = glGetUniformLocation(id, "uShadowMap");
    if (mp.shadowMap >= 0) {
      glUseProgram(id);
      glUniform1i(mp.shadowMap, 1);
    }
  }
  if (!MakeProgram(s, s.shadow, "shadow", kShadowVs, kShadowFs, error) ||
      !MakeProgram(s, s.sprite, "sprite", kSpriteVs, kTexturedFs, error) ||
      !MakeProgram(s, s.particles[0].program, "particle", kParticleVs, kParticleFs, error) ||
      !MakeProgram(s, s.particles[1].program, "particle", kParticleVs,
                   (std::string("#define SOFT 1\n") + kParticleFs).c_str(), error) ||
      !MakeProgram(s, s.basic, "basic", kBasicVs, kTexturedFs, error) ||
      !MakeProgram(s, s.sky, "sky", kSkyVs, kSkyFs, error) ||
      !MakeProgram(s, s.depth, "depth", kDepthVs, kDepthFs, error) ||
      !MakeProgram(s, s.post, "post", kPostVs, kPostFs, error) ||
      !MakeProgram(s, s.stretch, "stretch", kPostVs, kStretchFs, error)) {
    return false;
  }
  s.postTexel = glGetUniformLocation(s.post.id, "uTexel");
  s.resolveViaTexture = !GlIsDesktop();
  InitSunShadows();
  s.skyInvViewProj = glGetUniformLocation(s.sky.id, "uInvViewProj");
  s.skyEye = glGetUniformLocation(s.sky.id, "uEye");
  s.skyZenith = glGetUniformLocation(s.sky.id, "uZenith");
  s.skyHorizon = glGetUniformLocation(s.sky.id, "uHorizon");
  glGetIntegerv(GL_MAX_SAMPLES, &s.maxSamples);
  const GLubyte* contextName = glGetString(GL_RENDERER);
  contextRenderer_ = contextName ? reinterpret_cast<const char*>(contextName) : "";
#ifdef __EMSCRIPTEN__
  if (char* unmasked = bs_unmasked_gl_renderer()) {
    contextRenderer_ = unmasked;
    std::free(unmasked);
  }
#endif
  for (ParticleProgram& pp : s.particles) {
    const GLuint id = pp.program.id;
    pp.camRight = glGetUniformLocation(id, "uCamRight");
    pp.camUp = glGetUniformLocation(id, "uCamUp");
    pp.eye = glGetUniformLocation(id, "uEye");
    pp.ground = glGetUniformLocation(id, "uGroundY");
    pp.premultiplied = glGetUniformLocation(id, "uPremultiplied");
    pp.sceneDepth = glGetUniformLocation(id, "uSceneDepth");
    pp.depthToEye = glGetUniformLocation(id, "uDepthToEye");
    pp.depthSign = glGetUniformLocation(id, "uDepthSign");
    if (pp.sceneDepth >= 0) {
      glUseProgram(id);
      glUniform1i(pp.sceneDepth, kSceneDepthUnit);
    }
  }
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &s.maxTextureSize);

  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenBuffers(1, &s.quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  GLuint buffers[5];
  glGenBuffers(5, buffers);
  s.instanceVbo = buffers[0];
  s.shadowVbo = buffers[1];
  s.spriteVbo = buffers[2];
  s.particleVbo = buffers[3];
  s.basicVbo = buffers[4];
  GLuint vaos[4];
  glGenVertexArrays(4, vaos);
  s.shadowVao = vaos[0];
  s.spriteVao = vaos[1];
  s.particleVao = vaos[2];
  s.basicVao = vaos[3];
  glGenVertexArrays(1, &s.skyVao);

  const auto corner = [&] {
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  };
  glBindVertexArray(s.skyVao);
  corner();
  glBindVertexArray(s.shadowVao);
  corner();
  glBindBuffer(GL_ARRAY_BUFFER, s.shadowVbo);
  InstanceAttrib(1, 4, sizeof(ShadowInstance), offsetof(ShadowInstance, centreRadius));
  InstanceAttrib(2, 1, sizeof(ShadowInstance), offsetof(ShadowInstance, opacity));

  glBindVertexArray(s.spriteVao);
  corner();
  glBindBuffer(GL_ARRAY_BUFFER, s.spriteVbo);
  for (GLuint i = 0; i < 4; ++i) {
    InstanceAttrib(1 + i, 4, sizeof(SpriteInstance), offsetof(SpriteInstance, model) + i * sizeof(glm::vec4));
  }
  InstanceAttrib(5, 4, sizeof(SpriteInstance), offsetof(SpriteInstance, color));
  InstanceAttrib(6, 4, sizeof(SpriteInstance), offsetof(SpriteInstance, uv));

  glBindVertexArray(s.particleVao);
  corner();
  glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
  InstanceAttrib(1, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, positionSize));
  InstanceAttrib(2, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, color));
  InstanceAttrib(3, 1, sizeof(ParticleInstance), offsetof(ParticleInstance, rotation));
  InstanceAttrib(4, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, uv));
  InstanceAttrib(5, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, axis));

  glBindVertexArray(s.basicVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.basicVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BasicVertex),
                        reinterpret_cast<const void*>(offsetof(BasicVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BasicVertex),
                        reinterpret_cast<const void*>(offsetof(BasicVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BasicVertex),
                        reinterpret_cast<const void*>(offsetof(BasicVertex, color)));
  glBindVertexArray(0);

  Image white;
  white.width = white.height = 1;
  white.rgba = {255, 255, 255, 255};
  s.white = CreateTexture(white, error);

  // A round soft-edged dot, the default look of particles.
  Image dot;
  dot.width = dot.height = 64;
  dot.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
      const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      const float a = (1.0f - r * r) * (1.0f - r * r);
      std::uint8_t* p = &dot.rgba[static_cast<std::size_t>(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  }
  softCircle_ = CreateTexture(dot, error);

  // The glyph atlas is one channel; the swizzle makes it read as white with
  // the coverage as alpha, so that text goes through the same shader as images.
  // WebGL 2 has no swizzle: there it is luminance (always white) and alpha.
  GLuint atlas = 0;
  glGenTextures(1, &atlas);
  glBindTexture(GL_TEXTURE_2D, atlas);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (kHasTextureSwizzle) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 fonts_->Pixels());
  } else {
    const std::vector<std::uint8_t>& rows = WhiteWithAlpha(fonts_->Pixels(), 0, FontAtlas::kSize);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, FontAtlas::kSize, FontAtlas::kSize, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, rows.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (kHasTextureSwizzle) {
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
  }
  s.textures.push_back({atlas, FontAtlas::kSize, FontAtlas::kSize, true});
  s.atlas = static_cast<TextureId>(s.textures.size() - 1);
  fonts_->ClearDirty();

  if (!s.white || !softCircle_) return false;
  const GLenum glError = glGetError();
  if (glError != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(glError) + " while setting up the renderer";
    return false;
  }
  return true;
}

MeshId GlRenderer::CreateMesh(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices,
                              std::string& error) {
  if (vertices.empty() || indices.empty() || indices.size() % 3 != 0) {
    error = "a mesh needs vertices and a whole number of triangles";
    return kNone;
  }
  for (std::uint32_t index : indices) {
    if (index >= vertices.size()) {
      error = "mesh index " + std::to_string(index) + " is past its " + std::to_string(vertices.size()) +
              " vertices";
      return kNone;
    }
  }
  State& s = *s_;
  MeshId id = kNone;
  for (MeshId i = 1; i < s.meshes.size(); ++i) {
    if (!s.meshes[i].live) {
      id = i;
      break;
    }
  }
  if (id == kNone) {
    s.meshes.emplace_back();
    id = static_cast<MeshId>(s.meshes.size() - 1);
  }
  MeshRecord& m = s.meshes[id];
  m.live = true;
  m.queued = false;
  m.indexCount = static_cast<GLsizei>(indices.size());
  std::vector<MeshVertex> welded;
  std::vector<std::uint32_t> weldedIndices;
  WeldVertices(vertices, indices, welded, weldedIndices);
  vertices = welded;
  indices = weldedIndices;
  glm::vec3 lo = vertices[0].position, hi = lo;
  for (const MeshVertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  m.centre = (lo + hi) * 0.5f;
  m.radius = 0;
  for (const MeshVertex& v : vertices) m.radius = std::max(m.radius, glm::length(v.position - m.centre));
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
               GL_STATIC_DRAW);
  // The instance attributes read the instance buffer; each pass points them
  // at its run. They are pointed there from the start, since WebGL refuses a
  // draw while an enabled attribute has no buffer, even one the program
  // does not read (the shadow pass's depth program reads no tint).
  glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
  for (GLuint i = 3; i <= 7; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
    glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<const void*>(i < 7 ? offsetof(MeshInstance, model) + (i - 3) * sizeof(glm::vec4)
                                                              : offsetof(MeshInstance, tint)));
  }
  glBindVertexArray(0);
  MakeCasterMesh(m, s.instanceVbo, vertices, indices);
  return id;
}

void GlRenderer::DestroyMesh(MeshId mesh) {
  State& s = *s_;
  if (mesh == kNone || mesh >= s.meshes.size() || !s.meshes[mesh].live) return;
  MeshRecord& m = s.meshes[mesh];
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  DestroyCasterMesh(m);
  m.opaque.clear();
  m.translucent.clear();
  m.mirrored.clear();
  m.mirroredTranslucent.clear();
  m.live = false;
  // A mesh destroyed between a draw and EndPass stays queued; the flush skips it.
}

TextureId GlRenderer::CreateTexture(const Image& image, std::string& error) {
  return CreateTexture(image.width, image.height, image.rgba, error);
}

TextureId GlRenderer::CreateTexture(int width, int height, std::span<const std::uint8_t> rgba, std::string& error) {
  State& s = *s_;
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    error = "texture image is empty or its pixels do not match its size";
    return kNone;
  }
  if (width > s.maxTextureSize || height > s.maxTextureSize) {
    error = "texture of " + std::to_string(width) + "x" + std::to_string(height) + " exceeds the limit of " +
            std::to_string(s.maxTextureSize);
    return kNone;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  for (TextureId i = 1; i < s.textures.size(); ++i) {
    if (!s.textures[i].live) {
      s.textures[i] = {name, width, height, true};
      return i;
    }
  }
  s.textures.push_back({name, width, height, true});
  return static_cast<TextureId>(s.textures.size() - 1);
}

void GlRenderer::DestroyTexture(TextureId texture) {
  State& s = *s_;
  if (texture == kNone || texture >= s.textures.size() || !s.textures[texture].live) return;
  glDeleteTextures(1, &s.textures[texture].id);
  s.textures[texture] = TextureRecord{};
}

int GlRenderer::TextureWidth(TextureId texture) const {
  return texture < s_->textures.size() && s_->textures[texture].live ? s_->textures[texture].width : 0;
}

int GlRenderer::TextureHeight(TextureId texture) const {
  return texture < s_->textures.size() && s_->textures[texture].live ? s_->textures[texture].height : 0;
}

RenderTargetId GlRenderer::CreateRenderTarget(int width, int height, std::string& error) {
  State& s = *s_;
  if (width <= 0 || height <= 0 || width > s.maxTextureSize || height > s.maxTextureSize) {
    error = "render target size " + std::to_string(width) + "x" + std::to_string(height) + " is not possible";
    return kNone;
  }
  TargetRecord t;
  t.width = width;
  t.height = height;
  GLuint color = 0;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) {
    // A new target reads as transparent until something draws into it.
    glClearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // A target may be made while a pass is being recorded; its flush draws
  // into the framebuffer bound now.
  glBindFramebuffer(GL_FRAMEBUFFER, s.target == kNone ? 0 : s.targets[s.target].fbo);
  s.textures.push_back({color, width, height, true});
  t.color = static_cast<TextureId>(s.textures.size() - 1);
  t.live = true;
  s.targets.push_back(t);
  const RenderTargetId id = static_cast<RenderTargetId>(s.targets.size() - 1);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    DestroyRenderTarget(id);
    error = "render target is incomplete (status " + std::to_string(status) + ")";
    return kNone;
  }
  return id;
}

void GlRenderer::DestroyRenderTarget(RenderTargetId target) {
  State& s = *s_;
  if (target == kNone || target >= s.targets.size() || !s.targets[target].live) return;
  TargetRecord& t = s.targets[target];
  glDeleteFramebuffers(1, &t.fbo);
  glDeleteRenderbuffers(1, &t.depth);
  DestroyTexture(t.color);
  t = TargetRecord{};
}

TextureId GlRenderer::RenderTargetTexture(RenderTargetId target) const {
  const State& s = *s_;
  return target < s.targets.size() && s.targets[target].live ? s.targets[target].color : kNone;
}

void GlRenderer::BeginPass(RenderTargetId target, int width, int height, const glm::vec4* clearColor,
                           bool clearDepth, const Rect* viewport) {
  State& s = *s_;
  if (target >= s.targets.size() || (target != kNone && !s.targets[target].live)) target = kNone;
  s.target = target;
  Rect scaledViewport;
  if (target != kNone) {
    width = s.targets[target].width;
    height = s.targets[target].height;
  } else if (s.sceneBound && s.sceneScaled) {
    // The window's pass draws into low's smaller scene buffer: the same
    // picture, fewer pixels.
    const float fx = static_cast<float>(s.sceneWidth) / static_cast<float>(std::max(width, 1));
    const float fy = static_cast<float>(s.sceneHeight) / static_cast<float>(std::max(height, 1));
    width = s.sceneWidth;
    height = s.sceneHeight;
    if (viewport) {
      scaledViewport = Rect{viewport->x * fx, viewport->y * fy, viewport->w * fx, viewport->h * fy};
      viewport = &scaledViewport;
    }
  }
  s.width = std::max(width, 1);
  s.height = std::max(height, 1);
  s.passFbo = target != kNone ? s.targets[target].fbo : s.sceneBound ? s.sceneFbo : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, s.passFbo);
  s.shadowWanted = target == kNone && quality_ == Quality::High && s.depthTextures;
  s.shadowReady = false;
  s.casters.clear();
  s.skyOn = false;
  s.skyDrawn = false;
  s.uiClip = Rect{0, 0, -1, -1};
  if (viewport && viewport->w > 0 && viewport->h > 0) {
    const GLint x = static_cast<GLint>(std::lround(viewport->x));
    const GLint w = static_cast<GLint>(std::lround(viewport->w));
    const GLint h = static_cast<GLint>(std::lround(viewport->h));
    const GLint y = static_cast<GLint>(std::lround(ToGlY(*viewport)));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    s.viewportHeight = static_cast<float>(std::max(h, 1));
    glEnable(GL_SCISSOR_TEST);
    s.passViewport[0] = x;
    s.passViewport[1] = y;
    s.passViewport[2] = w;
    s.passViewport[3] = h;
    s.passScissor = true;
  } else {
    glViewport(0, 0, s.width, s.height);
    glDisable(GL_SCISSOR_TEST);
    s.viewportHeight = static_cast<float>(s.height);
    s.passViewport[0] = s.passViewport[1] = 0;
    s.passViewport[2] = s.width;
    s.passViewport[3] = s.height;
    s.passScissor = false;
  }
  GLbitfield mask = 0;
  if (clearColor) {
    glClearColor(clearColor->r, clearColor->g, clearColor->b, clearColor->a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (clearDepth) {
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (mask) glClear(mask);
  glDisable(GL_SCISSOR_TEST);
  if (fonts_->IsFull()) fonts_->Reset();
  SetCamera(glm::mat4(1), glm::mat4(1));
  s.pointCount = 0;
}

float GlRenderer::ToGlY(const Rect& r) const {
  // Offscreen targets are stored top down (see SetCamera), the window bottom up.
  return s_->target != kNone ? r.y : static_cast<float>(s_->height) - (r.y + r.h);
}

void GlRenderer::SetCamera(const glm::mat4& view, const glm::mat4& projection) {
  State& s = *s_;
  // Offscreen targets are drawn upside down so that their texture reads top
  // down like every loaded image, and shows the right way up in the UI.
  glm::mat4 flip(1);
  if (s.target != kNone) flip[1][1] = -1;
  s.viewProj = flip * projection * view;
  // Gribb and Hartmann: each clip plane is a sum or difference of rows of
  // the view-projection matrix. (The y flip of offscreen passes only swaps
  // the top and bottom planes.)
  const glm::mat4 t = glm::transpose(s.viewProj);
  const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(glm::vec3(planes[i]));
    s.frustum[i] = len > 0 ? planes[i] / len : glm::vec4(0, 0, 0, 1);
  }
  const float yScale = std::abs(projection[1][1]);
  s.pixelPerClipW = yScale > 0 ? 2.0f / (yScale * s.viewportHeight) : 0.0f;
  s.depthRows = glm::vec4(projection[2][2], projection[3][2], projection[2][3], projection[3][3]);
  s.depthSign = WindowDepthToEye(s.depthRows, 1.0f) >= WindowDepthToEye(s.depthRows, 0.0f) ? 1.0f : -1.0f;
  s.camRightVec = glm::vec3(view[0][0], view[1][0], view[2][0]);
  s.camUpVec = glm::vec3(view[0][1], view[1][1], view[2][1]);
  s.eye = glm::vec3(glm::inverse(view)[3]);
}

void GlRenderer::SetLight(const DirectionalLight& light) {
  s_->light = light;
  const float len = glm::length(light.direction);
  s_->light.direction = len > 0 ? light.direction / len : glm::vec3(0, -1, 0);
}

void GlRenderer::SetPointLights(std::span<const PointLight> lights) {
  State& s = *s_;
  s.pointCount = 0;
  // Kept sorted by distance to the eye; a farther light than the last kept
  // one is dropped once the list is full.
  float distance[kMaxPointLights] = {};
  for (const PointLight& l : lights) {
    if (!(l.range > 0) || !(glm::dot(l.color, l.color) > 0)) continue;
    bool inView = true;
    for (const glm::vec4& plane : s.frustum) {
      if (glm::dot(glm::vec3(plane), l.position) + plane.w < -l.range) inView = false;
    }
    if (!inView) continue;
    const float d = glm::distance(l.position, s.eye);
    int at = s.pointCount;
    while (at > 0 && distance[at - 1] > d) --at;
    if (at >= kMaxPointLights) continue;
    const int last = std::min(s.pointCount, kMaxPointLights - 1);
    for (int i = last; i > at; --i) {
      s.points[i] = s.points[i - 1];
      distance[i] = distance[i - 1];
    }
    s.points[at] = l;
    distance[at] = d;
    s.pointCount = std::min(s.pointCount + 1, kMaxPointLights);
  }
}

void GlRenderer::EndPass() {
  FlushScene();
  FlushUi();
  glBindVertexArray(0);
}

void GlRenderer::FlushScene() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);

  FlushOpaque();

  // Everything from here on is blended and leaves the depth buffer alone.
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);

  FlushGround();
  FlushTranslucent();
  FlushParticles();
  glDepthMask(GL_TRUE);
}

bool GlRenderer::ReadPixels(Image& out) const {
  const State& s = *s_;
  out.width = s.width;
  out.height = s.height;
  out.rgba.resize(static_cast<std::size_t>(s.width) * s.height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, s.target == kNone ? 0 : s.targets[s.target].fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL rows run bottom up; offscreen targets are already stored top down.
  if (s.target == kNone) {
    const std::size_t stride = static_cast<std::size_t>(s.width) * 4;
    for (int y = 0; y < s.height / 2; ++y) {
      std::swap_ranges(out.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride),
                       out.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                       out.rgba.begin() + static_cast<std::ptrdiff_t>((s.height - 1 - y) * stride));
    }
  }
  // The window's alpha channel is whatever blending left in it; a picture of
  // the frame is opaque. An offscreen target keeps its alpha (portraits).
  if (s.target == kNone) {
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  }
  return true;
}

void GlRenderer::Finish() const { glFinish(); }

bool GlRenderer::SaveScreenshot(const std::string& path, std::string& error) const {
  Image image;
  if (!ReadPixels(image)) {
    error = "cannot read the frame back from OpenGL";
    return false;
  }
  return SavePng(path, image, error);
}

}  // namespace platform
