#include "support/signalled_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "support/test_support.h"
#include "support/wait_until.h"

namespace {

constexpr std::uintmax_t PCX_HEADER_BYTES = 128;

// A frame file in the making, past its header: at least one row is on disk (the
// picture's stdio buffer reaches the disk only whole, so by then rows are counted).
// A file that cannot be measured (renamed into place or removed since the listing)
// is no sign of rows: file_size then answers the largest size there is.
bool frame_has_rows(const std::string& directory) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (name[0] != '.' || name.find(".partial-") == std::string::npos) continue;
        std::error_code size_error;
        const std::uintmax_t size = entry.file_size(size_error);
        if (!size_error && size > PCX_HEADER_BYTES) return true;
    }
    return false;
}

}  // namespace

SignalledRun signal_mid_frame(const std::vector<std::string>& args, const std::string& directory,
                              const std::string& input, int signal) {
    TempDir scratch;
    const std::string input_path = scratch.file("stdin"), output_path = scratch.file("stdout");
    write_file(input_path, input);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input_path.c_str(), O_RDONLY);
        const int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        if (chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(KELMORA_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        setenv("KELMORA_VIDEO", "headless", 1);
        execv(KELMORA_BINARY, argv.data());
        _exit(127);
    }
    SignalledRun run;
    int status = 0;
    bool ended = false;
    run.frame_under_way = wait_until([&] {
        ended = waitpid(child, &status, WNOHANG) == child;
        return ended || frame_has_rows(directory);
    }) && !ended;
    if (!ended) {
        kill(child, signal);
        const auto sent = std::chrono::steady_clock::now();
        ended = wait_until([&] { return waitpid(child, &status, WNOHANG) == child; }, 60000);
        if (ended)
            run.ms_to_exit = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count());
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    } else {
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.output = read_file(output_path);
    return run;
}
