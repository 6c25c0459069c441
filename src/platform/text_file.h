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

// A text-mode input stream. The whole file is read at open, so a file removed or
// replaced later cannot change what the reader sees half-way.
struct TextFile {
    std::string data;
    size_t pos = 0;
    bool eof = false;  // set once a read has tried to go past the end, as feof is
};

// Opens `name` for text reading; nullptr when it cannot be opened or read.
TextFile* text_open(const std::string& name);
void text_close(TextFile* file);

// fgets: at most size − 1 characters, up to and including a line feed; nullptr at the end.
char* text_gets(char* buffer, int size, TextFile* file);

// fscanf(file, "%d %d %d\n", …): three integers and the white space after them; the
// result is how many were converted (EOF when the end came before the first).
int text_scan_three_ints(TextFile* file, int& a, int& b, int& c);

// Back to the start, as rewind does.
void text_rewind(TextFile* file);
