/*
 * Builds a GL program from a vertex and a fragment source, compiling each for the given dialect
 * before linking. A failing stage leaves its log in `error`, frees the objects made so far and
 * returns 0; on success the caller owns the program. It needs a current context and loaded gl
 * functions.
 */
#include "app/desktop/gl_program.h"

#include <vector>

namespace desktop {
namespace {

std::string InfoLog(gl::Uint id, bool program) {
  gl::Int length = 0;
  (program ? gl::GetProgramiv : gl::GetShaderiv)(id, gl::kInfoLogLength, &length);
  // Holds at least one zeroed char, so a log length of 0 still yields a valid, empty string.
  std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
  (program ? gl::GetProgramInfoLog : gl::GetShaderInfoLog)(id, static_cast<gl::Sizei>(log.size()),
                                                           nullptr, log.data());
  return log.data();
}

gl::Uint Compile(gl::Enum type, const char* source, GlslDialect dialect, std::string& error) {
  gl::Uint shader = gl::CreateShader(type);
  // GLSL wants #version ahead of all other code, so it goes in as the first string and `source`
  // must not bring its own.
  const char* parts[] = {VersionLine(dialect), source};
  gl::ShaderSource(shader, 2, parts, nullptr);
  gl::CompileShader(shader);
  gl::Int ok = 0;
  gl::GetShaderiv(shader, gl::kCompileStatus, &ok);
  if (!ok) {
    error = (type == gl::kVertexShader ? "vertex shader: " : "fragment shader: ") +
            InfoLog(shader, false);
    gl::DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

const char* VersionLine(GlslDialect dialect) {
  return dialect == GlslDialect::Core330 ? "#version 330 core\n" : "#version 300 es\n";
}

gl::Uint BuildProgram(const char* vertexSource, const char* fragmentSource, GlslDialect dialect,
                      std::string& error) {
  gl::Uint vs = Compile(gl::kVertexShader, vertexSource, dialect, error);
  if (!vs) return 0;
  gl::Uint fs = Compile(gl::kFragmentShader, fragmentSource, dialect, error);
  if (!fs) {
    gl::DeleteShader(vs);
    return 0;
  }
  gl::Uint program = gl::CreateProgram();
  gl::AttachShader(program, vs);
  gl::AttachShader(program, fs);
  gl::LinkProgram(program);
  // While attached, the shaders are only marked for deletion; they go when the program is deleted.
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  gl::Int ok = 0;
  gl::GetProgramiv(program, gl::kLinkStatus, &ok);
  if (!ok) {
    error = "link: " + InfoLog(program, true);
    gl::DeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace desktop
