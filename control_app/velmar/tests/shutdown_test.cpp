// SIGTERM, SIGINT and SIGHUP end Velmar within a bound whatever is on screen: the box a start-up
// without a board shows, a dialog, a recording (which ends as STOP ends it, its files agreeing).
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "alpha_stream/alpha_generators.h"
#include "file_tool_dialogs/file_tool_ids.h"
#include "index_builder/index_builder.h"
#include "file_tool_dialogs/qt/file_tool_windows.h"
#include "file_tool_dialogs/tool_run_dlg.h"
#include "platform/profile.h"
#include "platform/shared_lock.h"
#include "program_runner.h"
#include "record_output/record_output.h"
#include "velmar_ui/testing/fake_ui_services.h"
#include "ps_testing/ps_test_support.h"
#include "record_frame_on_board.h"
#include "shell/menu_ids.h"
#include "velmar/termination_signal.h"
#include "velmar_ui_qt/test_app.h"

namespace velmar {
namespace {

using namespace std::chrono_literals;

constexpr auto kEndBound = 5s;

TEST(Shutdown, SignalsEndVelmarWhateverIsOnScreen) {
    // No software board: the demo-mode box waits for an OK while the signal comes, and a second
    // signal is as good as the first once a box has taken one.
    const std::string bin = velmar_testing::BinDir();
    const struct {
        const char* panel;
        int signal;
        int count;
    } boxes[] = {{"-mp", SIGTERM, 1}, {"-mp", SIGINT, 1}, {"-mr", SIGHUP, 1}, {"-mr", SIGTERM, 2}};
    for (const auto& c : boxes) {
        SCOPED_TRACE(std::string(c.panel) + " signal " + std::to_string(c.signal) + " x" + std::to_string(c.count));
        const std::string dir = velmar_testing::TempDir(), ini = dir + "/DEMO.INI";
        std::ofstream(ini) << "[BOARD1]\n";
        const pid_t velmar = program_runner::Start({bin + "/Velmar", "-1", c.panel}, ini, dir + "/velmar.txt");
        // Its event loop answers the socket only from within the box: the panel's start-up waits in it.
        ASSERT_TRUE(program_runner::Answers(60s)) << program_runner::ReadText(dir + "/velmar.txt");
        int code = -1;
        for (int i = 0; i < c.count && code == -1; ++i) {
            kill(velmar, c.signal);
            code = program_runner::WaitExit(velmar, kEndBound);
        }
        if (code == -1) program_runner::Stop(velmar);
        EXPECT_EQ(code, 0) << "-1: still running; 128: ended by the signal\n" << program_runner::ReadText(dir + "/velmar.txt");
    }

    // Recording, with a file chooser open over the frame: both go, the recording ends whole.
    VELMAR_REQUIRE_TOOL("ffprobe");
    velmar_ui_qt::TestAppOnScreen(1280, 1024);
    const std::string dir = velmar_testing::TempDir() + "/shutdown-recording";
    std::filesystem::create_directories(dir);
    RecordingFiles files(dir);
    {
        RecordFrameOnBoard on(dir);
        const EndOnSignals endOnSignals(*on.frame);
        ASSERT_TRUE(on.Open()) << ::testing::PrintToString(on.boxes);
        ASSERT_FALSE(on.panel->DemoMode());
        ASSERT_TRUE(on.Record()) << ::testing::PrintToString(on.boxes);
        bool chooserClosed = false;
        QTimer::singleShot(0, on.frame, [&] {
            QTimer::singleShot(200, [] { std::raise(SIGTERM); });
            QFileDialog chooser(on.frame);
            chooser.exec();
            chooserClosed = true;
        });
        // What keeps the test from waiting for ever when the signal is lost.
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        bound.start(std::chrono::milliseconds(kEndBound).count());
        EXPECT_EQ(QApplication::exec(), 0) << "the frame did not close within the bound";
        EXPECT_TRUE(chooserClosed);
        EXPECT_FALSE(on.frame->isVisible());
    }
    ExpectRecordingAgrees(files);
}

// Velmar started with its own prefix for shared objects, so that what it leaves behind is told
// apart from this test process's own.
class OwnPrefix {
public:
    explicit OwnPrefix(const std::string& name) {
        if (const char* outer = std::getenv("VELMAR_NAME_PREFIX")) outer_ = outer;
        prefix_ = outer_ + name + "_";
        setenv("VELMAR_NAME_PREFIX", prefix_.c_str(), 1);
    }
    ~OwnPrefix() {
        setenv("VELMAR_NAME_PREFIX", outer_.c_str(), 1);
        velmar_testing::RemoveSharedObjects(prefix_);
    }
    // The shared memory objects and sockets of that prefix still there.
    std::vector<std::string> Left() const {
        std::vector<std::string> left;
        for (const auto& folder : {std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path()}) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                if (entry.path().filename().string().starts_with(prefix_)) left.push_back(entry.path().string());
        }
        return left;
    }

private:
    std::string outer_;
    std::string prefix_;
};

// Whether process `pid` ignores ("SigIgn") or catches ("SigCgt") `signal`, as the kernel reports it.
bool SignalIs(const char* disposition, pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(disposition)) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}
bool Ignores(pid_t pid, int signal) { return SignalIs("SigIgn:", pid, signal); }

// Waits until `pid` runs Velmar's own code: the program, not the loader or a sanitizer's runtime,
// has begun (it catches `signal` from its first instruction on).
bool VelmarBegun(pid_t pid, int signal) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
        const std::string command = program_runner::ReadText("/proc/" + std::to_string(pid) + "/cmdline");
        if (command.find("Velmar") != std::string::npos && SignalIs("SigCgt:", pid, signal)) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(Shutdown, IgnoredSignalsStayIgnored) {
    // As nohup or a script's background job starts it; the signals it was not told to ignore end it.
    const std::string bin = velmar_testing::BinDir();
    for (const int ignored : {SIGHUP, SIGINT}) {
        SCOPED_TRACE("ignored: " + std::to_string(ignored));
        const std::string dir = velmar_testing::TempDir() + "/ignored" + std::to_string(ignored);
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/DEMO.INI") << "[BOARD1]\n";
        const OwnPrefix prefix("ign" + std::to_string(ignored));
        const pid_t velmar = program_runner::Start({bin + "/Velmar", "-1", "-mp"}, dir + "/DEMO.INI",
                                                   dir + "/velmar.txt", {ignored});
        ASSERT_TRUE(program_runner::Answers(60s)) << program_runner::ReadText(dir + "/velmar.txt");
        EXPECT_TRUE(Ignores(velmar, ignored));
        EXPECT_FALSE(Ignores(velmar, SIGTERM));
        kill(velmar, ignored);
        kill(velmar, SIGTERM);
        const int code = program_runner::WaitExit(velmar, kEndBound);
        if (code == -1) program_runner::Stop(velmar);
        EXPECT_EQ(code, 0) << program_runner::ReadText(dir + "/velmar.txt");
        EXPECT_EQ(prefix.Left(), std::vector<std::string>{});
    }
}

TEST(Shutdown, SignalsAtStartUpEndVelmarCleanly) {
    // Whatever the start-up is doing when the signal comes, Velmar ends with 0 and leaves none of
    // its shared objects; the moments, counted from its first instruction, are only spread over
    // the start-up, the outcome is the same.
    const std::string bin = velmar_testing::BinDir();
    enum class Beside { Nothing, Board, Holder };  // Holder: another instance has the board and never lets go
    const struct {
        int signal;
        int afterMs;
        Beside beside;
    } cases[] = {{SIGTERM, 10, Beside::Nothing},  {SIGINT, 30, Beside::Nothing},   {SIGHUP, 60, Beside::Nothing},
                 {SIGTERM, 100, Beside::Nothing}, {SIGINT, 150, Beside::Nothing},  {SIGHUP, 200, Beside::Nothing},
                 {SIGTERM, 300, Beside::Nothing}, {SIGTERM, 100, Beside::Board},   {SIGINT, 300, Beside::Board},
                 {SIGHUP, 1500, Beside::Board},   {SIGTERM, 0, Beside::Holder},    {SIGINT, 0, Beside::Holder},
                 {SIGHUP, 0, Beside::Holder}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("signal " + std::to_string(c.signal) + " after " + std::to_string(c.afterMs) + " ms beside " +
                     std::to_string(int(c.beside)));
        const std::string dir = velmar_testing::TempDir() + "/start" + std::to_string(++n);
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/START.INI") << "[BOARD1]\n";
        const OwnPrefix prefix("st" + std::to_string(n));
        auto holder = c.beside == Beside::Holder ? platform::NamedLock::TryTake("velmar-instance-board1") : nullptr;
        const pid_t board = c.beside == Beside::Board
                                ? program_runner::Start({bin + "/softboard", "-b", "1", "-v"}, {}, dir + "/board.txt")
                                : -1;
        ASSERT_TRUE(board < 0 || program_runner::WaitForText(dir + "/board.txt", "ready", 60s));
        const pid_t velmar = program_runner::Start({bin + "/Velmar", "-1", "-mp"}, dir + "/START.INI", dir + "/velmar.txt");
        ASSERT_TRUE(VelmarBegun(velmar, c.signal)) << "Velmar does not catch the signal from its first instruction";
        if (holder)
            EXPECT_TRUE(program_runner::WaitForText(dir + "/velmar.txt", "take-over", 60s));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
        kill(velmar, c.signal);
        const int code = program_runner::WaitExit(velmar, kEndBound);
        if (code == -1) program_runner::Stop(velmar);
        if (board > 0) program_runner::Stop(board);
        EXPECT_EQ(code, 0) << "-1: still running; 128: ended by the signal\n" << program_runner::ReadText(dir + "/velmar.txt");
        holder.reset();
        EXPECT_EQ(prefix.Left(), std::vector<std::string>{});
    }
}

// An MPEG-2 clip from ffmpeg, its start codes on word boundaries as the board takes them, with its
// picture index beside it.
bool MakeClip(const std::string& path) {
    const std::string raw = path + ".raw";
    if (velmar_testing::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=176x120:rate=30000/1001 -frames:v 60 "
                                   "-c:v mpeg2video -g 12 -bf 2 -q:v 4 -f mpeg2video " + raw) != 0)
        return false;
    const std::string text = program_runner::ReadText(raw);
    const auto aligned = ps_testing::AlignStartCodes({text.begin(), text.end()});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(aligned.data()), long(aligned.size()));
    return index_builder::BuildIndexFile(path).run.status == platform::RunStatus::Done;
}

TEST(Shutdown, NothingRunsAfterTheFrameCloses) {
    // A list whose alpha stream is cut short, started by a controlling program: each entry logs
    // the damage and opens "Invalid ALPHA File detected", and nobody answers. The signal closes
    // the box, the log and the frame, and the list, its channels and its timer stay still since.
    VELMAR_REQUIRE_TOOL("ffmpeg");
    const std::string bin = velmar_testing::BinDir();
    const std::string dir = velmar_testing::TempDir();
    ASSERT_TRUE(MakeClip(dir + "/clip.m2v"));
    alpha_stream::AlphaGenParams fade;
    fade.fieldCount = 4;
    fade.outputFile = dir + "/fade.alp";
    alpha_stream::AlphaGenRun run;
    ASSERT_EQ(alpha_stream::GenerateFadeCrossAlpha(fade, run).status, platform::RunStatus::Done);
    const std::string whole = program_runner::ReadText(fade.outputFile);
    std::ofstream(dir + "/cut.alp", std::ios::binary) << whole.substr(0, whole.size() - 100);
    std::ofstream(dir + "/list.vpl") << "<" << dir << "/clip.m2v><0><20><0><" << dir << "/cut.alp><10>\n<" << dir
                                     << "/clip.m2v><0><20><0><" << dir << "/cut.alp><10>\n";
    const std::string ini = dir + "/LIST.INI", log = dir + "/commands.log";
    std::ofstream(ini) << "[BOARD1]\nLOGFILE=" << log << "\nPLAYLIST=" << dir << "/list.vpl\n";

    const OwnPrefix prefix("frame");
    const pid_t board = program_runner::Start({bin + "/softboard", "-b", "1", "-v"}, {}, dir + "/board.txt");
    const bool boardUp = program_runner::WaitForText(dir + "/board.txt", "ready", 60s);
    const pid_t velmar = boardUp ? program_runner::Start({bin + "/Velmar", "-1", "-mp"}, ini, dir + "/velmar.txt") : -1;
    const bool started = boardUp && program_runner::WaitForText(log, program_runner::kLastStartUpLine, 120s) &&
                         program_runner::Answers(60s);
    // The list's first entry goes to the board; its alpha stream is refused right after, with the box.
    const bool listPlays = started && velmar_testing::RunCommand(bin + "/velmar-remote -b 1 0x403 2 0") == 0 &&
                           program_runner::WaitForText(log, "clip.m2v", 60s);
    int code = -2;
    if (listPlays) {
        // The handler waits in the box: the command log goes quiet.
        program_runner::StartUpFinished(log, 30s);
        kill(velmar, SIGTERM);
        code = program_runner::WaitExit(velmar, kEndBound);
    }
    if (velmar > 0) program_runner::Stop(velmar);
    program_runner::Stop(board);
    ASSERT_TRUE(listPlays) << program_runner::ReadText(log) << program_runner::ReadText(dir + "/velmar.txt");
    EXPECT_EQ(code, 0) << "-1: still running; 128: ended by a signal\n" << program_runner::ReadText(dir + "/velmar.txt");
    EXPECT_EQ(prefix.Left(), std::vector<std::string>{});
}

// The panels' UI services as a signal leaves them: from a moment on, the program is ending.
class EndingAt : public velmar_ui::testing::FakeUiServices {
public:
    explicit EndingAt(long long ms) : endingAtMs_(ms) {}
    bool ProgramEnding() const override { return NowMs() >= endingAtMs_; }

private:
    long long endingAtMs_;
};

TEST(Shutdown, ASignalEndsADrainWait) {
    // Every drain wait of the panels (the record panel's STOP, DV record, decode to file) is this
    // one: an output that never goes quiet is given up within seconds of the signal, whenever the
    // signal came; one that works still drains whole.
    const struct {
        long long signalMs;
        int busyTicks;  // ticks before the output goes quiet; -1: never
        bool drained;
    } cases[] = {{0, -1, false}, {30000, -1, false}, {0, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("signal at " + std::to_string(c.signalMs) + " ms, busy " + std::to_string(c.busyTicks));
        EndingAt ui(c.signalMs);
        int ticks = 0, quiet = 0;
        const bool drained = WaitForDrain(ui, [&] { return quiet; }, [&] {
            quiet = c.busyTicks >= 0 && ++ticks > c.busyTicks ? quiet + 1 : 0;
        });
        EXPECT_EQ(drained, c.drained);
        EXPECT_LE(ui.NowMs(), c.signalMs + 5000) << "not within 5 s of the signal";
    }
}

// What File Split reads from the playback panel.
struct NoPanel : SplitPanelLink {
    TvStandard Standard() const override { return TvStandard::Pal; }
    int VideoAPosition() const override { return 0; }
    int AudioPosition() const override { return 0; }
};

// The temporaries of runs in `dir` (a run's output before it is put in place).
std::vector<std::string> TemporariesIn(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(".velmar-")) found.push_back(entry.path().string());
    return found;
}

TEST(Shutdown, ASignalStopsARunningFileTool) {
    // Each tool on a gigabyte (sparse: the tools read it all the same), the signal a moment into
    // the run: the run is abandoned, its temporary goes and the output the operator had stays.
    velmar_ui_qt::TestApp();
    const platform::Profile profile;
    const NoPanel panel;
    const struct {
        int command;
        const char* readKey;   // the gigabyte
        const char* writeKey;  // the output that was there before
    } tools[] = {{menu_ids::kByteSwap, "PATHSWAPS", "PATHSWAPD"},
                 {menu_ids::kFileMerge, "PATHMERGED", "PATHMERGES"},  // B appended to A
                 {menu_ids::kFileSplit, "PATHFSPLITS", "PATHFSPLITD"}};
    const std::string before = "the operator's output, as it was\n";
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.writeKey);
        const std::string dir = velmar_testing::TempDir() + "/" + tool.writeKey;
        std::filesystem::create_directories(dir);
        const std::string big = dir + "/big.wav", output = dir + "/output.wav";
        std::ofstream(big).close();
        std::filesystem::resize_file(big, 1ull << 30);
        std::ofstream(output, std::ios::binary) << before;
        profile.WriteString("GLOBAL", tool.readKey, big);
        profile.WriteString("GLOBAL", tool.writeKey, output);

        QMainWindow frame;
        frame.show();
        const EndOnSignals endOnSignals(frame);
        {
            velmar_qt::FileToolWindows windows(&frame, profile, panel);
            ASSERT_TRUE(windows.Open(tool.command));
            auto* dialog = tool.command == menu_ids::kByteSwap    ? windows.ByteSwap()
                           : tool.command == menu_ids::kFileMerge ? windows.Merge()
                                                                  : windows.Split();
            dialog->Logic().Command(file_tool_ids::kStart);
            ASSERT_EQ(static_cast<CToolRunDlg&>(dialog->Logic()).RunState(), platform::RunState::Running);
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
            QTimer bound;
            bound.setSingleShot(true);
            QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
            bound.start(std::chrono::milliseconds(kEndBound).count());
            EXPECT_EQ(QApplication::exec(), 0) << "the frame did not close within the bound";
        }
        EXPECT_EQ(TemporariesIn(dir), std::vector<std::string>{});
        ASSERT_EQ(program_runner::SizeOf(output), before.size());
        EXPECT_EQ(program_runner::ReadText(output), before);
    }
}

}  // namespace
}  // namespace velmar
