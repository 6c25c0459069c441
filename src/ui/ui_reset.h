// The menu interface as a fresh process has it: its state with nothing allocated, and no
// render handed in. The ui layer's one reset (the tracked heap it allocates from is the
// platform's, reset below it).
#pragma once

void ui_reset();
