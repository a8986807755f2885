/*
 * Starts a program as a child process, waits for it under a deadline and collects its output,
 * beside small helpers for reading files, searching PATH and making temporary folders. start forks
 * and stores the pid; waitFor polls that pid and stores the result in m_exit, which running,
 * terminate and the destructor rely on. Once m_exit is set the pid is neither waited for nor
 * signalled again, since the system may reuse it. runProgram ties these together with an output
 * file in a temporary folder of its own.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/TestScale.h"

extern char** environ;

namespace desktoptest {
namespace {

int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !m_exit)
        terminate();
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& outputFile, const std::map<std::string, std::string>& env,
                         int keepFd) {
    // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // execve takes arrays of raw pointers ended by a null. These point into argStore's strings, so
    // argStore must not change from here on.
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::map<std::string, std::string> merged;
    // Splits at the first '=' only, so A=b=c keeps the value b=c.
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env)
        merged[k] = v;
    std::vector<std::string> envStore;
    for (const auto& [k, v] : merged)
        envStore.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // This descriptor closes by itself at execve; the copies dup2 makes below do not carry that
    // flag and stay open as stdout and stderr.
    int out = outputFile.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                                 : open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return false;
    pid_t pid = fork();
    if (pid < 0) {
        close(out);
        return false;
    }
    if (pid == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        int in = open("/dev/null", O_RDONLY);
        if (in >= 0)
            dup2(in, STDIN_FILENO);
        if (keepFd >= 0) {
            int flags = fcntl(keepFd, F_GETFD);
            fcntl(keepFd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve failed: start still returns true in the parent, and waitFor
        // then reports 127. _exit skips the exit handlers and stdio buffers copied from the
        // parent.
        _exit(127);
    }
    close(out);
    m_pid = pid;
    m_exit.reset();
    return true;
}

std::optional<int> ChildProcess::waitFor(double seconds) {
    if (m_exit || m_pid <= 0)
        return m_exit;
    // A hang guard: longer in the slower builds.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(test_support::guardSeconds(seconds)));
    for (;;) {
        int status = 0;
        pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_exit = exitCodeOf(status);
            return m_exit;
        }
        if (r < 0) {
            m_exit = -1;
            return m_exit;
        }
        // Checked after the poll, so even a wait of 0 seconds asks once; running depends on this.
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool ChildProcess::running() {
    return m_pid > 0 && !waitFor(0);
}

void ChildProcess::terminate() {
    if (m_pid <= 0 || m_exit)
        return;
    kill(m_pid, SIGTERM);
    if (!waitFor(5.0)) {
        kill(m_pid, SIGKILL);
        // SIGKILL cannot be caught; this wait also reaps the child, so that no zombie stays
        // behind.
        waitFor(30.0);
    }
}

std::optional<int> runProgram(const std::string& program, const std::vector<std::string>& args,
                              double seconds, std::string& output,
                              const std::map<std::string, std::string>& env) {
    ScopedTempDir dir("bingo-run");
    const std::string file = dir.path() + "/output.txt";
    ChildProcess child;
    if (!child.start(program, args, file, env))
        return std::nullopt;
    auto code = child.waitFor(seconds);
    // Past the deadline code stays empty even though terminate ends the child, so a hang is not
    // mistaken for an exit; output still gets what was written until then.
    if (!code)
        child.terminate();
    output = readText(file);
    return code;
}

std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string makeTempDir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

ScopedTempDir::~ScopedTempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

}  // namespace desktoptest
