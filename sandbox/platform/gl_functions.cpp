// Windows' OpenGL functions, looked up in the driver (gl_api.h).
#include "gl_api.h"

namespace sandbox {

#define QUELMARA_GL_DEFINE(type, name) type name = nullptr;
QUELMARA_GL_FUNCTIONS(QUELMARA_GL_DEFINE)
#undef QUELMARA_GL_DEFINE

std::string loadGlFunctions(void* (*lookUp)(const char* name)) {
#define QUELMARA_GL_LOAD(type, name)              \
    name = reinterpret_cast<type>(lookUp(#name)); \
    if (!name) return #name;
    QUELMARA_GL_FUNCTIONS(QUELMARA_GL_LOAD)
#undef QUELMARA_GL_LOAD
    return {};
}

}  // namespace sandbox
