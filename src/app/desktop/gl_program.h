// Shader programs whose sources compile as GLSL 330 core and GLSL 300 es alike: only the
// version line differs, and it is added here.
#pragma once

#include <string>

#include "app/desktop/gl_api.h"

namespace desktop {

enum class GlslDialect { Core330, Es300 };

// The version line (and nothing else) for the dialect.
const char* VersionLine(GlslDialect dialect);

// Compiles and links a program from version-less sources; 0 with the compiler's log in
// `error` on failure.
gl::Uint BuildProgram(const char* vertexSource, const char* fragmentSource, GlslDialect dialect,
                      std::string& error);

}  // namespace desktop
