// The text console of disk renders and messages. Output is standard output; bytes of
// the PC character set above 127 (the progress bar's block, box drawing) are written as
// their Unicode characters in UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// printf to the console, each byte passed through the code-page-437 translation but
// those of names marked with con_name.
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A name or a line from outside (a file name, a parameter line) for con_printf's "%s":
// its bytes as they are where they are valid UTF-8 (not read as code page 437), its
// control bytes and invalid sequences escaped (platform/shown_text.h).
std::string con_name(std::string_view text);
// One character of the PC character set.
void con_putc(unsigned char c);
void con_flush();

// UTF-8 text of one code page 437 character (control characters map to themselves).
const char* cp437_to_utf8(unsigned char c);
