#include "running_outputs.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "platform/kernel.h"

namespace velmar {

namespace {

struct RunningFile {
    int hold;
    std::string owner;
    std::string path;  // absolute, as it resolved when the run opened it
    std::optional<std::pair<dev_t, ino_t>> identity;  // once the name held a file
};

// Panels run on the UI thread, but a file tool's worker may end its run from its own: one lock.
struct Registry {
    std::mutex mutex;
    std::vector<RunningFile> files;
    int lastHold = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::string Resolved(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(platform::NormalizePath(path), error);
    if (error) return platform::NormalizePath(path);
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : canonical).string();
}

}  // namespace

RunningOutputHold::RunningOutputHold(std::string owner, const std::vector<std::string>& files) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    id_ = ++registry.lastHold;
    for (const std::string& file : files)
        if (!file.empty()) registry.files.push_back({id_, owner, Resolved(file), std::nullopt});
}

RunningOutputHold& RunningOutputHold::operator=(RunningOutputHold&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void RunningOutputHold::Release() {
    if (id_ == 0) return;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.files, [this](const RunningFile& file) { return file.hold == id_; });
    id_ = 0;
}

std::optional<std::pair<dev_t, ino_t>> RunningOutputHold::FileIdentity(const std::string& path) const {
    const std::string resolved = Resolved(path);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (const RunningFile& file : registry.files)
        if (file.hold == id_ && file.path == resolved) return file.identity;
    return std::nullopt;
}

void LearnRunningOutputFiles() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (RunningFile& file : registry.files) {
        struct stat info{};
        if (!file.identity && ::stat(file.path.c_str(), &info) == 0) file.identity = {{info.st_dev, info.st_ino}};
    }
}

std::optional<std::string> RunningOutputWriting(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::string native = platform::NormalizePath(path), resolved = Resolved(path);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (const RunningFile& file : registry.files)
        if (file.path == resolved || platform::IsSameFile(native, file.path)) return file.owner;
    return std::nullopt;
}

bool RefuseRunningOutputFile(velmar_ui::UiServices& ui, const std::string& path) {
    const auto owner = RunningOutputWriting(path);
    if (!owner) return false;
    ui.MessageBox({path + " is the file " + *owner + " is writing: wait until it stops, or choose another file",
                   "Velmar File Error"});
    return true;
}

}  // namespace velmar
