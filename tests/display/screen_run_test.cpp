// A screen parameter file run as the user runs it, with the screen that KELMORA_VIDEO
// and the desktop give (the shared runner always picks the headless one).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Runs kelmora with standard input at its end and exactly the environment `env`.
ProgramRun run_with_environment(const std::vector<std::string>& args, const std::string& directory,
                                const std::vector<std::string>& env) {
    TempDir scratch;
    std::string output_path = scratch.file("stdout");
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        if (chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(KELMORA_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(KELMORA_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = read_file(output_path);
    return run;
}

TEST(ScreenRun, NoDisplayEndsWithItsReasonAndCode1) {
    TempDir dir;
    write_file(dir.file("view.par"), "mode: screen\n");
    ProgramRun run = run_with_environment({"view.par"}, dir.path(), {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("Mouse check: No mouse driver detected.\n"
                              "Cannot open the graphics screen: "),
              std::string::npos)
        << run.output;
}

TEST(ScreenRun, UnknownScreenIsNamed) {
    TempDir dir;
    write_file(dir.file("view.par"), "mode: screen\n");
    ProgramRun run = run_with_environment({"view.par"}, dir.path(), {"KELMORA_VIDEO=vga"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.output.find("Cannot open the graphics screen: KELMORA_VIDEO=vga is not a screen Kelmora knows"),
              std::string::npos)
        << run.output;
}

TEST(ScreenRun, DiskRendersNeedNoScreen) {
    TempDir dir;
    write_file(dir.file("d.par"), "mode: disk\nfile: d.pcx\nwidth: 8\nheight: 4\n");
    ProgramRun run = run_with_environment({"d.par"}, dir.path(), {"KELMORA_VIDEO=vga"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(file_exists(dir.file("d.pcx")));
}

}  // namespace
