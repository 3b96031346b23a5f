// What the output writer and the output groups share: temporary names, the records the signal
// handler reads to leave the outputs whole when a catchable signal ends the program, the renames
// and unlinks that put outputs in place (the one place the test hook reaches), and the hold on
// catchable signals while a group is put in place.
#pragma once

#include <signal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::commit {

// The folder part of `path` with its slash ("" for a bare name).
std::string FolderOf(const std::string& path);
// The names a chain of links at `path` passes through after `path` itself, as far as a plain open
// follows them: every further link, then the final target (none when `path` is no link). nullopt,
// with errno ELOOP, for a loop.
std::optional<std::vector<std::string>> LinkChain(const std::string& path);
// A fresh ".velmar-PID-N.tmp" beside `path`.
std::string TemporaryNameBeside(const std::string& path);
// Removes the temporaries that ended processes left in `folder` (once per folder and process).
void RemoveStaleTemporaries(const std::string& folder);

// What a signal handler undoes before the program ends, each kept in a fixed slot it can read
// without allocating. Add returns the slot (-1 when none is free or the name does not fit: then
// only the stale sweep of a later run removes a temporary); Remove(-1) does nothing.
// A temporary of a run in progress: removed.
int AddTemporary(const std::string& path);
void RemoveTemporary(int slot);
// An old file a group moved aside to a temporary name before its stream grows in place: put
// back at its name.
int AddAside(const std::string& aside, const std::string& name);
void RemoveAside(int slot);
// A file grown in place from `length` on: cut back to it.
int AddGrowth(int fd, std::uint64_t length);
void RemoveGrowth(int slot);

// The steps of a commit. Each may meet the test hook first (VELMAR_TEST_COMMIT_FAULT, see
// output_group.h): the process ends by SIGKILL there, the step fails with EIO, or SIGTERM comes.
bool Rename(const std::string& from, const std::string& to);
bool Unlink(const std::string& path);

// Held while a group is put in place: SIGINT, SIGTERM, SIGHUP and SIGXFSZ wait (blocked in this
// thread; the handler defers them when another thread takes them) and end the program, with its
// usual clean-up, once the last hold is released.
class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t previous_;
};

}  // namespace platform::commit
