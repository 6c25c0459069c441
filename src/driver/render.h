// One render as the state describes it, picked by render_mode.
#pragma once

void render();

// From here on, memory the program cannot get ends it with the row buffer's message
// and exit code 1, wherever it was asked for.
void install_out_of_memory_handler();
