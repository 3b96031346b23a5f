#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commit_steps.h"
#include "platform/kernel.h"

namespace platform {
namespace {

using commit::FolderOf;

// The file a chain of links at `path` ends at: `path` itself when it is no link. Empty, with errno
// ELOOP, for a loop.
std::string FinalTarget(const std::string& path) {
    const auto chain = commit::LinkChain(path);
    if (!chain) return {};
    return chain->empty() ? path : chain->back();
}

}  // namespace

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), temporary_(std::move(other.temporary_)), slot_(other.slot_) {
    other.fd_ = -1;
    other.temporary_.clear();
    other.slot_ = -1;
}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
    if (this != &other) {
        Discard();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        slot_ = other.slot_;
        other.fd_ = -1;
        other.temporary_.clear();
        other.slot_ = -1;
    }
    return *this;
}

bool OutputIsAnInput(const std::string& output, std::initializer_list<std::string> inputs) {
    for (const std::string& input : inputs)
        if (IsSameFile(output, input)) return true;
    return false;
}

bool ReplacingFile::Open(const std::string& name, std::initializer_list<std::string> inputs) {
    Discard();
    // errno says why a name is refused, as it does when the open or the creation fails.
    if (name.empty() || OutputIsAnInput(name, inputs)) {
        errno = name.empty() ? ENOENT : EINVAL;
        return false;
    }
    // A device or a pipe (also behind a link: /dev/stdout) is written into as it is: there is no
    // file to replace, and a rename would put a plain file in the device's place.
    struct stat target {};
    const bool exists = ::stat(name.c_str(), &target) == 0;
    if (exists && (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode) || S_ISFIFO(target.st_mode))) {
        // Not blocking: a pipe nobody reads is refused instead of waited on for ever.
        fd_ = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return false;
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        path_ = name;
        return true;
    }
    const std::string path = FinalTarget(name);
    if (path.empty()) return false;
    // A name that could never be put in place (a folder there, too long, a file for a folder) is
    // refused now rather than after the run, and before any file of its group is replaced.
    struct stat existing {};
    const bool named = path.back() != '/' && ::lstat(path.c_str(), &existing) == 0;
    if (path.back() == '/' || (named && S_ISDIR(existing.st_mode))) {
        errno = EISDIR;
        return false;
    }
    if (!named && errno != ENOENT) return false;
    // The rename needs only the folder's permission; the file's own is what a plain open asks. A
    // file another run has just set aside or replaced is no longer there to ask.
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return false;
    commit::RemoveStaleTemporaries(FolderOf(path));
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = commit::TemporaryNameBeside(path);
        // Known to the signal handler before it exists: a signal right after the open finds it.
        slot_ = commit::AddTemporary(temporary_);
        // The creation mode is the one a plain create would give, the umask applied.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) break;
        const int error = errno;
        commit::RemoveTemporary(slot_);
        slot_ = -1;
        errno = error;
        if (error != EEXIST) break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    // A replaced file keeps its mode: neither widened to the umask's nor narrowed.
    if (exists && S_ISREG(target.st_mode) && ::fchmod(fd_, target.st_mode & 07777) != 0) {
        const int error = errno;
        Discard();
        errno = error;
        return false;
    }
    path_ = path;
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool ReplacingFile::Write(const void* data, std::size_t size) { return fd_ >= 0 && WriteAll(fd_, data, size); }

bool ReplacingFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (fd_ < 0) return false;
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, bytes + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool ReplacingFile::Close() {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
}

bool ReplacingFile::Place() {
    if (temporary_.empty()) return true;  // written into a device or pipe
    if (!commit::Rename(temporary_, path_)) return false;
    commit::RemoveTemporary(slot_);
    slot_ = -1;
    temporary_.clear();
    return true;
}

bool ReplacingFile::Commit() {
    if (fd_ < 0) return false;
    if (!Close() || !Place()) {
        const int error = errno;
        Discard();
        errno = error;
        return false;
    }
    return true;
}

void ReplacingFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    commit::RemoveTemporary(slot_);
    slot_ = -1;
    temporary_.clear();
}

}  // namespace platform
