// install-update PACKAGE SIGNATURE: installs one update of the client with root rights given
// by pkexec or sudo.
//
// The caller is not trusted. The user's shell has checked the package already, but any process
// of that user can run this helper with a package of its own, and the files stay writable by
// the user after that check. So the helper copies both files into a folder only root can reach,
// checks the copy's signature against the key installed beside this program (a root-owned file
// written at build time, never one named by the caller or the environment), checks that the
// copy is a package of the client, and installs that copy and nothing else.
#include "minisign_verify.hpp"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kPackageName = "ostrel";
constexpr const char* kKeyFile = "update-key.pub";
constexpr const char* kStagingBase = "/var/cache";
constexpr const char* kPath = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
constexpr off_t kSignatureLimit = 64 * 1024;
constexpr off_t kPackageLimit = off_t{1} << 30;
constexpr int kUsage = 2;
constexpr int kRefused = 3;

// Thrown to end the helper; unwinding removes the staging folder on the way out.
struct Refusal {
    std::string message;
};

[[noreturn]] void refuse(const std::string& message) {
    throw Refusal{message};
}

// Root-owned and writable by nobody else: a file another user could have placed or changed
// says nothing about which packages to trust.
bool root_only_writable(const struct stat& st) {
    return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string own_dir() {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        refuse("Cannot find the update installer's own folder");
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

ostrel::MinisignKey installed_key() {
    const std::string dir = own_dir();
    const std::string path = dir + "/" + kKeyFile;
    struct stat dir_st {};
    if (stat(dir.c_str(), &dir_st) != 0 || !root_only_writable(dir_st))
        refuse("The update installer's folder is not owned by root");
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        refuse("No public key for updates is installed");
    struct stat st {};
    std::string text(4096, '\0');
    ssize_t n = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && root_only_writable(st))
        n = read(fd, text.data(), text.size());
    close(fd);
    if (n < 0)
        refuse("The public key for updates is not a root-owned file");
    text.resize(static_cast<std::size_t>(n));
    auto key = ostrel::parse_minisign_key(text);
    if (!key)
        refuse("The installed public key for updates is malformed");
    return *key;
}

// Opens a file the caller named, as itself: a regular file, not through a link, and not a
// pipe that could keep the helper waiting.
int open_given(const char* path, off_t limit, off_t& size) {
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        refuse(std::string("Cannot read ") + path + ": " + std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        refuse(std::string("Not a regular file: ") + path);
    if (st.st_size > limit)
        refuse(std::string("Too large: ") + path);
    size = st.st_size;
    return fd;
}

// The root-only folder that holds the copies; removed with them when the helper ends.
class Staging {
  public:
    Staging() {
        std::string pattern = std::string(kStagingBase) + "/ostrel-update-XXXXXX";
        if (!mkdtemp(pattern.data())) // mode 0700
            refuse(std::string("Cannot make a private folder for the update: ") +
                   std::strerror(errno));
        dir_ = pattern;
    }
    ~Staging() {
        for (const auto& f : files_)
            unlink(f.c_str());
        rmdir(dir_.c_str());
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    std::string file(const char* name) {
        files_.push_back(dir_ + "/" + name);
        return files_.back();
    }

  private:
    std::string dir_;
    std::vector<std::string> files_;
};

ostrel::MinisignSignature read_signature(const char* path) {
    off_t size = 0;
    const int fd = open_given(path, kSignatureLimit, size);
    std::string text(static_cast<std::size_t>(kSignatureLimit), '\0');
    const ssize_t n = read(fd, text.data(), text.size());
    close(fd);
    if (n < 0)
        refuse(std::string("Cannot read ") + path);
    text.resize(static_cast<std::size_t>(n));
    auto signature = ostrel::parse_minisign_signature(text);
    if (!signature)
        refuse("Update refused: the signature is malformed");
    return *signature;
}

// Copies the package into the staging folder and checks the signature over exactly the bytes
// written there, so what is checked is what dpkg gets.
void copy_and_verify(const char* source, const std::string& target, ostrel::MinisignVerifier& v) {
    off_t size = 0;
    const int in = open_given(source, kPackageLimit, size);
    const int out =
        open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        refuse("Cannot copy the update: " + std::string(std::strerror(errno)));
    std::vector<unsigned char> buffer(64 * 1024);
    off_t total = 0;
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse("Cannot read the update: " + std::string(std::strerror(errno)));
        if (n == 0)
            break;
        total += n;
        if (total > kPackageLimit)
            refuse("The update is too large");
        v.update(buffer.data(), static_cast<std::size_t>(n));
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                refuse("Cannot copy the update: " + std::string(std::strerror(errno)));
            done += w;
        }
    }
    close(in);
    if (close(out) != 0)
        refuse("Cannot copy the update: " + std::string(std::strerror(errno)));
    if (!v.finish())
        refuse("Update refused: " + v.error());
}

// Runs a program of the system with a fixed environment; `output`, when given, receives its
// standard output. Returns the exit status, or -1 when it did not exit normally.
int run(std::vector<std::string> argv, std::string* output) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::string path = kPath;
    char* env[] = {path.data(), nullptr};
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe2(pipe_fds, O_CLOEXEC) != 0)
            refuse("Cannot start " + argv[0]);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        close(pipe_fds[1]);
        if (spawned == 0) {
            std::array<char, 4096> chunk{};
            ssize_t n = 0;
            while ((n = read(pipe_fds[0], chunk.data(), chunk.size())) > 0 ||
                   (n < 0 && errno == EINTR))
                if (n > 0 && output->size() < 64 * 1024)
                    output->append(chunk.data(), static_cast<std::size_t>(n));
        }
        close(pipe_fds[0]);
    }
    if (spawned != 0)
        refuse("Cannot start " + argv[0] + ": " + std::strerror(spawned));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv) {
    umask(077);
    if (argc != 3) {
        std::fprintf(stderr, "usage: install-update PACKAGE.deb PACKAGE.deb.minisig\n");
        return kUsage;
    }
    try {
        const ostrel::MinisignKey key = installed_key();
        ostrel::MinisignVerifier verifier(key, read_signature(argv[2]));
        Staging staging;
        const std::string package = staging.file("update.deb");
        copy_and_verify(argv[1], package, verifier);

        std::string name;
        if (run({"/usr/bin/dpkg-deb", "--field", package, "Package"}, &name) != 0)
            refuse("Update refused: not a Debian package");
        while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
            name.pop_back();
        if (name != kPackageName)
            refuse("Update refused: not an update of the Ostrel client: " + name);
        const int status = run({"/usr/bin/dpkg", "--install", "--", package}, nullptr);
        return status < 0 ? 1 : status;
    } catch (const Refusal& r) {
        std::fprintf(stderr, "%s\n", r.message.c_str());
        return kRefused;
    }
}
