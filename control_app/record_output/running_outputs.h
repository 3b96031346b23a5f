// The files Velmar's running outputs write: a recording, a decode to file, a file tool's run. A run
// holds its files from the moment it opens them until it has finished them, and while it does no
// other output may replace them and nothing may load them, under any spelling: a reader would take
// a growing file for a whole one, and a second writer would destroy the take.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velmar_ui/ui_services.h"

namespace velmar {

// One run's hold on the files it writes; given back when the run has finished them (or when the
// hold goes). Movable, not copyable: one run, one hold.
class RunningOutputHold {
public:
    RunningOutputHold() = default;
    // `owner` names the run in boxes ("DV Record", "File Split", ...).
    RunningOutputHold(std::string owner, const std::vector<std::string>& files);
    RunningOutputHold(RunningOutputHold&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    RunningOutputHold& operator=(RunningOutputHold&& other) noexcept;
    RunningOutputHold(const RunningOutputHold&) = delete;
    RunningOutputHold& operator=(const RunningOutputHold&) = delete;
    ~RunningOutputHold() { Release(); }

    void Release();
    bool Held() const { return id_ != 0; }

    // The device and inode `path` (one of the run's files) held when a running output first saw it
    // exist (LearnRunningOutputFiles); none when the run never saw it.
    std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path) const;

private:
    int id_ = 0;
};

// The name of the running output that writes `path`, compared by file identity (device and inode,
// links followed) and by the absolute name each spelling resolves to, so that a link, "./",
// "sub/.." or a hard link is caught, and a file the board has not created yet too.
std::optional<std::string> RunningOutputWriting(const std::string& path);

// Takes the identity of each running output's file the first time its name holds a file (the
// board creates a recording with its first bytes), so that the run finishes that file and no
// other program's file put in its place. The panels' timers call it.
void LearnRunningOutputFiles();

// True, after a box that names `path` and the running output that writes it, when a running
// output writes `path`; false when none does. Every output and every load asks before it names a
// file to the board or opens it.
bool RefuseRunningOutputFile(velmar_ui::UiServices& ui, const std::string& path);

}  // namespace velmar
