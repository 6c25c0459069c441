#include "support/test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
    char pattern[] = "/tmp/kelmora-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

namespace {

// Forks the binary with its standard input from a file; a null `env` keeps this
// process's environment with the headless screen chosen.
ProgramRun run_binary(const std::vector<std::string>& args, const std::string& directory, const std::string& input,
                      const std::vector<std::string>* env) {
    TempDir scratch;
    std::string input_path = scratch.file("stdin");
    std::string output_path = scratch.file("stdout");
    write_file(input_path, input);

    pid_t child = fork();
    if (child == 0) {
        int in = open(input_path.c_str(), O_RDONLY);
        int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        if (chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KELMORA_BINARY));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (!env) {
            setenv("KELMORA_VIDEO", "headless", 1);
            execv(KELMORA_BINARY, argv.data());
        } else {
            std::vector<char*> envp;
            for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            execve(KELMORA_BINARY, argv.data(), envp.data());
        }
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = read_file(output_path);
    return run;
}

}  // namespace

ProgramRun run_kelmora(const std::vector<std::string>& args, const std::string& directory,
                       const std::string& input) {
    return run_binary(args, directory, input, nullptr);
}

ProgramRun run_kelmora_with_environment(const std::vector<std::string>& args, const std::string& directory,
                                        const std::vector<std::string>& env, const std::string& input) {
    return run_binary(args, directory, input, &env);
}

ScopedCwd::ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(dir);
}
ScopedCwd::~ScopedCwd() { std::filesystem::current_path(old_); }

int begin_capture() {
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    FILE* temp = std::tmpfile();
    dup2(fileno(temp), STDOUT_FILENO);
    // The FILE stays open through the duplicated descriptor; leak it for the test's life.
    return saved;
}

std::string end_capture(int saved) {
    std::fflush(stdout);
    std::string text;
    off_t size = lseek(STDOUT_FILENO, 0, SEEK_END);
    lseek(STDOUT_FILENO, 0, SEEK_SET);
    text.resize(static_cast<size_t>(size));
    ssize_t got = read(STDOUT_FILENO, text.data(), text.size());
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return text;
}

std::string capture_stdout(void (*fn)()) { return capture_output(fn); }
