#include "platform/gl/gl_shader.h"

#include <vector>

namespace platform {
namespace {

const char* Header(GlslDialect dialect, GLenum stage) {
  if (dialect == GlslDialect::Desktop330) return "#version 330 core\n";
  return stage == GL_VERTEX_SHADER ? "#version 300 es\nprecision highp float;\n"
                                   : "#version 300 es\nprecision mediump float;\n";
}

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  if (length <= 1) return "(no log)";
  std::vector<char> log(static_cast<std::size_t>(length));
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, log.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  std::string text(log.data());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

GLuint Compile(GLenum stage, const char* body, GlslDialect dialect, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const char* parts[] = {Header(dialect, stage), body};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlslDialect CurrentDialect() { return GlIsDesktop() ? GlslDialect::Desktop330 : GlslDialect::Es300; }

GLuint BuildProgram(const char* name, const char* vertexBody, const char* fragmentBody, GlslDialect dialect,
                    std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, dialect, error);
  if (!vs) {
    error = std::string(name) + " " + error;
    return 0;
  }
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, dialect, error);
  if (!fs) {
    glDeleteShader(vs);
    error = std::string(name) + " " + error;
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = std::string(name) + " link: " + InfoLog(program, true);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace platform
