/*
 * Builds a GL program from two shader bodies and owns its id until destruction or a move. The
 * constructor compiles each stage behind a common header, links them, and throws with the GL log
 * on failure. Uniform locations are looked up on first use and then kept by name. glUniform calls
 * write to the program in use, so use() must come before set().
 */
#include "platform/render/gl_program.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace gs::gl {
namespace {

const char* header() {
  // The same bodies compile on desktop GL 3.3 core and on OpenGL ES 3.0 (phones).
  auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Read at run time from the current context. GLSL ES has no default float precision in fragment
  // shaders, hence the extra lines.
  bool es = version && std::strstr(version, "OpenGL ES");
  return es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
            : "#version 330 core\n";
}

GLuint compile(GLenum kind, const char* body, const char* defines, const std::string& name) {
  GLuint s = glCreateShader(kind);
  // GL joins the three strings in this order; the version directive has to come before the defines
  // and the body.
  const char* parts[] = {header(), defines, body};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[2048] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  glDeleteShader(s);
  throw std::runtime_error("shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                           ": " + log);
}

}  // namespace

Program::Program(const std::string& name, const char* vertexBody, const char* fragmentBody,
                 const char* defines) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexBody, defines, name);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentBody, defines, name);
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // The shaders stay attached, so GL only marks them here and frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok) return;
  char log[2048] = {};
  glGetProgramInfoLog(id_, sizeof log, nullptr, log);
  glDeleteProgram(id_);
  id_ = 0;
  throw std::runtime_error("shader " + name + " does not link: " + log);
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

// The source is left with id 0, so its destructor deletes nothing.
Program::Program(Program&& o) noexcept : id_(std::exchange(o.id_, 0)), locations_(std::move(o.locations_)) {}

Program& Program::operator=(Program&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteProgram(id_);
    id_ = std::exchange(o.id_, 0);
    locations_ = std::move(o.locations_);
  }
  return *this;
}

GLint Program::uniform(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, name);
  // A name the program doesn't use gives -1, which is cached too; glUniform calls ignore that
  // location.
  locations_.emplace(name, loc);
  return loc;
}

}  // namespace gs::gl
