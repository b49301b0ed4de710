#pragma once
// Helpers for profile tests that need other processes: children that report lines through a pipe, and a
// child with a small file system of its own (a tmpfs in a private mount namespace).
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kap::test {

/// A child process whose lines (written with `say`) the parent reads after it ends.
class Child {
public:
    /// Forks; the child runs `body` and exits with what it returns (it never returns to the caller).
    explicit Child(const std::function<int(Child&)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            out_ = fds[1];
            int code = body(*this);
            ::_exit(code);
        }
        ::close(fds[1]);
        in_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (in_ >= 0) ::close(in_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    /// In the child: one line to the parent (written at once, so that a kill after it keeps it).
    void say(const std::string& line) const {
        std::string l = line + "\n";
        for (size_t done = 0; done < l.size();) {
            ssize_t n = ::write(out_, l.data() + done, l.size() - done);
            if (n <= 0) return;
            done += size_t(n);
        }
    }
    void kill() const { ::kill(pid_, SIGKILL); }
    /// Waits for the end; the exit code, or -signal when killed.
    int wait() {
        if (waited_) return status_;
        int st = 0;
        while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? -WTERMSIG(st) : -1;
        return status_;
    }
    /// In the parent: waits for the child's next line (and returns it; "" when the child ended first).
    std::string readLine() {
        size_t nl;
        char buf[4096];
        while ((nl = pendingText_.find('\n')) == std::string::npos) {
            ssize_t n = ::read(in_, buf, sizeof buf);
            if (n <= 0) return "";
            pendingText_.append(buf, size_t(n));
        }
        std::string line = pendingText_.substr(0, nl);
        pendingText_.erase(0, nl + 1);
        return line;
    }
    /// Every line the child wrote that readLine has not returned (call after wait).
    std::vector<std::string> lines() {
        std::string all = std::move(pendingText_);
        char buf[4096];
        ssize_t n;
        while ((n = ::read(in_, buf, sizeof buf)) > 0) all.append(buf, size_t(n));
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(all.substr(start, nl - start));
        return out;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool waited_ = false;
    int status_ = 0;
    std::string pendingText_;
};

/// Mounts a tmpfs of `kib` KiB at `dir` in a mount namespace of the calling process's own. Returns ""
/// or why the machine does not allow it. Only for a child process: it changes the process's view of mounts.
inline std::string privateTmpfs(const std::filesystem::path& dir, int kib) {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (uid != 0) {
        // Unprivileged: a user namespace of our own makes us root over the mounts we make in it.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "no user namespace (" + std::string(strerror(errno)) + ")";
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return "no mount namespace (" + std::string(strerror(errno)) + ")";
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "cannot make mounts private (" + std::string(strerror(errno)) + ")";
    std::string size = "size=" + std::to_string(kib) + "k";
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) != 0)
        return "cannot mount a tmpfs (" + std::string(strerror(errno)) + ")";
    return "";
}

/// Makes a mounted file system read-only (in the child that mounted it).
inline bool remountReadOnly(const std::filesystem::path& dir) {
    return ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

/// Fills the file system holding `dir` until a write fails for want of space.
inline void fillDisk(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    std::vector<char> block(4096, 'x');
    for (size_t size = block.size(); size >= 1; size /= 2)
        while (::write(fd, block.data(), size) == ssize_t(size)) {
        }
    ::close(fd);
}

}  // namespace kap::test
