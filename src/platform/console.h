// The text console of disk renders and messages. Output is standard output; bytes of
// the PC character set above 127 (the progress bar's block, box drawing) are written as
// their Unicode characters in UTF-8.
#pragma once

#include <cstdio>

// printf to the console, each byte passed through the code-page-437 translation.
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One character of the PC character set.
void con_putc(unsigned char c);
void con_flush();

// UTF-8 text of one code page 437 character (control characters map to themselves).
const char* cp437_to_utf8(unsigned char c);
