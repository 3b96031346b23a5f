#include "commit_steps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/replacing_file.h"

namespace platform {
namespace commit {
namespace {

// Links are followed as far as a plain open would follow them, to the file it would write.
constexpr int kMaxLinks = 40;

// ".velmar-<pid>-<n>.tmp", fixed length whatever the destination's name (see replacing_file.cpp).
constexpr char kTemporaryFormat[] = ".velmar-%010d-%08x.tmp";
constexpr std::size_t kTemporaryNameLength = 31;

// Fixed slots the signal handler reads: free (0), being filled or emptied (1), or live (2).
template <typename Entry, std::size_t Count>
class SignalSlots {
public:
    int Add(const Entry& entry) {
        for (std::size_t i = 0; i < Count; ++i) {
            int expected = 0;
            if (!slots_[i].state.compare_exchange_strong(expected, 1)) continue;
            slots_[i].entry = entry;
            slots_[i].state.store(2);
            return int(i);
        }
        return -1;
    }
    void Remove(int slot) {
        if (slot < 0) return;
        int expected = 2;
        if (slots_[std::size_t(slot)].state.compare_exchange_strong(expected, 1)) slots_[std::size_t(slot)].state.store(0);
    }
    template <typename Action>
    void ForEachLive(Action action) {
        for (Slot& slot : slots_)
            if (slot.state.load() == 2) action(slot.entry);
    }

private:
    struct Slot {
        std::atomic<int> state{0};
        Entry entry;
    };
    std::array<Slot, Count> slots_;
};

struct Temporary {
    char path[PATH_MAX];
};
struct Aside {
    char aside[PATH_MAX];
    char name[PATH_MAX];
};
struct Growth {
    int fd;
    off_t length;
};

SignalSlots<Temporary, 64> temporaries;
SignalSlots<Aside, 16> asides;
SignalSlots<Growth, 8> growths;

std::atomic<int> holds{0};
std::atomic<int> deferredSignal{0};

bool Fits(const std::string& path) { return path.size() < PATH_MAX; }

// The clean-up in the order that leaves each group whole: a grown file is cut back before the
// old files beside it return, and the run's temporaries go.
void EndBySignal(int signal) {
    const int saved = errno;
    growths.ForEachLive([](const Growth& growth) { (void)::ftruncate(growth.fd, growth.length); });
    temporaries.ForEachLive([](const Temporary& temporary) { ::unlink(temporary.path); });
    asides.ForEachLive([](const Aside& aside) { ::rename(aside.aside, aside.name); });
    errno = saved;
    // The signal then ends the process as it would have without the handler.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

extern "C" void OnEndingSignal(int signal) {
    // A group being put in place finishes first; the hold ends the program after it.
    if (holds.load() > 0) {
        deferredSignal.store(signal);
        return;
    }
    EndBySignal(signal);
}

// VELMAR_TEST_COMMIT_FAULT=kill:N, fail:N or term:N, read once.
struct Fault {
    char kind[8] = {};
    long step = 0;
};

Fault ReadFault() {
    Fault fault;
    const char* text = std::getenv("VELMAR_TEST_COMMIT_FAULT");
    if (text == nullptr || std::sscanf(text, "%7[a-z]:%ld", fault.kind, &fault.step) != 2) return {};
    return fault;
}

// True when the step is to fail.
bool FaultBeforeStep() {
    static const Fault fault = ReadFault();
    if (fault.step <= 0) return false;
    static std::atomic<long> steps{0};
    if (++steps != fault.step) return false;
    if (std::strcmp(fault.kind, "kill") == 0) ::kill(::getpid(), SIGKILL);
    if (std::strcmp(fault.kind, "term") == 0) ::kill(::getpid(), SIGTERM);
    errno = EIO;
    return std::strcmp(fault.kind, "fail") == 0;
}

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&set, signal);
    return set;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::optional<std::vector<std::string>> LinkChain(const std::string& path) {
    std::vector<std::string> chain;
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return chain;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
        if (n <= 0 || std::size_t(n) >= sizeof target) return chain;
        const std::string next(target, std::size_t(n));
        current = next.front() == '/' ? next : FolderOf(current) + next;
        chain.push_back(current);
    }
    errno = ELOOP;
    return std::nullopt;
}

std::string TemporaryNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    char name[kTemporaryNameLength + 1];
    std::snprintf(name, sizeof name, kTemporaryFormat, int(::getpid()), counter++);
    return FolderOf(path) + name;
}

// Temporaries of processes that no longer exist (killed with -9, a power cut) are removed once per
// folder and process, before the first temporary of this process goes there.
void RemoveStaleTemporaries(const std::string& folder) {
    static std::mutex lock;
    static std::set<std::string> swept;
    {
        std::lock_guard guard(lock);
        if (!swept.insert(folder).second) return;
    }
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        int pid = 0;
        unsigned n = 0;
        char rest = 0;
        if (std::strlen(entry->d_name) != kTemporaryNameLength ||
            std::sscanf(entry->d_name, ".velmar-%d-%x.tm%c", &pid, &n, &rest) != 3 || rest != 'p' || pid <= 0 ||
            pid == ::getpid())
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

int AddTemporary(const std::string& path) {
    if (!Fits(path)) return -1;
    Temporary entry;
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    return temporaries.Add(entry);
}

void RemoveTemporary(int slot) { temporaries.Remove(slot); }

int AddAside(const std::string& aside, const std::string& name) {
    if (!Fits(aside) || !Fits(name)) return -1;
    Aside entry;
    std::memcpy(entry.aside, aside.c_str(), aside.size() + 1);
    std::memcpy(entry.name, name.c_str(), name.size() + 1);
    return asides.Add(entry);
}

void RemoveAside(int slot) { asides.Remove(slot); }

int AddGrowth(int fd, std::uint64_t length) { return growths.Add({fd, off_t(length)}); }

void RemoveGrowth(int slot) { growths.Remove(slot); }

bool Rename(const std::string& from, const std::string& to) {
    return !FaultBeforeStep() && ::rename(from.c_str(), to.c_str()) == 0;
}

bool Unlink(const std::string& path) { return !FaultBeforeStep() && ::unlink(path.c_str()) == 0; }

SignalHold::SignalHold() {
    const sigset_t ending = EndingSignals();
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
    ++holds;
}

SignalHold::~SignalHold() {
    const bool last = --holds == 0;
    // A signal sent to this thread meanwhile is delivered here, to the handler.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    if (const int signal = last ? deferredSignal.exchange(0) : 0; signal != 0) EndBySignal(signal);
}

}  // namespace commit

bool IsTemporaryOfProcess(const std::string& name, int pid) {
    char expected[commit::kTemporaryNameLength + 1];
    std::snprintf(expected, sizeof expected, commit::kTemporaryFormat, pid, 0u);
    return name.size() == commit::kTemporaryNameLength && name.compare(0, 19, expected, 19) == 0 &&
           name.compare(27, 4, ".tmp") == 0;
}

void RemoveTemporariesOnSignals() {
    struct sigaction action {};
    action.sa_handler = commit::OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        struct sigaction previous {};
        // A signal the caller's parent made the program ignore (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace platform
