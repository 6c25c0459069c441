// The command-line options that shape a batch's output (picture format, existing
// files, quiet output, a run's frame range), in the GNU form: `--name value` or
// `--name=value`.
#pragma once

#include <string>

enum class OptionResult {
    NOT_MINE,  // no option of this group: the caller goes on looking
    TAKEN,     // read into batch_options(), with its value when it has one
    REFUSED,   // a bad value or a bad combination: said on standard error, exit code 1
};

// Reads argv[n] (and argv[n + 1] for a separate value, advancing n past it).
OptionResult parse_batch_option(int argc, char** argv, int& n);

// The usage lines of these options, for --help.
const char* batch_options_usage();

// "Unknown option ARG (try --help)" on standard error.
void report_unknown_option(const std::string& arg);
