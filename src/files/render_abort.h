// The two ways a render ends early for its output file: the file cannot be made or
// kept (abort_render), or a write to it failed (pcx_write_failed). Both release the
// render's memory and end the program with exit code 1.
#pragma once

[[noreturn]] void abort_render();

// Says so, drops what was written and aborts the render: the frame is not
// reported as written.
[[noreturn]] void pcx_write_failed();
