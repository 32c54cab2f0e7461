/*
 * Gives each listed GL function a null pointer and fills it by name through the window's loader,
 * so calls through gl are valid only after Load returned true.
 */
#include "app/desktop/gl_api.h"

namespace gl {

#define QUARRIMO_GL_DEFINE(name, ret, params) name##Fn name = nullptr;
QUARRIMO_GL_FUNCTIONS(QUARRIMO_GL_DEFINE)
#undef QUARRIMO_GL_DEFINE

bool Load(ProcLoader loader, std::string& missing) {
  missing.clear();
// `#name` turns the entry into text: Clear is looked up as "glClear", and two misses read
// "glClear, glEnable".
#define QUARRIMO_GL_LOAD(name, ret, params)              \
  name = reinterpret_cast<name##Fn>(loader("gl" #name)); \
  if (!name) missing += (missing.empty() ? "gl" : ", gl") + std::string(#name);
  QUARRIMO_GL_FUNCTIONS(QUARRIMO_GL_LOAD)
#undef QUARRIMO_GL_LOAD
  return missing.empty();
}

}  // namespace gl
