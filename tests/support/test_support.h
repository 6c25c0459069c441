// Helpers shared by the test programs: scratch directories, small files, and running
// the kelmora binary the way a user does from a shell.
#pragma once

#include <string>
#include <vector>

// A fresh directory under /tmp, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// How many times `what` occurs in `text` (overlapping ones too).
size_t count(const std::string& text, const std::string& what);

struct ProgramRun {
    int exit_code = -1;
    std::string output;  // standard output and standard error together
};

// Runs the kelmora binary in `directory` with `args`; `input` is its whole standard
// input (at its end after that). The headless screen is chosen for it.
ProgramRun run_kelmora(const std::vector<std::string>& args, const std::string& directory,
                       const std::string& input = "");

// The same with exactly the environment `env` ("NAME=value" entries), so that the
// screen is whatever it and the desktop give.
ProgramRun run_kelmora_with_environment(const std::vector<std::string>& args, const std::string& directory,
                                        const std::vector<std::string>& env, const std::string& input = "");

// Makes the current directory `dir` for the life of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::string old_;
};

// Runs `fn` with standard output captured; returns what it printed.
std::string capture_stdout(void (*fn)());
template <class F>
std::string capture_output(F&& fn);

// Implementation detail of capture_output.
int begin_capture();
std::string end_capture(int saved);

template <class F>
std::string capture_output(F&& fn) {
    int saved = begin_capture();
    fn();
    return end_capture(saved);
}
