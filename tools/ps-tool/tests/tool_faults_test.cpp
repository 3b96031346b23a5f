// What every headless tool says when a file fails it: a write error names the file and the system's
// cause, an input that is a loop of links is refused, and no run that failed exits 0.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ps_testing/ps_test_support.h"
#include "velmar_testing/test_support.h"
#include "wave_format/wave_header.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

std::string Tool(const std::string& name) { return velmar_testing::BinDir() + "/" + name; }

enum class Fault { None, FullDisk, ReadOnlyFolder, LongName };

// Each file a tool writes may hold this many bytes: less than any output of the runs below.
constexpr rlim_t kFullDiskBytes = 200;

// Sets the child up to meet `fault`: a file size limit with SIGXFSZ ignored, so a write past it
// fails with EFBIG as one on a full disk fails; for a read-only folder, no capability that lets root
// write where the modes forbid it (dropped from the bounding set, so the programs it starts lack it).
bool MeetFault(Fault fault) {
    if (fault == Fault::FullDisk) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kFullDiskBytes, kFullDiskBytes};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    if (fault == Fault::ReadOnlyFolder && geteuid() == 0)
        return prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
               prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
    return true;
}

struct Said {
    int status = -1;  // the exit code; -1 when a signal ended the tool
    std::string text;  // standard output and standard error together
};

// Runs a shell command whose tool meets `fault` (a long name is the command's own). Status 125:
// the fault could not be set up.
Said RunMeeting(Fault fault, const std::string& command) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        velmar_testing::EndWithParent(parent);
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        if (!MeetFault(fault)) _exit(125);
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    Said said;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) said.text.append(buffer, std::size_t(n));
        else if (errno != EINTR) break;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) said.status = WEXITSTATUS(status);
    return said;
}

// Whether a folder of mode 0555 refuses a new file to the tools (root without the capability).
bool ReadOnlyFolderRefuses(const std::string& folder) {
    return RunMeeting(Fault::ReadOnlyFolder, "touch " + folder + "/probe 2>/dev/null").status != 0;
}

// The inputs every tool reads: an MPEG-2 clip with start codes on 4-byte boundaries and its index,
// a WAVE file, an MPEG audio stream and a program stream of both.
struct Inputs {
    std::string clip, wave, audio, video, stream, dv;
};

Inputs MakeInputs(const std::string& dir) {
    Inputs in;
    in.video = ps_testing::MakeMpeg2Video(dir, 2);
    in.audio = ps_testing::MakeMpegAudio(dir, "mp2", 48000, 192, 2);
    in.clip = dir + "/clip.mpg";
    ps_testing::WriteFileBytes(in.clip, ps_testing::AlignStartCodes(ps_testing::ReadFileBytes(in.video)));
    EXPECT_EQ(velmar_testing::RunCommand(Tool("clip-tool") + " index " + in.clip + " >/dev/null"), 0);
    in.wave = dir + "/in.wav";
    const std::uint32_t bytes = 48000 * 4;
    const auto header = wav::MakeWavHeader(48000, 2, bytes);
    std::vector<std::uint8_t> wave(header.begin(), header.end());
    for (std::uint32_t i = 0; i < bytes; ++i) wave.push_back(std::uint8_t(i * 7 >> (i % 3)));
    ps_testing::WriteFileBytes(in.wave, wave);
    in.dv = dir + "/in.dv";
    EXPECT_TRUE(
        ps_testing::Ffmpeg("-f lavfi -i testsrc=size=720x576:rate=25 -t 1 -pix_fmt yuv420p -c:v dvvideo -f dv " + in.dv));
    in.stream = dir + "/in.ps";
    EXPECT_EQ(velmar_testing::RunCommand(Tool("ps-tool") + " braxel --type 2 --video " + in.video + " --audio " +
                                         in.audio + " --out " + in.stream + " >/dev/null"),
              0);
    return in;
}

// A name too long for the file system is not made: the run then meets it as its input.
void CopyInto(const std::string& from, const std::string& to) {
    std::error_code tooLong;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, tooLong);
}

}  // namespace

// Each tool on a full disk, into a read-only folder and onto a name too long for the file system:
// the run fails, and its message names the file it could not write and the system's cause.
TEST(ToolFaults, EveryWriteErrorNamesTheFileAndCause) {
    VELMAR_REQUIRE_TOOL("ffmpeg");
    const std::string dir = velmar_testing::TempDir();
    const Inputs in = MakeInputs(dir);
    const std::string clipTool = Tool("clip-tool") + " ", psTool = Tool("ps-tool") + " ";
    struct Case {
        const char* what;
        std::string leaf;     // the output's name in its folder
        std::string command;  // OUT stands for the output
        // The files the run writes, one of which the message names (the output itself unless given).
        std::function<Names(const std::string& out)> files = [](const std::string& out) { return Names{out}; };
        // Puts what the run works on in place beside the output (merge and index work in place).
        std::function<void(const std::string& out)> prepare = [](const std::string&) {};
    };
    const auto beside = [](const std::string& out, const char* extension) {
        return fs::path(out).replace_extension(extension).string();
    };
    const auto withIndex = [&](const char* extension) {
        return [=](const std::string& out) { return Names{out, beside(out, extension)}; };
    };
    const std::string mux = psTool + "braxel --video " + in.video + " --out OUT ";
    const std::string slowEncoder = "env VELMAR_ACM_DRIVERS=none ";
    const Case cases[] = {
        {"split video", "cut.mpg", clipTool + "split " + in.clip + " OUT 00:00:00:00 00:00:01:20", withIndex(".mdb")},
        {"split audio", "cut.wav", clipTool + "split " + in.wave + " OUT 00:00:00:00 00:00:00:20"},
        {"swap", "swapped.mpg", clipTool + "swap " + in.clip + " OUT"},
        {"alpha", "fade.alp", clipTool + "alpha fade OUT --fields 50", withIndex(".adb")},
        {"index", "clip.mpg", clipTool + "index OUT", [&](auto& out) { return Names{beside(out, ".mdb")}; },
         [&](auto& out) { CopyInto(in.clip, out); }},
        {"merge", "a.mpg", clipTool + "merge OUT " + in.clip, withIndex(".mdb"),
         [&](auto& out) {
             CopyInto(in.clip, out);
             CopyInto(beside(in.clip, ".mdb"), beside(out, ".mdb"));
         }},
        {"braxel", "mux.mpg", mux + "--type 2 --audio " + in.audio},
        {"braxel with wave", "mux.mpg", slowEncoder + mux + "--type 2 --audio " + in.wave},
        {"braxel dv", "dv.dv", psTool + "braxel --type 0 --video " + in.dv + " --audio " + in.wave + " --out OUT"},
        {"braxel wave", "audio.mp2", slowEncoder + psTool + "braxel --type 3 --layer 2 --audio " + in.wave + " --out OUT"},
        {"ostrand", "base", psTool + "ostrand " + in.stream + " OUT",
         [](auto& out) { return Names{out + "e0.mpg", out + "c0.mpg"}; }},
        {"ostrand --decode", "base", psTool + "ostrand " + in.stream + " OUT --decode",
         [](auto& out) { return Names{out + "e0.mpg", out + "c0.mpg", out + "e0.mdb", out + "c0.wav"}; }},
        {"mpa-tool enc", "out.mp2", Tool("mpa-tool") + " enc 'enc -l 2 -b 192' " + in.wave + " OUT"},
        {"mpa-tool dec", "out.wav", Tool("mpa-tool") + " dec " + in.audio + " OUT"},
    };
    const std::string readOnly = dir + "/read-only";
    ASSERT_EQ(mkdir(readOnly.c_str(), 0755), 0);
    const struct {
        Fault fault;
        const char* cause;
    } faults[] = {{Fault::FullDisk, "File too large"},
                  {Fault::ReadOnlyFolder, "Permission denied"},
                  {Fault::LongName, "File name too long"}};
    for (const auto& [fault, cause] : faults) {
        chmod(readOnly.c_str(), 0755);
        if (fault == Fault::ReadOnlyFolder) {
            // The folder and what lies in it: a merge appends to A in place.
            for (const Case& c : cases) c.prepare(readOnly + "/" + c.leaf);
            for (const auto& entry : fs::directory_iterator(readOnly)) chmod(entry.path().c_str(), 0444);
            chmod(readOnly.c_str(), 0555);
            if (!ReadOnlyFolderRefuses(readOnly)) {
                // Only root, where it may not drop the capability to override file modes.
                std::printf("[  SKIPPED ] the read-only folder: run as root that keeps CAP_DAC_OVERRIDE\n");
                continue;
            }
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + cause);
            // The long name: 300 characters; for the index builder, which works on a clip that
            // exists, a clip of 255 whose index name is too long.
            const std::string leaf = fault != Fault::LongName ? c.leaf
                                     : c.leaf == "clip.mpg" ? std::string(255, 'n')
                                                             : std::string(300, 'n') + ".mpg";
            const std::string out = (fault == Fault::ReadOnlyFolder ? readOnly : dir) + "/" + leaf;
            if (fault != Fault::ReadOnlyFolder) c.prepare(out);
            std::string command = c.command;
            command.replace(command.find("OUT"), 3, out);
            const Said said = RunMeeting(fault, command);
            EXPECT_NE(said.status, 0) << said.text;
            EXPECT_NE(said.status, -1) << "ended by a signal: " << said.text;
            const Names files = c.files(out);
            EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const std::string& file) {
                return said.text.find(file + ": " + cause) != std::string::npos;
            })) << said.text;
        }
    }
    chmod(readOnly.c_str(), 0755);
}

// A name that is a loop of symbolic links, given as any tool's input: refused with a message and
// exit code 1, never an abort.
TEST(ToolFaults, EveryToolRefusesALinkLoopAsItsInput) {
    VELMAR_REQUIRE_TOOL("ffmpeg");
    const std::string dir = velmar_testing::TempDir();
    const Inputs in = MakeInputs(dir);
    const std::string loop = dir + "/loop";
    for (const char* extension : {"", ".mpg", ".mdb", ".wav"}) {
        ASSERT_EQ(symlink((loop + "-b" + extension).c_str(), (loop + extension).c_str()), 0);
        ASSERT_EQ(symlink((loop + extension).c_str(), (loop + "-b" + extension).c_str()), 0);
    }
    ps_testing::WriteFileBytes(dir + "/indexed-by-a-loop.mpg", ps_testing::ReadFileBytes(in.clip));
    ASSERT_EQ(symlink((loop + ".mdb").c_str(), (dir + "/indexed-by-a-loop.mdb").c_str()), 0);
    const std::string clipTool = Tool("clip-tool") + " ", psTool = Tool("ps-tool") + " ", mpaTool = Tool("mpa-tool") + " ";
    const std::string looped = loop + ": Too many levels of symbolic links";
    const struct {
        std::string command;
        std::string says;
    } cases[] = {
        {clipTool + "split " + loop + ".wav " + dir + "/cut.wav 00:00:00:00 00:00:00:10", loop + ".wav: Too many levels"},
        {clipTool + "split " + dir + "/indexed-by-a-loop.mpg " + dir + "/cut.mpg 00:00:00:00 00:00:00:10",
         dir + "/indexed-by-a-loop.mdb: Too many levels"},
        {clipTool + "index " + loop, looped},
        {clipTool + "swap " + loop + " " + dir + "/swapped", looped},
        {clipTool + "merge " + in.clip + " " + loop, looped},
        {clipTool + "merge " + loop + " " + in.clip, looped},
        {psTool + "braxel --type 2 --video " + loop + " --audio " + in.audio + " --out " + dir + "/mux.mpg",
         "Can't open video file: " + looped},
        {psTool + "braxel --type 2 --video " + in.video + " --audio " + loop + " --out " + dir + "/mux.mpg",
         "Can't open audio file: " + looped},
        {psTool + "ostrand " + loop + " " + dir + "/base --decode", "Can't open video file: " + looped},
        {mpaTool + "enc 'enc -l 2' " + loop + " " + dir + "/out.mp2", looped},
        {mpaTool + "dec " + loop + " " + dir + "/out.wav", looped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const Said said = RunMeeting(Fault::None, c.command);
        EXPECT_EQ(said.status, 1) << said.text;
        EXPECT_NE(said.text.find(c.says), std::string::npos) << said.text;
    }
}
