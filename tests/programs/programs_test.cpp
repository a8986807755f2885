// The command line of every program the build makes, held to one rule: --help is a request, not a
// mistake (usage on standard output, status 0, nothing on standard error), and a wrong option is a usage
// error (status 2, nothing on standard output, one line on standard error that names the option).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"

namespace {

struct Program {
    std::string name;
    std::string path;
};

std::vector<Program> builtPrograms() {
    std::vector<Program> programs;
    std::stringstream list(BINGO_PROGRAMS);
    std::string item;
    while (std::getline(list, item, '|')) {
        const auto equals = item.find('=');
        if (equals != std::string::npos)
            programs.push_back({item.substr(0, equals), item.substr(equals + 1)});
    }
    return programs;
}

struct Outcome {
    std::optional<int> status;  // nullopt: it did not end in time and was killed
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `path args`, its two output streams kept apart in files.
Outcome run(const std::string& path, const std::vector<std::string>& args) {
    char folder[] = "/tmp/bingo-programs-XXXXXX";
    Outcome outcome;
    if (!mkdtemp(folder))
        return outcome;
    const std::string outFile = std::string(folder) + "/out", errFile = std::string(folder) + "/err";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    // Generous: a usage answer is instant, but an emulated program starts slowly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int raw = 0;
    while (pid > 0) {
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.out = readFile(outFile);
    outcome.err = readFile(errFile);
    unlink(outFile.c_str());
    unlink(errFile.c_str());
    rmdir(folder);
    return outcome;
}

size_t lineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

TEST(ProgramCommandLine, EveryProgramIsBuiltForTheTable) {
    // The table below runs over what the build made: at least the tools every configuration has.
    std::vector<std::string> names;
    for (const Program& p : builtPrograms())
        names.push_back(p.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "bingo-economy"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "bingo-config-server"), names.end());
}

TEST(ProgramCommandLine, HelpPrintsTheUsageOnStandardOutputAndSucceeds) {
    for (const Program& program : builtPrograms()) {
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(program.name + " " + flag);
            const Outcome o = run(program.path, {flag});
            EXPECT_EQ(o.status, 0);
            EXPECT_NE(o.out.find("usage:"), std::string::npos) << o.out;
            EXPECT_EQ(o.err, "");
        }
    }
}

TEST(ProgramCommandLine, AWrongOptionFailsWithOneLineNamingIt) {
    // An unknown option alone, one followed by what looks like its value, and a stray word.
    const std::vector<std::vector<std::string>> wrongs = {
        {"--no-such-option"}, {"--no-such-option", "1"}, {"stray"}};
    for (const Program& program : builtPrograms()) {
        for (const auto& args : wrongs) {
            const std::string culprit = args.back() == "1" ? args.front() : args.back();
            SCOPED_TRACE(program.name + " " + culprit);
            const Outcome o = run(program.path, args);
            EXPECT_EQ(o.status, 2);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(lineCount(o.err), 1u) << o.err;
            EXPECT_NE(o.err.find(culprit), std::string::npos) << o.err;
        }
    }
}

}  // namespace
