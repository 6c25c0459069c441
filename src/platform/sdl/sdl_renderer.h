// Which SDL renderer draws a window, chosen for what the picture costs the processor.
#pragma once

#include <SDL.h>

// Sets the hints the choice depends on; before the first window.
void sdl_renderer_hints();
// The choice may be SDL's OpenGL renderer: none named, or one whose name starts "opengl".
bool sdl_renderer_may_use_opengl();

// For its life, while a window is made and its renderer chosen: llvmpipe (should that be
// what answers for OpenGL) draws on the calling thread instead of starting a thread per
// core that would sit idle for the rest of the run once the choice falls on the window
// surface. Only when the user named no renderer; a LP_NUM_THREADS of the user's stays.
class QuietSoftwareOpenGl {
public:
    QuietSoftwareOpenGl();
    ~QuietSoftwareOpenGl();
    QuietSoftwareOpenGl(const QuietSoftwareOpenGl&) = delete;
    QuietSoftwareOpenGl& operator=(const QuietSoftwareOpenGl&) = delete;

private:
    bool set_ = false;
};

// The renderer for `window`, or nullptr where the processor would draw anyway: then
// the picture goes straight into the window surface, which costs a fraction of SDL's
// software renderer or of OpenGL on llvmpipe, softpipe or swrast. SDL_RENDER_DRIVER
// names another (any name but "software"); without it, SDL's first choice unless
// that is drawn by the processor. nullptr also when none can be made.
SDL_Renderer* sdl_create_renderer(SDL_Window* window);
