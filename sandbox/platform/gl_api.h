// The OpenGL functions the window draws with: OpenGL 3.3 core on the desktop (libGL exports them),
// OpenGL ES 3.0 (WebGL 2) in the browser. Only what both have is used; shaders begin with
// PlatformWindow::shaderPrelude().
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
