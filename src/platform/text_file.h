// Files read as DOS read them in text mode: a carriage return before a line feed is
// dropped and a Ctrl-Z ends the file. A name that is not found as given is looked up
// again in its directory without regard to letter case, as DOS would have found it.
#pragma once

#include <cstdio>
#include <string>

// A DOS path as a Linux one: the backslash separates folders, since "/" cannot appear in
// a parameter file's argument (it starts a comment there).
std::string dos_path(const std::string& name);

// The name as it exists on disk (after dos_path): `name` itself when it exists, else the one entry of its
// directory that equals it without regard to letter case, else `name` unchanged.
std::string resolve_dos_name(const std::string& name);

// Opens with fopen: reading modes after resolve_dos_name, writing modes after dos_path.
FILE* fopen_dos(const std::string& name, const char* mode);

// True when the file can be opened for reading (nothing stays open).
bool dos_file_exists(const std::string& name);

// A text-mode input stream, read through a small buffer: memory stays the same
// whatever the size of the file. The file stays open until text_close, so a file
// removed or renamed over meanwhile cannot change what the reader sees half-way.
struct TextFile {
    FILE* source = nullptr;   // the open file; nullptr when the bytes are `held`
    std::string held;         // bytes to read instead of a file (text_from_bytes)
    size_t held_at = 0;
    static constexpr size_t CHUNK = 8192;
    char raw[CHUNK];          // bytes read ahead, from raw_at to raw_end
    size_t raw_at = 0, raw_end = 0;
    bool ended = false;       // the end of the file, a read error or a Ctrl-Z was reached
    bool eof = false;         // set once a read has tried to go past the end, as feof is
};

// Opens `name` for text reading; nullptr when it cannot be opened or read.
TextFile* text_open(const std::string& name);
// A stream over `bytes` in memory, read as a file holding them would be.
TextFile* text_from_bytes(const std::string& bytes);
void text_close(TextFile* file);

// fgets: at most size − 1 characters, up to and including a line feed; nullptr at the end.
char* text_gets(char* buffer, int size, TextFile* file);

// fscanf(file, "%d %d %d\n", …): three integers and the white space after them; the
// result is how many were converted (EOF when the end came before the first).
int text_scan_three_ints(TextFile* file, int& a, int& b, int& c);

// Back to the start, as rewind does.
void text_rewind(TextFile* file);
