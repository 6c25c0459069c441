// Kelmora in a real terminal: a tmux session of its own (its own server socket), keys
// sent with send-keys and the screen read back with capture-pane, as a user at a
// terminal would see it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/wait_until.h"

inline std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Output of a shell command line.
inline std::string command_output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    return out;
}

// Polls `ready` until it holds; `seconds` is the limit on an idle machine, stretched on
// a busy one (see wait_until).
inline bool eventually(const std::function<bool()>& ready, double seconds = 10) {
    return wait_until(ready, static_cast<int>(seconds * 1000));
}

class TmuxSession {
public:
    // Runs `command` in `directory` in a terminal of columns × rows. When the command
    // ends, the pane's shell writes its exit code to "exit-code" and the terminal modes
    // before and after to "modes-before" and "modes-after", then waits to be killed.
    TmuxSession(const TempDir& directory, int columns, int rows, const std::string& command)
        : dir_(directory.path()) {
        static int counter = 0;
        socket_ = "kelmora-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        std::string terminal =
            std::system("infocmp tmux-256color > /dev/null 2>&1") == 0 ? "tmux-256color" : "screen-256color";
        write_file(dir_ + "/tmux.conf", "set -g status off\nset -g default-terminal " + terminal +
                                            "\nset -g escape-time 0\n");
        std::string script = "stty -g > modes-before; " + command +
                             "; echo $? > exit-code.tmp; stty -g > modes-after; mv exit-code.tmp exit-code; "
                             "echo '[pane done]'; sleep 600";
        tmux("-f " + shell_quote(dir_ + "/tmux.conf") + " new-session -d -s k -x " + std::to_string(columns) +
             " -y " + std::to_string(rows) + " -c " + shell_quote(dir_) + " " + shell_quote(script));
        socket_path_ = query("#{socket_path}");
    }
    // The server goes, and with it the socket it leaves behind.
    ~TmuxSession() {
        tmux("kill-server");
        if (!socket_path_.empty()) unlink(socket_path_.c_str());
    }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names (M-o, Enter, Home, F3, …) or literal text with `literal`.
    void keys(const std::string& names) { tmux("send-keys -t k " + names); }
    void text(const std::string& literal) { tmux("send-keys -t k -l " + shell_quote(literal)); }

    std::vector<std::string> screen(bool with_colours = false) {
        std::string out = tmux(std::string("capture-pane -p ") + (with_colours ? "-e " : "") + "-t k");
        std::vector<std::string> lines;
        size_t start = 0;
        while (start <= out.size()) {
            size_t end = out.find('\n', start);
            if (end == std::string::npos) end = out.size();
            lines.push_back(out.substr(start, end - start));
            start = end + 1;
        }
        if (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
    std::string row(int y) {
        auto lines = screen();
        return y < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(y)] : "";
    }
    bool shows(const std::string& text) {
        for (const std::string& line : screen())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    bool wait_for(const std::string& text, double seconds = 10) {
        return eventually([&] { return shows(text); }, seconds);
    }
    std::string query(const std::string& format) {
        std::string out = tmux("display -p -t k " + shell_quote(format));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    void resize(int columns, int rows) {
        tmux("resize-window -t k -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }

    bool ended(double seconds = 10) {
        return eventually([&] { return file_exists(dir_ + "/exit-code"); }, seconds);
    }
    int exit_code() { return std::atoi(read_file(dir_ + "/exit-code").c_str()); }
    bool modes_restored() {
        std::string before = read_file(dir_ + "/modes-before");
        return !before.empty() && before == read_file(dir_ + "/modes-after");
    }

private:
    std::string tmux(const std::string& arguments) {
        return command_output("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    std::string dir_;
    std::string socket_;
    std::string socket_path_;
};
