#include "record_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "board_link/command_line.h"
#include "index_formats/picture_index.h"
#include "start_codes/start_codes.h"
#include "board_link/format.h"
#include "platform/kernel.h"
#include "platform/regular_file.h"
#include "running_outputs.h"

namespace velmar {

namespace {

constexpr int kTickMs = 100;
constexpr const char* kFileError = "Velmar File Error";
// The folders the board start-up and the service loop read by relative name: parking clips,
// microcode, I2C tables and DSP code.
constexpr const char* kDataFolders[] = {"mpeg", "ucode", "i2c"};
// A data folder holds a few dozen files; a huge one is not searched past this many entries.
constexpr int kDataFolderEntryLimit = 4096;

bool IsDataFile(const std::string& path) {
    namespace fs = std::filesystem;
    for (const char* folder : kDataFolders) {
        // The folder in the working directory, and the build's run directory's when that is where
        // the programs find their data.
        for (const std::string& place : {std::string(folder), platform::DataFilePath(folder)}) {
            std::error_code error;
            fs::directory_iterator entries(place, error);
            int seen = 0;
            for (; !error && entries != fs::directory_iterator() && seen < kDataFolderEntryLimit;
                 entries.increment(error), ++seen)
                if (platform::IsSameFile(path, entries->path().string())) return true;
        }
    }
    return false;
}

}  // namespace

bool OutputIsNoInput(velmar_ui::UiServices& ui, const std::string& path, const std::vector<std::string>& inUse) {
    if (RefuseRunningOutputFile(ui, path)) return false;
    const std::string native = platform::NormalizePath(path);
    bool read = IsDataFile(native);
    for (const std::string& input : inUse)
        read = read || platform::IsSameFile(native, platform::NormalizePath(input));
    if (!read) return true;
    ui.MessageBox(
        {Format("%s is a clip, index, list or data file Velmar reads: choose another output", path.c_str()),
         kFileError});
    return false;
}

bool OutputPathUsable(velmar_ui::UiServices& ui, const std::string& path, const std::vector<std::string>& inUse) {
    if (!BoardTakesPath(ui, path)) return false;
    const std::filesystem::path folder = std::filesystem::path(platform::NormalizePath(path)).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        ui.MessageBox({Format("Can't create %s: its folder does not exist", path.c_str()), kFileError});
        return false;
    }
    return OutputIsNoInput(ui, path, inUse) && OutputCreatable(ui, path);
}

bool OutputCreatable(velmar_ui::UiServices& ui, const std::string& path) {
    const std::string native = platform::NormalizePath(path);
    struct stat info{};
    int error = 0;
    if (::lstat(native.c_str(), &info) == 0) {
        // What is there is the overwrite question's and the other checks' to judge, unless it is a
        // regular file this process may not write.
        if (!S_ISREG(info.st_mode) || ::access(native.c_str(), W_OK) == 0) return true;
        error = errno;
    } else {
        // A new file made and taken away at once: the one sure answer to whether the folder takes it.
        const int fd = platform::OpenRegularFileDescriptor(native, O_WRONLY | O_CREAT | O_EXCL);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(native.c_str());
            return true;
        }
        error = errno;
    }
    ui.MessageBox({Format("Can't create %s: %s", path.c_str(), std::generic_category().message(error).c_str()),
                   kFileError});
    return false;
}

bool OutputsAreTwoFiles(velmar_ui::UiServices& ui, const std::string& video, const std::string& audio) {
    namespace fs = std::filesystem;
    const auto resolved = [](const std::string& path) {
        std::error_code error;
        const fs::path absolute = fs::absolute(platform::NormalizePath(path), error);
        const fs::path canonical = fs::weakly_canonical(absolute, error);
        return error ? absolute.lexically_normal() : canonical;
    };
    const std::string videoFile = platform::NormalizePath(video), audioFile = platform::NormalizePath(audio);
    if (!platform::IsSameFile(videoFile, audioFile) && resolved(video) != resolved(audio)) return true;
    ui.MessageBox({Format("%s is the video output as well: choose another audio output", audio.c_str()), kFileError});
    return false;
}

bool ConfirmOverwrite(velmar_ui::UiServices& ui, const std::string& path, bool deleteIt) {
    const std::string native = platform::NormalizePath(path);
    std::error_code error;
    if (!std::filesystem::exists(native, error)) return true;
    // Removing whatever the name reaches would take away a device node, a pipe, a folder or a link.
    if (deleteIt && !std::filesystem::is_regular_file(std::filesystem::symlink_status(native, error))) {
        ui.MessageBox({Format("%s is not a regular file and is not overwritten", path.c_str()), kFileError});
        return false;
    }
    const auto answer = ui.MessageBox({"File Already Exists Do You Wish to Overwrite?", "Velmar File Warning?",
                                       velmar_ui::BoxButtons::YesNo, velmar_ui::BoxIcon::Question});
    if (answer != velmar_ui::BoxAnswer::Yes) return false;
    if (deleteIt && !(std::filesystem::remove(native, error) && !error)) {
        ui.MessageBox({"Error Overwriting File. Try Deleting the File First", kFileError});
        return false;
    }
    return true;
}

bool BoardTakesPath(velmar_ui::UiServices& ui, const std::string& path) {
    const auto refusal = BoardPathRefusal(path);
    if (!refusal) return true;
    if (PathCharacters(path) > kMaxBoardPathChars)
        ui.MessageBox({Format("The path is longer than %d characters:\n%s", static_cast<int>(kMaxBoardPathChars),
                              path.c_str()),
                       kFileError});
    else
        ui.MessageBox({Format("The board cannot take the path %s: %s", path.c_str(), refusal->c_str()), kFileError});
    return false;
}

bool WaitForDrain(velmar_ui::UiServices& ui, const std::function<int()>& quietTicks, const std::function<void()>& tick,
                  const std::function<bool()>& ended) {
    int endingTicks = 0;  // since the program was told to end
    for (int ticks = 0; quietTicks() < kDrainQuietTicks; ++ticks) {
        if (ui.ProgramEnding()) ++endingTicks;
        if (ticks >= kDrainWaitLimitTicks || endingTicks > kDrainEndingTicks || (ended && ended())) return false;
        ui.Sleep(kTickMs);
        tick();
    }
    return true;
}

std::uint32_t RecordSampleRate(int rateCode) {
    switch (rateCode & 3) {
    case 0: return 32000;
    case 1: return 44100;
    default: return 48000;
    }
}

std::array<std::uint8_t, wav::kWavHeaderSize> WavHeader(std::uint64_t fileSize, std::uint32_t sampleRate) {
    const std::uint64_t data = fileSize > wav::kWavHeaderSize ? fileSize - wav::kWavHeaderSize : 0;
    return wav::MakeWavHeader(sampleRate, 2, data);
}

bool WriteWavHeaderOver(const std::string& path, std::uint32_t sampleRate) {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    if (error) {
        errno = error.value();
        return false;
    }
    std::FILE* file = platform::OpenRegularFile(path, "r+b").release();
    if (!file) return false;
    const auto header = WavHeader(size, sampleRate);
    // A file shorter than the header grows to it, so that what is there reads as a WAVE file.
    const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) errno = writeError;
    return closed && written;
}

bool WriteWavHeaderRetrying(velmar_ui::UiServices& ui, const std::string& path, const std::string& name,
                            std::uint32_t sampleRate) {
    const std::string native = platform::NormalizePath(path);
    int cause = 0;
    for (int attempt = 0; attempt < kWavOpenAttempts; ++attempt) {
        errno = 0;
        if (WriteWavHeaderOver(native, sampleRate)) return true;
        cause = errno != 0 ? errno : EIO;
        ui.Sleep(kTickMs);
    }
    // The cause tells the operator whether the file is gone, closed to them or the disk is full.
    ui.MessageBox({Format("Can't write the WAVE header of %s: %s", name.c_str(), std::strerror(cause)), kFileError});
    return false;
}

bool FinishesItsOwnFile(const RunningOutputHold& hold, const std::string& path,
                        const std::function<void(velmar_ui::MessageBoxSpec)>& inform) {
    const auto identity = hold.FileIdentity(path);
    if (!identity) return true;
    struct stat info{};
    if (::stat(platform::NormalizePath(path).c_str(), &info) == 0 && info.st_dev == identity->first &&
        info.st_ino == identity->second)
        return true;
    inform({Format("%s was replaced or removed while it was recorded and is left as it is", path.c_str()),
            kFileError});
    return false;
}

bool TrimToWholeUnits(const std::string& path, std::uint64_t headerBytes, std::uint64_t unitBytes) {
    const std::string native = platform::NormalizePath(path);
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(native, error);
    if (error || unitBytes == 0) return false;
    if (size <= headerBytes) return true;
    const std::uint64_t whole = headerBytes + (size - headerBytes) / unitBytes * unitBytes;
    if (whole == size) return true;
    std::filesystem::resize_file(native, whole, error);
    return !error;
}

namespace {

// A group of an encoder's recording and what follows it fits in far less; a file that does not is
// left as it is.
constexpr std::uint64_t kIndexedTailLimit = 64ull << 20;

std::optional<std::vector<std::uint8_t>> ReadRange(const std::string& path, std::uint64_t from, std::uint64_t bytes) {
    std::FILE* file = platform::OpenRegularFile(path, "rb").release();
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> data(bytes);
    const bool read = std::fseek(file, static_cast<long>(from), SEEK_SET) == 0 &&
                      std::fread(data.data(), 1, data.size(), file) == data.size();
    std::fclose(file);
    if (!read) return std::nullopt;
    return data;
}

// Where the first `pictures` pictures of the group at the start of `group` end: at the next
// picture, group or sequence header, or after a sequence end; nothing when the group runs to the
// end of the data.
std::optional<std::uint64_t> EndOfPictures(const std::vector<std::uint8_t>& group, std::size_t pictures) {
    std::size_t seen = 0;
    for (std::size_t at = start_codes::FindStartCode(group.data(), group.size(), 4); at < group.size();
         at = start_codes::FindStartCode(group.data(), group.size(), at + 4)) {
        const std::uint8_t code = group[at + 3];
        if (code == start_codes::kPicture && ++seen > pictures) return at;
        if ((code == start_codes::kSequenceHeader || code == start_codes::kGroup) && seen > 0) return at;
        if (code == start_codes::kSequenceEnd) return at + 4;
    }
    return std::nullopt;
}

}  // namespace

bool TrimToIndexedPictures(const std::string& videoPath, const std::string& indexPath) {
    const std::string video = platform::NormalizePath(videoPath), index = platform::NormalizePath(indexPath);
    std::error_code error;
    const std::uint64_t indexBytes = std::filesystem::file_size(index, error);
    if (error || indexBytes > kIndexedTailLimit) return false;
    const auto records = ReadRange(index, 0, indexBytes);
    if (!records) return false;
    const auto pictures = index_formats::DecodePictureIndex(*records);
    if (pictures.empty()) return false;
    const std::uint64_t groupStart = pictures.back().GroupByteOffset();
    std::size_t inGroup = 0;
    for (const auto& picture : pictures) inGroup += picture.groupStartWords == pictures.back().groupStartWords;
    const std::uint64_t size = std::filesystem::file_size(video, error);
    if (error || groupStart + 4 > size || size - groupStart > kIndexedTailLimit) return false;
    auto group = ReadRange(video, groupStart, size - groupStart);
    if (!group) return false;
    // The board's words may be stored byte-reversed: the group's sequence header tells which.
    const std::uint8_t* head = group->data();
    const bool reversed = head[0] == start_codes::kSequenceHeader && head[1] == 1 && head[2] == 0 && head[3] == 0;
    if (reversed)
        for (std::size_t word = 0; word + 4 <= group->size(); word += 4) std::reverse(&(*group)[word], &(*group)[word + 4]);
    if ((*group)[0] != 0 || (*group)[1] != 0 || (*group)[2] != 1 || (*group)[3] != start_codes::kSequenceHeader)
        return false;
    auto end = EndOfPictures(*group, inGroup);
    if (!end) return true;
    // A reversed file is cut at a word, as the board wrote it.
    if (reversed) *end = (*end + 3) / 4 * 4;
    std::filesystem::resize_file(video, groupStart + std::min<std::uint64_t>(*end, group->size()), error);
    return !error;
}

}  // namespace velmar
