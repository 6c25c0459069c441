// How a render ends early for its output file: the file cannot be made or kept
// (abort_render, picture_file_failed), or a write to it failed (pcx_write_failed). All
// release the render's memory and end the program with exit code 1.
#pragma once

[[noreturn]] void abort_render();

// "Couldn't VERB NAME!  …" for the picture file and `error` (an errno value, 0 when
// unknown), its cause on standard error, and abort_render.
[[noreturn]] void picture_file_failed(const char* verb, int error);

// Says so, drops what was written and aborts the render: the frame is not
// reported as written.
[[noreturn]] void pcx_write_failed();
