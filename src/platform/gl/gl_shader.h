#pragma once

#include "platform/gl/gl_api.h"

#include <string>

namespace platform {

// Shader sources are written once in the common subset of GLSL 3.30 core and
// GLSL ES 3.00 (explicit attribute and output locations, no implicit int to
// float conversions, texture() only); the version line and the precision
// statements are prepended for the context in use.
enum class GlslDialect { Desktop330, Es300 };

GlslDialect CurrentDialect();

// Compiles and links one program. Returns 0 and the driver's log, prefixed by
// the program's name, when a stage does not compile or the program does not link.
GLuint BuildProgram(const char* name, const char* vertexBody, const char* fragmentBody, GlslDialect dialect,
                    std::string& error);

}  // namespace platform
