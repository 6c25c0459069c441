// kelmora stopped by a signal in the middle of a disk frame, as a user at a shell stops
// it: the signal goes once the frame is under way, not after a guessed time.
#pragma once

#include <string>
#include <vector>

struct SignalledRun {
    bool frame_under_way = false;  // the frame had rows on disk when the signal went
    int exit_code = -1;            // 128 + the signal where it ended the program itself
    int ms_to_exit = -1;           // from the signal to the end; -1 if it never ended
    std::string output;            // standard output and standard error
};

// Runs kelmora in `directory` with `args`, `input` as its whole standard input and the
// headless screen; once the frame being written (the ".NAME.partial-…" file beside its
// target) holds rows, sends `signal` and waits for the program to end.
SignalledRun signal_mid_frame(const std::vector<std::string>& args, const std::string& directory,
                              const std::string& input, int signal);
