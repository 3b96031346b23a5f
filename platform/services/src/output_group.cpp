#include "platform/output_group.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>

#include "commit_steps.h"

namespace platform {
namespace {

// Another run holds a group's folders only while it renames a few files.
constexpr auto kGroupLockWait = std::chrono::seconds(10);

std::string Why(const std::string& path, int error) { return path + ": " + std::strerror(error != 0 ? error : EIO); }

// The folders of a group's names, locked (flock) in one order, that of their device and inode,
// so that runs onto overlapping folders never wait on each other in a circle.
class FolderLocks {
public:
    explicit FolderLocks(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const std::string folder = commit::FolderOf(name).empty() ? "." : commit::FolderOf(name);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                // A folder the user may write but not read cannot be locked by any run: its files
                // go in place without the lock, as single outputs do.
                if (errno == EACCES) continue;
                problem_ = "cannot lock the folder " + folder + ": " + std::strerror(errno);
                return;
            }
            struct stat info {};
            ::fstat(fd, &info);
            const Folder entry{info.st_dev, info.st_ino, fd, folder};
            if (std::any_of(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.Key() == entry.Key(); })) {
                ::close(fd);
                continue;
            }
            folders_.push_back(entry);
        }
        std::sort(folders_.begin(), folders_.end(), [](const Folder& a, const Folder& b) { return a.Key() < b.Key(); });
        const auto end = std::chrono::steady_clock::now() + kGroupLockWait;
        for (const Folder& folder : folders_) {
            while (::flock(folder.fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                const bool busy = error == EWOULDBLOCK || error == EINTR;
                if (!busy || std::chrono::steady_clock::now() >= end) {
                    problem_ = busy ? "the folder " + folder.name + " stayed locked by another run"
                                    : "cannot lock the folder " + folder.name + ": " + std::strerror(error);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    ~FolderLocks() {
        for (const Folder& folder : folders_) ::close(folder.fd);  // closing a folder releases its lock
    }
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

    bool Held() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }

private:
    struct Folder {
        dev_t device;
        ino_t inode;
        int fd;
        std::string name;
        std::tuple<dev_t, ino_t> Key() const { return {device, inode}; }
    };
    std::vector<Folder> folders_;
    std::string problem_;
};

std::optional<FileIdentity> IdentityOf(const struct stat& info) {
    return FileIdentity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::uint64_t(info.st_size),
                        std::int64_t(info.st_mtim.tv_sec), std::int64_t(info.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileIdentity> FileIdentity::Of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return IdentityOf(info);
}

std::optional<FileIdentity> FileIdentity::Of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return IdentityOf(info);
}

OutputGroup::~OutputGroup() {
    if (committed_ || (growthFd_ < 0 && asides_.empty())) return;
    const commit::SignalHold hold;
    EndGrowth(true);
    PutAsidesBack();
}

void OutputGroup::DescribesStream(const std::string& name, const DescriptionName& describe) {
    const auto chain = commit::LinkChain(name);
    if (!chain) return;  // a loop holds no stream, nor anything beside it
    // The description beside the name itself is the group's own (written, or removed). Another
    // spelling of it is set aside first, and then no longer there to go.
    const std::string own = describe(name);
    for (const std::string& other : *chain)
        if (const std::string description = describe(other); description != own) removed_.push_back(description);
}

void OutputGroup::RequireUnchanged(const std::string& path, const FileIdentity& identity) {
    unchangedPath_ = path;
    unchanged_ = identity;
}

std::vector<std::string> OutputGroup::Names() const {
    std::vector<std::string> names;
    for (const auto* files : {&streams_, &descriptions_})
        for (const ReplacingFile* file : *files)
            if (!file->temporary_.empty()) names.push_back(file->path_);
    names.insert(names.end(), removed_.begin(), removed_.end());
    if (!growthPath_.empty()) names.push_back(growthPath_);
    return names;
}

bool OutputGroup::CheckNames() {
    for (const std::string& name : Names()) {
        struct stat info {};
        const bool removed = std::find(removed_.begin(), removed_.end(), name) != removed_.end();
        if (::lstat(name.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode) || removed) continue;
            errno = EISDIR;
        } else if (errno == ENOENT) {
            continue;
        }
        problem_ = Why(name, errno);
        return false;
    }
    return true;
}

bool OutputGroup::SetOldDescriptionsAside() {
    std::vector<std::string> names;
    for (const ReplacingFile* file : descriptions_)
        if (!file->temporary_.empty()) names.push_back(file->path_);
    for (const std::string& name : removed_) {
        // Only a file an earlier run could have left: a folder or a device of that name stays.
        struct stat info {};
        if (::lstat(name.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            names.push_back(name);
    }
    for (const std::string& name : names) {
        SetAside entry{name, commit::TemporaryNameBeside(name)};
        // Known to the signal handler first: a signal right after the rename puts it back.
        entry.slot = commit::AddAside(entry.aside, name);
        if (commit::Rename(name, entry.aside)) {
            asides_.push_back(entry);
            continue;
        }
        const int error = errno;
        commit::RemoveAside(entry.slot);
        if (error == ENOENT) continue;
        problem_ = Why(name, error);
        return false;
    }
    return true;
}

void OutputGroup::PutAsidesBack() {
    for (const SetAside& entry : asides_) {
        if (!commit::Rename(entry.aside, entry.name)) ::unlink(entry.aside.c_str());
        commit::RemoveAside(entry.slot);
    }
    asides_.clear();
}

void OutputGroup::DropAsides() {
    // One that cannot be removed now is a temporary of an ended process to the next run.
    for (const SetAside& entry : asides_) {
        commit::Unlink(entry.aside);
        commit::RemoveAside(entry.slot);
    }
    asides_.clear();
}

void OutputGroup::EndGrowth(bool cutBack) {
    if (growthFd_ < 0) return;
    if (cutBack) (void)::ftruncate(growthFd_, off_t(growthLength_));
    commit::RemoveGrowth(growthSlot_);
    growthFd_ = -1;
    growthSlot_ = -1;
}

bool OutputGroup::Fail(bool streamPlaced) {
    EndGrowth(!streamPlaced);
    if (streamPlaced) DropAsides();
    else PutAsidesBack();
    for (const auto* files : {&streams_, &descriptions_})
        for (ReplacingFile* file : *files) file->Discard();
    return false;
}

bool OutputGroup::GrowInPlace(const std::string& path, int fd, std::uint64_t length) {
    growthPath_ = path;
    const FolderLocks locks(Names());
    if (!locks.Held()) {
        problem_ = locks.Problem();
        return false;
    }
    const commit::SignalHold hold;
    if (!CheckNames() || !SetOldDescriptionsAside()) {
        PutAsidesBack();
        return false;
    }
    growthFd_ = fd;
    growthLength_ = length;
    growthSlot_ = commit::AddGrowth(fd, length);
    return true;
}

bool OutputGroup::Commit() {
    // Every byte is written before anything goes in place.
    for (const auto* files : {&streams_, &descriptions_})
        for (ReplacingFile* file : *files)
            if (!file->Close()) {
                problem_ = Why(file->path_, errno);
                return Fail(false);
            }
    const FolderLocks locks(Names());
    if (!locks.Held()) {
        problem_ = locks.Problem();
        return Fail(false);
    }
    const commit::SignalHold hold;
    if (!CheckNames()) return Fail(false);
    if (unchanged_ && FileIdentity::Of(unchangedPath_) != unchanged_) {
        problem_ = unchangedPath_ + ": changed while this run read it";
        return Fail(false);
    }
    // A stream grown in place set its old descriptions aside before it grew.
    if (growthFd_ < 0 && !SetOldDescriptionsAside()) return Fail(false);
    bool streamPlaced = false;
    for (ReplacingFile* stream : streams_) {
        const bool renamed = !stream->temporary_.empty();  // not a discarded file, nor a device
        if (!stream->Place()) {
            problem_ = Why(stream->path_, errno);
            return Fail(streamPlaced);
        }
        streamPlaced = streamPlaced || renamed;
    }
    for (ReplacingFile* description : descriptions_) {
        if (!description->Place()) {
            problem_ = Why(description->path_, errno);
            return Fail(streamPlaced);
        }
    }
    EndGrowth(false);
    DropAsides();
    committed_ = true;
    return true;
}

}  // namespace platform
