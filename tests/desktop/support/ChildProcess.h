#pragma once
// A program started by a test: arguments, extra environment, output to a file, a deadline.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace desktoptest {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // a child still running is killed
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `args`; stdout and stderr go to `outputFile` (empty: /dev/null). The child
    // gets this process's environment with `env` laid over it. `keepFd` stays open in the child.
    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::string& outputFile, const std::map<std::string, std::string>& env = {},
               int keepFd = -1);

    // The exit code once the child has ended within `seconds` (times BINGO_TEST_SLOWDOWN: a hang
    // guard); nullopt while it runs. A child killed by a signal reports 128 + the signal.
    std::optional<int> waitFor(double seconds);
    bool running();
    void terminate();  // SIGTERM, then SIGKILL after 5 s
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::optional<int> m_exit;
};

// Runs a program to its end (or kills it after `seconds` times BINGO_TEST_SLOWDOWN); returns its exit
// code and fills `output`.
std::optional<int> runProgram(const std::string& program, const std::vector<std::string>& args,
                              double seconds, std::string& output,
                              const std::map<std::string, std::string>& env = {});

std::string readText(const std::string& file);
// The first executable named `name` on PATH, or empty.
std::string findOnPath(const std::string& name);
// A fresh folder under the system's temporary folder.
std::string makeTempDir(const std::string& stem);

// A fresh temporary folder, removed with everything in it at the end of the scope.
class ScopedTempDir {
public:
    explicit ScopedTempDir(const std::string& stem) : m_path(makeTempDir(stem)) {}
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace desktoptest
