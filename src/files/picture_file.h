// The picture file of one disk frame: made at the frame's start-up, filled a row at a
// time by the renderer, finished (or dropped) at its shut-down. It counts the rows it
// was given, so that a frame stopped early becomes a whole picture of those rows.
#pragma once

#include <cstdint>

// Creates `filename` of the state as `disk` and writes what comes before the rows;
// 0 when the file cannot be created. A failed write shows in ferror(disk).
int16_t create_picture();

// Appends one row of scr_width colour indices; false when the write failed.
bool write_picture_row(const unsigned char* row);

// Rows written since the picture was created.
int picture_rows_written();

// Ends the picture (a stopped frame's header set to the rows written, the palette) and
// puts the file in place; false when a write, the close or the rename failed.
bool finish_picture();

// Closes `disk` and drops what was written; an existing file under the name stays.
void discard_picture();
