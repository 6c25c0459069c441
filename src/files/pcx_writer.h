// PCX output: version 5, one 8-bit plane, run-length encoded rows, a 256-colour
// palette appended after the image data behind the marker byte 12.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr uint8_t PCX_PALETTE_MARKER = 0x0C;
constexpr int PCX_HEADER_SIZE = 128;

// Creates `filename` of the state as `disk` and writes the header; 0 when the file
// cannot be created (errno says why). An existing file whose name differs only in
// letter case is the one replaced, as the overwrite guard found it. A header that could
// not be written shows in ferror(disk).
// The picture is written whole or not at all (files/atomic_file.h): finish_pcx puts it
// in place, so an interrupted or failed frame never leaves half a file under its name.
int16_t create_pcx();

// Closes `disk` and puts the finished file in place; false when the close or the
// rename failed (the temporary file is removed then).
bool finish_pcx();

// Closes `disk` and drops what was written; an existing file under the name stays.
void discard_pcx();

// The 128-byte header of a width × height picture.
void pcx_header(uint8_t header[PCX_HEADER_SIZE], int16_t width, int16_t height);

// Run-length encodes one row of `count` pixels (plus a zero pad byte for an odd count)
// and writes it; the bytes written, or 0 as soon as a write fails.
int16_t encLine(const unsigned char* row, int16_t count, FILE* file);

// One run: nothing for count 0, a plain byte for a single value below 0xC0, else the
// pair 0xC0|count, value. The bytes written, 0 on a failed write.
int16_t encput(unsigned char value, int16_t count, FILE* file);

// The marker and the 768 palette bytes from r, g, b of the state; false when a write failed.
bool pcx_write_palette(FILE* file);

// A picture that ends after `rows` rows (a stopped frame) says so in its header, so
// that other programs read the rows it holds instead of looking for the rest. The
// header is rewritten in place and the stream left at its end; a stream that cannot
// seek (a pipe) keeps the header it has. False when a write failed.
bool pcx_set_rows(FILE* file, int16_t rows);
