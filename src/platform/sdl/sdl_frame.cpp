/*
 * Shows the current picture in a window that the caller owns, by one of two routes fixed when the
 * frame is opened. With a renderer, the picture is converted at mode size into a streaming texture
 * and scaled as it is copied; without one, it is converted and scaled directly into the window
 * surface. The shared frame record holds the route, and its window pointer is null while closed,
 * which turns presenting into a no-op.
 */
#include "platform/sdl/sdl_frame.h"

#include <cmath>
#include <cstdint>

#include "platform/graphics_screen.h"
#include "platform/sdl/sdl_renderer.h"

namespace {

struct Frame {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // none: straight into the window surface
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // mode pixels
    // The window surface last drawn in: while it is the same, its bars are there.
    const void* surface_pixels = nullptr;
    int surface_w = 0, surface_h = 0, surface_mode_w = 0, surface_mode_h = 0;
};
Frame g_frame;

// The window surface can take our pixels as they are when they are 32 bits wide.
bool surface_usable(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface && surface->format->BytesPerPixel == 4;
}

void present_to_surface() {
    // The surface is fetched for each frame and never kept, since a pointer from before a resize
    // would be stale.
    SDL_Surface* surface = SDL_GetWindowSurface(g_frame.window);  // a resize makes a new one
    if (!surface || surface->format->BytesPerPixel != 4) return;
    uint32_t colours[256];
    screen_palette_rgb(colours);
    // The palette entries are 0xRRGGBB, which these two formats take unchanged. For another 32-bit
    // layout each entry is repacked: 0x123456 is split into red 0x12, green 0x34 and blue 0x56.
    if (surface->format->format != SDL_PIXELFORMAT_RGB888 && surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        for (uint32_t& c : colours) c = SDL_MapRGB(surface->format, Uint8(c >> 16), Uint8(c >> 8), Uint8(c));
    const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const ScreenMode& mode = screen_mode();
    // The mode's size counts too, because a mode of another shape leaves bars elsewhere on the
    // same surface. Any difference asks the scaler for the bars again.
    const bool same = surface->pixels == g_frame.surface_pixels && surface->w == g_frame.surface_w &&
                      surface->h == g_frame.surface_h && mode.width == g_frame.surface_mode_w &&
                      mode.height == g_frame.surface_mode_h;
    // The pitch is in bytes, the scaler steps in 32-bit pixels: 2560 bytes make 640.
    screen_render_scaled(colours, black, static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w,
                         surface->h, !same);
    g_frame.surface_pixels = surface->pixels;
    g_frame.surface_w = surface->w;
    g_frame.surface_h = surface->h;
    g_frame.surface_mode_w = mode.width;
    g_frame.surface_mode_h = mode.height;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(g_frame.window);
}

void present_with_renderer() {
    void* pixels = nullptr;
    int pitch = 0;
    // If the lock fails, the texture keeps its earlier picture, and that is shown again.
    if (SDL_LockTexture(g_frame.texture, nullptr, &pixels, &pitch) == 0) {
        screen_render_rgb(static_cast<uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(g_frame.texture);
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(g_frame.renderer, &out_w, &out_h);
    ViewRect view = screen_view_rect(out_w, out_h, g_frame.width, g_frame.height);
    SDL_Rect target{int(view.x), int(view.y), int(std::lround(view.w)), int(std::lround(view.h))};
    SDL_SetRenderDrawColor(g_frame.renderer, 0, 0, 0, 255);
    // The whole target is cleared each time: the copy covers only the view, and the back buffer's
    // contents are not kept after a present.
    SDL_RenderClear(g_frame.renderer);
    SDL_RenderCopy(g_frame.renderer, g_frame.texture, nullptr, &target);
    SDL_RenderPresent(g_frame.renderer);
}

}  // namespace

bool sdl_frame_open(SDL_Window* window, int width, int height, std::string& why) {
    sdl_frame_close();
    g_frame.window = window;
    g_frame.width = width;
    g_frame.height = height;
    g_frame.renderer = sdl_create_renderer(window);
    if (!g_frame.renderer) {
        // Leaving the renderer null is what later selects the surface route.
        if (surface_usable(window)) return true;
        g_frame.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (g_frame.renderer)
        g_frame.texture = SDL_CreateTexture(g_frame.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            width, height);
    if (!g_frame.texture) {
        // The error is read before closing, whose SDL calls could replace it.
        why = SDL_GetError();
        if (why.empty()) why = "the window could not be drawn in";
        sdl_frame_close();
        return false;
    }
    return true;
}

void sdl_frame_close() {
    // The texture goes first, since destroying a renderer also frees its textures. The window is
    // left for its owner to destroy, after this call.
    if (g_frame.texture) SDL_DestroyTexture(g_frame.texture);
    if (g_frame.renderer) SDL_DestroyRenderer(g_frame.renderer);
    g_frame = Frame{};
}

void sdl_frame_present() {
    if (!g_frame.window) return;
    if (g_frame.renderer)
        present_with_renderer();
    else
        present_to_surface();
}

const char* sdl_frame_drawer() {
    if (!g_frame.window) return "";
    // SDL keeps the texture behind a window surface it draws with OpenGL under this name.
    if (!g_frame.renderer)
        return SDL_GetWindowData(g_frame.window, "_SDL_WindowTextureData") ? "window surface on OpenGL" : "window surface";
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(g_frame.renderer, &info) == 0 ? info.name : "renderer";
}
