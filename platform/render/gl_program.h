#pragma once
// A linked GLSL program with cached uniform locations. Shader bodies are written once in the
// common subset of GLSL 3.30 core and GLSL ES 3.00; the header line is added here.
#include <epoxy/gl.h>

#include <map>
#include <string>

#include "platform/core/math.h"

namespace gs::gl {

class Program {
 public:
  Program() = default;
  // Throws std::runtime_error with the compiler's log, naming `name`. `defines` go after the
  // version line ("#define SHADOWS\n").
  Program(const std::string& name, const char* vertexBody, const char* fragmentBody,
          const char* defines = "");
  ~Program();
  Program(Program&& o) noexcept;
  Program& operator=(Program&& o) noexcept;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void use() const { glUseProgram(id_); }
  GLint uniform(const char* name);
  void set(const char* name, float v) { glUniform1f(uniform(name), v); }
  void set(const char* name, int v) { glUniform1i(uniform(name), v); }
  void set(const char* name, const Vec2& v) { glUniform2f(uniform(name), v.x, v.y); }
  void set(const char* name, const Vec3& v) { glUniform3f(uniform(name), v.x, v.y, v.z); }
  void set(const char* name, const Vec4& v) { glUniform4f(uniform(name), v.x, v.y, v.z, v.w); }
  void set(const char* name, const Mat4& m) { glUniformMatrix4fv(uniform(name), 1, GL_FALSE, &m[0][0]); }

 private:
  GLuint id_ = 0;
  std::map<std::string, GLint> locations_;
};

}  // namespace gs::gl
