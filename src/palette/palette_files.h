// Palette files (".map": three integers per line, 8-bit components) and the palette
// set-up of a render: into the DAC for the screen, into r, g, b for PCX output.
#pragma once

#include <string>

#include "platform/dir_search.h"
#include <vector>

struct PaletteEntry {
    int r, g, b;
};

constexpr int PALETTE_ENTRIES = 256;
constexpr const char* DEFAULT_PALETTE_FILE = "blendfff.map";

// Entries of an open palette file from its current position: one per line of three
// integers, at most `limit`; reading stops at the end or at the first line that does
// not hold three integers.
std::vector<PaletteEntry> read_palette_entries(struct TextFile* file, int limit = PALETTE_ENTRIES);

// The whole palette of a file, or nothing when it cannot be opened or holds fewer than
// two entries (too few to colour with), which the callers treat as no file at all.
bool load_palette_file(const std::string& path, std::vector<PaletteEntry>& entries);

// Finds the palette file(s) named by palette_filename (a wildcard too) into `search`:
// in the current folder as the name says, else in Kelmora's data folders, first as
// written, then by its last part alone (so "data\ember.map" is found from anywhere).
// 0 when found, as find_first.
int find_palette_first(DirSearch& search);

// A named palette found nowhere is told once per render, on standard error; the
// driver clears that memory as each render starts.
void forget_palette_warnings();

// Screen palette: the file named by palette_filename (or the built-in ramp) into the
// DAC, then the fixed colours 0 (black), 255 (text) and 254 (selection box).
void initialize_palette();

// Disk palette: the built-in ramp, or the file's entries, into r, g, b of the state.
void initialize_disk_palette();

// DAC register n ← (r, g, b) through the ports, index set anew for the register.
void write_dac_register(int n, int r, int g, int b);
