#include "platform/sdl/sdl_renderer.h"

#include <SDL_opengl.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

const char* named_renderer() {
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return wanted && *wanted ? wanted : nullptr;
}

// The OpenGL renderer's context is current once it is made, so its GL_RENDERER string
// says who rasterises.
bool drawn_by_processor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return false;
    const char* name = reinterpret_cast<const char*>(get_string(GL_RENDERER));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, soft)) return true;
    return false;
}

}  // namespace

void sdl_renderer_hints() {
    // The window surface would otherwise be an OpenGL texture of the window (on llvmpipe:
    // the processor once more, on a thread per core) instead of an image handed to the X
    // server in shared memory. An SDL_FRAMEBUFFER_ACCELERATION in the environment wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool sdl_renderer_may_use_opengl() {
    const char* wanted = named_renderer();
    return !wanted || SDL_strncasecmp(wanted, "opengl", 6) == 0;
}

QuietSoftwareOpenGl::QuietSoftwareOpenGl() {
    if (named_renderer() || std::getenv("LP_NUM_THREADS")) return;
    setenv("LP_NUM_THREADS", "0", 1);
    set_ = true;
}

QuietSoftwareOpenGl::~QuietSoftwareOpenGl() {
    if (set_) unsetenv("LP_NUM_THREADS");
}

SDL_Renderer* sdl_create_renderer(SDL_Window* window) {
    if (const char* wanted = named_renderer())
        return SDL_strcasecmp(wanted, "software") == 0 ? nullptr : SDL_CreateRenderer(window, -1, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer && drawn_by_processor(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    return renderer;
}
