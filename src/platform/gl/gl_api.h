#pragma once
// The OpenGL entry points the renderer draws with. On the desktop libepoxy
// resolves them for whichever context the window made (OpenGL 3.3 core or
// OpenGL ES 3.0); in the browser they are WebGL 2, which is OpenGL ES 3.0
// less a few features (texture swizzles among them, see kHasTextureSwizzle).

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHasTextureSwizzle = false;
inline bool GlIsDesktop() { return false; }
inline int GlVersion() { return 30; }
#else
inline constexpr bool kHasTextureSwizzle = true;
inline bool GlIsDesktop() { return epoxy_is_desktop_gl(); }
// Major * 10 + minor, as libepoxy reports it.
inline int GlVersion() { return epoxy_gl_version(); }
#endif

}  // namespace platform
