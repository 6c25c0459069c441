// "render.log" read from outside the program that writes it.
#pragma once

#include <string>

#include "support/test_support.h"

// Whether the last render in the log at `path` is over. The log goes through a buffer
// that only the start of a pass flushes, and is closed at the end of the render: it ends
// with a pass's result ("… successful.\n") only once the render is done.
inline bool render_log_finished(const std::string& path) {
    const std::string log = read_file(path);
    const std::string end = "successful.\n";
    return log.size() >= end.size() && log.compare(log.size() - end.size(), end.size(), end) == 0;
}
