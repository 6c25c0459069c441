#include "engine/engine_reset.h"

#include "engine/deep_view.h"
#include "engine/render_threads.h"
#include "engine/screen_render.h"

void engine_reset() {
    pass_start_limit = 0;
    set_render_threads(0);
    deep_view_reset();
}
