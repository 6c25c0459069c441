// The program's layers, bottom up, each with the one reset that puts it as a fresh
// process has it: fixtures start them in this order before a case and stop them in
// reverse after it, then set up only what the case needs.
#pragma once

struct ProgramLayer {
    const char* name;
    void (*start)();
    void (*stop)();  // nullptr: nothing to shut down
};

extern const ProgramLayer PROGRAM_LAYERS[];
extern const int PROGRAM_LAYER_COUNT;

void start_program_layers();
void stop_program_layers();
