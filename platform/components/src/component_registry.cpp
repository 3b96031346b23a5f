#include "components/component_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/regular_file.h"
#include "platform/replacing_file.h"

namespace components {
namespace {

ComponentRegistry::Sections Parse(std::istream& in) {
    ComponentRegistry::Sections sections;
    ComponentRegistry::Section* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            current = &sections[line.substr(1, line.size() - 2)];
        } else if (current) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) (*current)[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return sections;
}

std::string Format(const ComponentRegistry::Sections& sections) {
    std::ostringstream out;
    for (const auto& [name, keys] : sections) {
        out << '[' << name << "]\n";
        for (const auto& [key, value] : keys) out << key << '=' << value << '\n';
        out << '\n';
    }
    return out.str();
}

// Holds an exclusive lock on "<registry>.lock" for the lifetime of the object.
class FileLock {
public:
    explicit FileLock(const std::string& path) : fd_(platform::OpenRegularFileDescriptor(path, O_RDWR | O_CREAT)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

// A registry holds a few entries per component library; a larger file is no registry.
constexpr std::size_t kMaxRegistryBytes = 1 << 20;

// The registry's sections; false when a file is there that cannot be read as one (not a regular
// file, unreadable, too large). Missing, it is empty. Never waits: a FIFO at the name is refused.
bool ReadSections(const std::string& path, ComponentRegistry::Sections& sections) {
    std::string bytes;
    const platform::WholeFileRead read = platform::ReadRegularFile(path, kMaxRegistryBytes, bytes);
    if (read != platform::WholeFileRead::Read) {
        sections.clear();
        std::error_code unknown;
        return std::filesystem::status(path, unknown).type() == std::filesystem::file_type::not_found;
    }
    std::istringstream in(bytes);
    sections = Parse(in);
    return true;
}

}  // namespace

std::string ComponentRegistry::DefaultPath() {
    const char* env = std::getenv("VELMAR_COMPONENT_REGISTRY");
    if (env && *env) return env;
    return "components.reg";
}

ComponentRegistry::Sections ComponentRegistry::Read() const {
    Sections sections;
    ReadSections(path_, sections);
    return sections;
}

bool ComponentRegistry::Update(const std::function<void(Sections&)>& change) const {
    FileLock lock(path_ + ".lock");
    if (!lock.Held()) return false;
    // A registry that is there but cannot be read is left as it is, not replaced by one that
    // holds only this change.
    Sections sections;
    if (!ReadSections(path_, sections)) return false;
    change(sections);
    const std::string text = Format(sections);
    platform::ReplacingFile out;
    return out.Open(path_) && out.Write(text.data(), text.size()) && out.Commit();
}

std::optional<std::string> ComponentRegistry::ClsidOfProgId(const std::string& progId) const {
    const auto sections = Read();
    const auto found = sections.find(ProgIdKey(progId));
    if (found == sections.end()) return std::nullopt;
    const auto clsid = found->second.find("CLSID");
    if (clsid == found->second.end()) return std::nullopt;
    return clsid->second;
}

std::optional<std::string> ComponentRegistry::LibraryOfClsid(const std::string& clsid) const {
    const auto sections = Read();
    const auto found = sections.find(ClsidKey(clsid));
    if (found == sections.end()) return std::nullopt;
    const auto library = found->second.find("Library");
    if (library == found->second.end()) return std::nullopt;
    return library->second;
}

std::string ClsidKey(const std::string& clsid) { return "CLSID\\" + clsid; }
std::string ProgIdKey(const std::string& progId) { return "ProgID\\" + progId; }
std::string TypeLibKey(const std::string& libid, const std::string& version) {
    return "TypeLib\\" + libid + "\\" + version;
}

}  // namespace components
