// Processor and coprocessor identification: the class codes of the PC family.
// Processor 0–9 (8086 … Pentium, an odd code meaning protected mode), coprocessor 0–5.
#pragma once

#include <cstdint>

// Processor code of the last queryCpu call; queryFpu reads it.
extern int16_t CPU;

int16_t queryCpu();
int16_t queryFpu();

// Names the menu shows for the codes.
const char* cpu_name(int16_t code);
const char* fpu_name(int16_t code);
