// Which SDL renderer draws a window, chosen for what the picture costs the processor.
#pragma once

#include <SDL.h>

// Sets the hints the choice depends on; before the first window.
void sdl_renderer_hints();

// The renderer for `window`, or nullptr where the processor would draw anyway: then
// the picture goes straight into the window surface, which costs a fraction of SDL's
// software renderer or of OpenGL on llvmpipe, softpipe or swrast. SDL_RENDER_DRIVER
// names another (any name but "software"); without it, SDL's first choice unless
// that is drawn by the processor. nullptr also when none can be made.
SDL_Renderer* sdl_create_renderer(SDL_Window* window);
