// Output files are whole or untouched: a full disk, a kill or a failed write leaves the
// old file as it was and no half-written picture under the real name.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <string>

#include "support/pcx_decode.h"
#include "support/test_support.h"

namespace {

const char* BIG_FRAME =
    "mode: disk\nfile: g.pcx\nwidth: 1500\nheight: 1500\niterations: 2000\n"
    "x1: -0.75\nx2: -0.74\ny1: 0.1\ny2: 0.11\n";

// Inside the set at a high limit: seconds of work whatever the processor, so that a
// signal sent after one second lands mid-frame.
const char* SLOW_FRAME =
    "mode: disk\nfile: g.pcx\nwidth: 2000\nheight: 2000\niterations: 30000\n"
    "x1: -0.3\nx2: -0.1\ny1: -0.1\ny2: 0.1\n";

std::vector<std::string> folder_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.' || std::string(entry->d_name).find(".partial-") != std::string::npos)
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a shell line in `dir` and returns its last line of output (the exit status).
std::string shell(const std::string& dir, const std::string& line) {
    std::string command = "cd " + dir + " && (" + line + ") > run.txt 2>&1; echo $? > rc.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return read_file(dir + "/rc.txt");
}

TEST(OutputSafety, ADiskThatFillsUpMidFrameLeavesTheOldFile) {
    TempDir dir;
    write_file(dir.file("g.par"), BIG_FRAME);
    write_file(dir.file("g.pcx"), "old picture");
    // A 64 KiB file size limit stands in for a full disk: writes past it fail.
    std::string rc = shell(dir.path(), "trap '' XFSZ; ulimit -f 64; printf ' ' | " KELMORA_BINARY " g.par");
    EXPECT_EQ(rc, "1\n");
    std::string out = read_file(dir.file("run.txt"));
    EXPECT_NE(out.find("Couldn't write g.pcx!  You may be out of disk space.\n"), std::string::npos) << out;
    EXPECT_EQ(read_file(dir.file("g.pcx")), "old picture");
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"g.par", "g.pcx", "rc.txt", "run.txt"}));
}

TEST(OutputSafety, SigtermDuringAFrameLeavesTheOldFile) {
    TempDir dir;
    write_file(dir.file("g.par"), SLOW_FRAME);
    write_file(dir.file("g.pcx"), "old picture");
    std::string rc = shell(dir.path(), "printf ' ' | " KELMORA_BINARY " g.par & pid=$!; sleep 1; kill -TERM $pid; wait $pid");
    EXPECT_EQ(rc, "143\n");
    EXPECT_EQ(read_file(dir.file("g.pcx")), "old picture");
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"g.par", "g.pcx", "rc.txt", "run.txt"}));
}

TEST(OutputSafety, AFinishedFrameReplacesTheOldFileWithItsPermissions) {
    TempDir dir;
    write_file(dir.file("s.par"), "mode: disk\nfile: s.pcx\nwidth: 30\nheight: 20\n");
    write_file(dir.file("s.pcx"), "old picture");
    std::string rc = shell(dir.path(), "umask 022; printf ' ' | " KELMORA_BINARY " s.par; stat -c %a s.pcx");
    EXPECT_EQ(rc, "0\n");
    EXPECT_NE(read_file(dir.file("run.txt")).find("\n644\n"), std::string::npos);
    EXPECT_TRUE(read_pcx(dir.file("s.pcx")).valid);
}

}  // namespace
