// Outputs that belong together, put in place as one: streams (a clip, a cut, the tracks of one
// demultiplexing) and the files that describe them (an index, a track's decoded WAVE file). At every
// moment, whether the run fails at any step, is killed at any instruction or meets another run
// onto the same names, each name holds its old file or this run's, and a description beside a
// stream describes that stream or is absent:
// - every name is checked before anything is replaced (a name too long for the folder fails the
//   run with everything old);
// - a stream named through a link has its descriptions beside the name given, where a reader of
//   that name looks; a description beside each further link and the final target (where a reader
//   given those names looks) is an old one, and goes with the others;
// - the old descriptions go (moved aside) before the first stream takes its place, the new ones
//   come after the last, and the old ones are dropped only then; a failure before any stream is in
//   place puts them back;
// - runs that put groups in place in the same folders do it in turn (a lock on each folder; a
//   folder the user may write but not read cannot be locked, and is written without);
// - SIGINT, SIGTERM, SIGHUP and SIGXFSZ wait while the group is put in place (SignalHold), then end
//   the program as usual.
//
// Test hook: VELMAR_TEST_COMMIT_FAULT=kill:N, fail:N or term:N, read once per process, ends the
// process with SIGKILL, fails the call with EIO, or sends the process SIGTERM, just before the Nth
// rename or unlink by which this process puts outputs in place (ReplacingFile::Commit counts too).
// Tests drive every tool through each N; normal runs never set it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/replacing_file.h"

namespace platform {

// Which file a name held when a run read it: a run that derives a file from it (an index) checks
// that the name still holds that file before its own goes in place.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    static std::optional<FileIdentity> Of(int fd);
    static std::optional<FileIdentity> Of(const std::string& path);
    bool operator==(const FileIdentity&) const = default;
};

class OutputGroup {
public:
    OutputGroup() = default;
    // Without Commit: a stream grown in place is cut back and what was set aside put back; the
    // files themselves discard their temporaries (declare them before the group).
    ~OutputGroup();
    OutputGroup(const OutputGroup&) = delete;
    OutputGroup& operator=(const OutputGroup&) = delete;

    // Files written completely and still open (or discarded: then left out).
    void AddStream(ReplacingFile& file) { streams_.push_back(&file); }
    void AddDescription(ReplacingFile& file) { descriptions_.push_back(&file); }
    // A description an earlier run left at `path` that this run does not write: it goes with the
    // old descriptions.
    void RemoveDescription(const std::string& path) { removed_.push_back(path); }
    // The name of the file that describes a stream of a given name (its index, its decoded WAVE).
    using DescriptionName = std::function<std::string(const std::string& stream)>;
    // The stream this group puts in place, grows or describes anew, by the name the run was given.
    // When that name is a link, the link's further links and final target are other names of the
    // same file: the descriptions `describe` names beside them go with the old descriptions.
    void DescribesStream(const std::string& name, const DescriptionName& describe);
    // The descriptions are of the file at `path` as `identity` found it: when the name holds
    // another file or that file changed, nothing is put in place.
    void RequireUnchanged(const std::string& path, const FileIdentity& identity);
    // For a stream appended to in place (`fd` from `length` on): its old descriptions go aside now,
    // before it grows; a failure, a catchable signal, or the group ending without Commit cut it
    // back to `length` and put them back. Commit keeps the growth.
    bool GrowInPlace(const std::string& path, int fd, std::uint64_t length);

    // Puts the group in place; false with Problem() naming the file and cause when anything fails:
    // every temporary is then gone, and so are the old descriptions of a stream already replaced.
    bool Commit();
    const std::string& Problem() const { return problem_; }

private:
    struct SetAside {
        std::string name, aside;
        int slot = -1;
    };
    std::vector<std::string> Names() const;
    bool CheckNames();
    bool SetOldDescriptionsAside();
    // After a failure: cut back, put back, discard; `streamPlaced` when a new stream is at its
    // name, so that the old descriptions must not return.
    bool Fail(bool streamPlaced);
    void PutAsidesBack();
    void DropAsides();
    void EndGrowth(bool cutBack);

    std::vector<ReplacingFile*> streams_, descriptions_;
    std::vector<std::string> removed_;
    std::vector<SetAside> asides_;
    std::string unchangedPath_;
    std::optional<FileIdentity> unchanged_;
    std::string growthPath_;
    int growthFd_ = -1;
    std::uint64_t growthLength_ = 0;
    int growthSlot_ = -1;
    bool committed_ = false;
    std::string problem_;
};

}  // namespace platform
