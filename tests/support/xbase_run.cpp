#include "xbase_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace qm::test {
namespace {

// A pipe whose ends close with it; no other child inherits them (a child's standard streams
// are copies, which do not close on exec).
class Pipe {
public:
    Pipe() {
        if (::pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool IsOpen() const { return fds_[0] >= 0; }
    int ReadEnd() const { return fds_[0]; }
    int WriteEnd() const { return fds_[1]; }
    void CloseRead() { Close(fds_[0]); }
    void CloseWrite() { Close(fds_[1]); }

private:
    static void Close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fds_[2];
};

// Reads both pipes to their ends at once, so neither fills while the other is waited on.
void ReadBoth(Pipe& out, Pipe& err, std::string& outText, std::string& errText) {
    std::array<pollfd, 2> fds{pollfd{out.ReadEnd(), POLLIN, 0}, pollfd{err.ReadEnd(), POLLIN, 0}};
    std::array<std::string*, 2> texts{&outText, &errText};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            errText += std::string("\npoll: ") + std::strerror(errno);
            return;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                texts[i]->append(buf, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

PerlRun RunPerl(const char* script, const std::vector<std::string>& args) {
    PerlRun run;
    run.command = {"perl", script};
    run.command.insert(run.command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : run.command) argv.push_back(word.data());
    argv.push_back(nullptr);

    Pipe out, err;
    if (!out.IsOpen() || !err.IsOpen()) {
        run.err = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.WriteEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.WriteEnd(), STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "perl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = std::string("could not start perl: ") + std::strerror(spawned);
        return run;
    }
    out.CloseWrite();
    err.CloseWrite();
    ReadBoth(out, err, run.out, run.err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.err += "\nended by signal " + std::to_string(WTERMSIG(status));
    return run;
}

} // namespace

PerlRun RunXBase(const std::vector<std::string>& args) {
    return RunPerl(QM_XBASE_SCRIPT, args);
}

PerlRun RunXBaseIndex(const std::vector<std::string>& args) {
    return RunPerl(QM_MDX_SCRIPT, args);
}

} // namespace qm::test
