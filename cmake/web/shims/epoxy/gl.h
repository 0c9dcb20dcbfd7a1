// On the web the engine's GL calls go straight to WebGL 2 (OpenGL ES 3.0): no loader, and the few
// questions the engine asks the loader are answered for that context.
#pragma once
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_has_gl_extension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return list != nullptr && name != nullptr && std::strstr(list, name) != nullptr;
}
