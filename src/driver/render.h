// One render as the state describes it, picked by render_mode.
#pragma once

void render();
