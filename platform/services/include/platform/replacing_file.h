// The one output writer of every tool: a file written under a temporary name in its own folder
// and renamed onto its name only once it is complete, so a failed, cancelled, killed or concurrent
// run leaves what was there before (or nothing), never a mixed or cut file. A name that is a link
// is written through, as a plain open would: the temporary goes beside the link's final target,
// which is replaced, and the link stays. A replaced file keeps its mode, and a file the caller could
// not open for writing is refused, as a plain open would refuse it. A device or a pipe at the name
// (/dev/null, a FIFO another program reads) is written directly; a pipe nobody reads is refused.
// Files that belong together (a stream and its index) are put in place as one: see output_group.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace platform {

// Writes all bytes to a file descriptor, retrying short and interrupted writes; false on failure.
bool WriteAll(int fd, const void* data, std::size_t size);

// For programs, called once at their start (a library never installs signal handlers): SIGINT,
// SIGTERM, SIGHUP and SIGXFSZ then remove the temporary files of the runs in progress, cut a file
// grown in place back and put back what its group set aside (OutputGroup), before the process ends
// by that signal; while a group is put in place they wait until it is.
void RemoveTemporariesOnSignals();

// Whether `name` (a file name without folder) is the temporary file of a run of process `pid`.
bool IsTemporaryOfProcess(const std::string& name, int pid);

// Whether `output` names one of `inputs` (by identity, links followed: another spelling, a link):
// putting it in place would take that input away, so the writer refuses it.
bool OutputIsAnInput(const std::string& output, std::initializer_list<std::string> inputs);

class OutputGroup;

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() { Discard(); }
    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&& other) noexcept;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file beside `path` (beside its final target when it is a link); false
    // when it cannot be, when the name cannot hold a file (too long, a folder, a loop of links),
    // when the file at `path` may not be written by the caller, or when `path` already names an
    // input (a file the run reads: OutputIsAnInput); errno then says why. Temporaries that runs of
    // ended processes left in that folder (killed with no chance to clean up) are removed first.
    bool Open(const std::string& path, std::initializer_list<std::string> inputs);
    bool Open(const std::string& path, const std::string& input = {}) { return Open(path, {input}); }
    bool IsOpen() const { return fd_ >= 0; }
    // True when all bytes were written.
    bool Write(const void* data, std::size_t size);
    // Rewrites bytes already written (a header completed at the end); false on a pipe or device.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Closes the temporary file and renames it onto the name; false, with the temporary file
    // removed and errno set, when either fails.
    bool Commit();
    // Removes the temporary file (nothing once committed).
    void Discard();

private:
    friend class OutputGroup;
    // Closes the file, keeping the temporary for the group to put in place.
    bool Close();
    // Renames the temporary onto the name (a commit step); a device or pipe needs nothing.
    bool Place();

    int fd_ = -1;
    std::string path_;       // the file replaced: the final target of a link at the name
    std::string temporary_;  // empty when writing straight into a device or pipe
    int slot_ = -1;          // the signal handler's record of the temporary
};

}  // namespace platform
