// How a window shows the picture, once per shown frame: the palette conversion and one
// upload. On a processor-drawn screen the picture is converted, scaled, straight into
// the window's own surface, which goes to the X server in shared memory; with a GPU
// it is converted into a texture of the mode's size, which the GPU scales.
#pragma once

#include <SDL.h>

#include <string>

// Starts showing a mode of width × height pixels in `window`; false with the reason.
bool sdl_frame_open(SDL_Window* window, int width, int height, std::string& why);
void sdl_frame_close();
// Shows the visible picture now, scaled to the window's size with the mode's shape.
void sdl_frame_present();
// What draws: "window surface", "window surface on OpenGL" or the SDL renderer's name;
// empty while closed.
const char* sdl_frame_drawer();
