// Every output Velmar writes, while it runs: STOP finishes the files the run opened whatever the
// operator names meanwhile, no other output and no load may name them, an output that cannot be
// created is refused before anything reaches the board, and a full disk ends a run whole.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "alpha_generator/alpha_gen_dlg.h"
#include "alpha_generator/alpha_gen_ids.h"
#include "file_tool_dialogs/file_split_dlg.h"
#include "file_tool_dialogs/file_tool_ids.h"
#include "file_tool_dialogs/swap_merge_dlg.h"
#include "index_formats/picture_index.h"
#include "playback_on_fakes.h"
#include "record_panel/tests/record_fixture.h"

namespace velmar {
namespace {

using namespace panel_testing;
using namespace panel_ids;
using record_testing::RecordFixture;
namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Here(const std::string& name) { return (fs::current_path() / name).string(); }

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A finished WAVE file of 16-bit stereo samples: whole samples, and a header that says how many.
void ExpectWholeWave(const std::string& path) {
    const std::string wave = ReadAll(path);
    ASSERT_GT(wave.size(), 44u) << path;
    EXPECT_EQ(wave.size() % 4, 0u) << path;
    EXPECT_EQ(Le32(wave, 4), wave.size() - 8) << path;
    EXPECT_EQ(Le32(wave, 40), wave.size() - 44) << path;
}

// Other takes the operator names while a run records: written now, and each must stay as it is.
struct OtherFiles {
    std::string Add(const std::string& name, const std::string& bytes) {
        const std::string path = Here(name);
        Write(path, bytes);
        kept[path] = bytes;
        return path;
    }
    void ExpectKept() const {
        for (const auto& [path, bytes] : kept) EXPECT_TRUE(ReadAll(path) == bytes) << path << " was changed";
    }
    std::map<std::string, std::string> kept;
};

// Names the next run in `edit`, typed and then through its chooser button `browse`, with files that exist.
template <class Panel>
void RenameDuringTheRun(Panel& panel, velmar_ui::testing::FakeFormView& view, velmar_ui::testing::FakeUiServices& ui,
                        velmar_ui::ControlId edit, velmar_ui::ControlId browse, const std::string& typed,
                        const std::string& chosen) {
    view.Type(edit, typed);
    panel.EditChanged(edit);
    panel.EditLostFocus(edit);
    ui.ScriptChoice(chosen);
    panel.Command(browse);
}

// What the service loop has written of a recording by the stop: two frames or samples and a piece.
constexpr std::uint64_t kNtscDvFrame = 120000;
const std::string kCutWave = std::string(44 + 1766, 'w');

CVideoChannel& ChannelA(PlaybackPanel& p) { return dynamic_cast<CVideoChannel&>(*p.panel->Channels().videoA); }

// Pictures of a decode to file in fields: 720 x 240, two bytes a pixel.
constexpr std::uint64_t kFieldPicture = 720 * 2 * 240;

// DV record with its audio to `video` and `audio`, running, and the board's first bytes there:
// two frames and a piece, two samples and a piece.
void StartDvRecord(PlaybackPanel& p, const std::string& video, const std::string& audio) {
    p.view.Type(kPathDv, video);
    p.view.Type(kPathDvAudio, audio);
    p.view.SetChecked(kRecordAudioDv, true);
    p.panel->Command(kRecordDv);
    ASSERT_TRUE(p.panel->Channels().dvRecord->Recording());
    Write(video, std::string(2 * kNtscDvFrame + 5000, 'd'));
    Write(audio, kCutWave);
}

// A decode of 8 fields to `out`, running, and two pictures and a piece there.
void StartDecode(PlaybackPanel& p, const std::string& out) {
    p.view.Type(kDecodePath, out);
    p.view.Type(kDecodeFields, "8");
    p.view.Click(kDecodeField);
    p.panel->Command(kPlayA);
    ASSERT_TRUE(ChannelA(p).Decoding());
    Write(out, std::string(2 * kFieldPicture + 8, 'f'));
}

// The record panel in `mode` with its outputs named, started up.
void StartUpRecordPanel(RecordFixture& f, const char* mode, bool linked, const std::string& video,
                        const std::string& audio) {
    f.SetKey("RECMODE", mode);
    f.SetKey("LINKRAUD", linked ? "1" : "0");
    f.SetKey("RPATHV", video);
    f.SetKey("RPATHA", audio);
    f.StartUp();
}

TEST(RecordOutputs, StopFinishesTheFilesTheRunOpened) {
    const auto dvRecord = [] {
        PlaybackPanel p;
        OtherFiles others;
        const std::string video = Here("take.dv"), audio = Here("take.wav");
        StartDvRecord(p, video, audio);
        if (testing::Test::HasFatalFailure()) return;
        RenameDuringTheRun(*p.panel, p.view, p.ui, kPathDv, kFileDv, others.Add("other.mpg", std::string(250000, 'm')),
                           others.Add("chosen.dv", std::string(250000, 'c')));
        RenameDuringTheRun(*p.panel, p.view, p.ui, kPathDvAudio, kFileDvAudio, others.Add("song.mp3", std::string(900, 's')),
                           others.Add("chosen.wav", std::string(900, 'c')));
        p.view.SetChecked(kRecordAudioDv, false);
        p.panel->Command(kRecordAudioDv);
        p.panel->Command(kStopDv);
        others.ExpectKept();
        EXPECT_EQ(fs::file_size(video), 2 * kNtscDvFrame);
        ExpectWholeWave(audio);
        // What was named during the run names the next one.
        EXPECT_EQ(p.profile.GetString("BOARD1", "PATHDVR"), Here("chosen.dv"));
    };
    // `flipLink`: Link to Video is turned over during the run too.
    const auto recordPanel = [](const char* mode, bool audioAlone, bool flipLink) {
        RecordFixture f;
        const std::string video = Here("rec.mpg"), index = Here("rec.mdb"), audio = Here("rec.wav");
        StartUpRecordPanel(f, mode, !audioAlone, video, audio);
        OtherFiles others;
        for (const char* clip : {"other", "chosen"}) {
            others.Add(std::string(clip) + ".mpg", MpegClip());
            others.Add(std::string(clip) + ".mdb", MpegIndex());
        }
        f.panel->Command(audioAlone ? record_ids::kRecordAudio : record_ids::kRecordVideo);
        ASSERT_TRUE(f.panel->AudioRecording());
        if (!audioAlone) {
            Write(video, MpegClip());
            Write(index, MpegIndex());
        }
        Write(audio, kCutWave);
        RenameDuringTheRun(*f.panel, f.view, f.ui, record_ids::kVideoPath, record_ids::kVideoFile, Here("other.mpg"),
                           Here("chosen.mpg"));
        RenameDuringTheRun(*f.panel, f.view, f.ui, record_ids::kAudioPath, record_ids::kAudioFile,
                           others.Add("other.wav", "an earlier take's sound"),
                           others.Add("chosen.wav", "another take's sound"));
        if (flipLink) {
            f.view.SetChecked(record_ids::kLinkAudio, audioAlone);
            f.panel->Command(record_ids::kLinkAudio);
        }
        f.panel->Command(audioAlone ? record_ids::kStopAudio : record_ids::kStopVideo);
        EXPECT_FALSE(f.panel->AudioRecording());
        others.ExpectKept();
        ExpectWholeWave(audio);
        if (audioAlone) return;
        EXPECT_EQ(ReadAll(video), MpegClip());
        if (std::string(mode) == "4") {
            EXPECT_FALSE(fs::exists(index)) << "MPEG-1 keeps no index";
        } else {
            EXPECT_EQ(ReadAll(index), MpegIndex());
        }
    };
    const auto decode = [] {
        PlaybackPanel p;
        OtherFiles others;
        const std::string out = Here("out.flm");
        StartDecode(p, out);
        if (testing::Test::HasFatalFailure()) return;
        RenameDuringTheRun(*p.panel, p.view, p.ui, kDecodePath, kDecodeFile,
                           others.Add("other.flm", std::string(kFieldPicture + 8, 'o')),
                           others.Add("chosen.flm", std::string(kFieldPicture + 8, 'c')));
        p.panel->Command(kStopA);
        others.ExpectKept();
        const std::string file = ReadAll(out);
        ASSERT_EQ(file.size(), 2 * kFieldPicture + 36);
        EXPECT_EQ(file.substr(2 * kFieldPicture, 4), "Rand");
        EXPECT_EQ(static_cast<unsigned char>(file[2 * kFieldPicture + 7]), 2) << "the trailer counts its pictures";
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } outputs[] = {
        {"DV record with its audio", dvRecord},
        {"4:2:0 with linked audio", [&] { recordPanel("0", false, false); }},
        {"4:2:2 with linked audio, unlinked during the run", [&] { recordPanel("1", false, true); }},
        {"MPEG-1 with linked audio", [&] { recordPanel("4", false, false); }},
        {"the record panel's audio alone, linked during the run", [&] { recordPanel("0", true, true); }},
        {"decode to file", decode},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.what);
        output.run();
    }
}

// Another program (a clip tool's swap or split) renames a file of its own over a running take's
// name: STOP finishes only the file its run opened, leaves the other one as it is and says so once.
TEST(RecordOutputs, StopLeavesAFileAnotherProgramPutInItsPlace) {
    // The other program's file goes in place of `take` the way such tools put their outputs.
    const auto replace = [](const std::string& take) {
        const std::string theirs = take + ".tmp";
        Write(theirs, "another program's file, " + std::string(130000, 'x'));
        fs::rename(theirs, take);
        return ReadAll(take);
    };
    const auto expectLeftAndTold = [](const std::string& take, const std::string& theirs,
                                      const auto& boxes, std::size_t before) {
        EXPECT_TRUE(ReadAll(take) == theirs) << take << " was changed";
        std::size_t told = 0;
        for (std::size_t i = before; i < boxes.size(); ++i) told += boxes[i].text.find(take) != std::string::npos;
        EXPECT_EQ(told, 1u) << "one box names " << take;
    };
    const auto dvRecord = [&](bool replaceAudio) {
        PlaybackPanel p;
        const std::string video = Here("take.dv"), audio = Here("take.wav");
        StartDvRecord(p, video, audio);
        if (testing::Test::HasFatalFailure()) return;
        p.Tick();
        const std::string take = replaceAudio ? audio : video, theirs = replace(take);
        const std::size_t boxes = p.ui.Boxes().size();
        p.panel->Command(kStopDv);
        p.ui.ReturnToEventLoop();
        expectLeftAndTold(take, theirs, p.ui.Boxes(), boxes);
        // The run's other file is finished as ever.
        if (replaceAudio)
            EXPECT_EQ(fs::file_size(video), 2 * kNtscDvFrame);
        else
            ExpectWholeWave(audio);
    };
    const auto recordPanel = [&](const char* mode, bool replaceAudio) {
        RecordFixture f;
        const std::string video = Here("rec.mpg"), index = Here("rec.mdb"), audio = Here("rec.wav");
        StartUpRecordPanel(f, mode, true, video, audio);
        f.panel->Command(record_ids::kRecordVideo);
        ASSERT_TRUE(f.panel->AudioRecording());
        Write(video, MpegClip());
        Write(index, MpegIndex());
        Write(audio, kCutWave);
        f.Tick();
        const std::string take = replaceAudio ? audio : video, theirs = replace(take);
        // A split writes the index of the clip it puts there too.
        const std::string theirIndex = replaceAudio ? MpegIndex() : "another program's index";
        Write(index, theirIndex);
        const std::size_t boxes = f.ui.Boxes().size();
        f.panel->Command(record_ids::kStopVideo);
        f.ui.ReturnToEventLoop();
        expectLeftAndTold(take, theirs, f.ui.Boxes(), boxes);
        if (replaceAudio) {
            EXPECT_EQ(ReadAll(video), MpegClip());
            return;
        }
        EXPECT_EQ(ReadAll(index), theirIndex) << "the other clip's index stays";
        ExpectWholeWave(audio);
    };
    const auto decode = [&] {
        PlaybackPanel p;
        const std::string out = Here("out.flm");
        StartDecode(p, out);
        if (testing::Test::HasFatalFailure()) return;
        p.Tick();
        const std::string theirs = replace(out);
        const std::size_t boxes = p.ui.Boxes().size();
        p.panel->Command(kStopA);
        p.ui.ReturnToEventLoop();
        expectLeftAndTold(out, theirs, p.ui.Boxes(), boxes);
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } outputs[] = {
        {"DV record's video", [&] { dvRecord(false); }},
        {"DV record's linked audio", [&] { dvRecord(true); }},
        {"4:2:0 video", [&] { recordPanel("0", false); }},
        {"4:2:0's linked audio", [&] { recordPanel("0", true); }},
        {"MPEG-1 video", [&] { recordPanel("4", false); }},
        {"decode to file", decode},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.what);
        output.run();
    }
}

// How an attempt to name a file went: the boxes it showed and the lines it sent.
struct Attempt {
    std::vector<std::string> boxes, sent;
};

std::vector<std::string> Since(const std::vector<std::string>& all, std::size_t from) {
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
}

// Runs `act` and gives the boxes `ui` showed and the lines `sent` gained meanwhile.
Attempt Try(velmar_ui::testing::FakeUiServices& ui, const std::function<std::vector<std::string>()>& sent,
            const std::function<void()>& act) {
    const std::size_t boxes = ui.Boxes().size(), lines = sent().size();
    act();
    std::vector<std::string> texts, commands;
    for (const auto& box : ui.Boxes()) texts.push_back(box.text);
    // The service loop's own line comes from its thread, whenever it starts.
    for (const std::string& line : Since(sent(), lines))
        if (line.rfind("mdaemon", 0) != 0) commands.push_back(line);
    return {Since(texts, boxes), commands};
}

TEST(FilesInUse, RunningOutputsAreInUse) {
    // The runs: DV record with its audio and a decode to file on the playback panel, a video
    // recording with its index and linked audio on the record panel.
    PlaybackPanel playing;
    const std::string dv = Here("run.dv"), dvAudio = Here("run.wav"), decoded = Here("run.flm");
    playing.view.Type(kPathDv, dv);
    playing.view.Type(kPathDvAudio, dvAudio);
    playing.view.SetChecked(kRecordAudioDv, true);
    playing.panel->Command(kRecordDv);
    playing.view.Type(kDecodePath, decoded);
    playing.view.Type(kDecodeFields, "8");
    playing.panel->Command(kPlayA);
    ASSERT_TRUE(ChannelA(playing).Decoding());
    RecordFixture recording;
    const std::string video = Here("rec.mpg"), index = Here("rec.mdb"), audio = Here("rec.wav");
    recording.SetKey("RPATHV", video);
    recording.SetKey("RPATHA", audio);
    recording.SetKey("LINKRAUD", "1");
    recording.StartUp();
    recording.panel->Command(record_ids::kRecordVideo);
    ASSERT_EQ(recording.panel->GetRecordState(), RecordState::Recording);
    const struct {
        std::string path;
        const char* owner;
    } running[] = {{dv, "DV Record"},         {dvAudio, "DV Record"},         {decoded, "Decode to File"},
                   {video, "the video recording"}, {index, "the video recording"}, {audio, "the audio recording"}};
    for (const auto& file : running) Write(file.path, "written by the run: " + file.path);

    // The same file under four other spellings: "./", "sub/..", a symbolic and a hard link.
    const auto spellings = [](const std::string& path) {
        const fs::path file(path), folder = file.parent_path();
        const std::string name = file.filename().string();
        fs::create_directories(folder / "sub");
        std::error_code ignored;
        fs::create_symlink(file, folder / ("soft-" + name), ignored);
        fs::create_hard_link(file, folder / ("hard-" + name), ignored);
        return std::vector<std::string>{(folder / "." / name).string(), (folder / "sub" / ".." / name).string(),
                                        (folder / ("soft-" + name)).string(), (folder / ("hard-" + name)).string()};
    };

    // Every other output and every load, each on a panel or dialog of its own.
    using Namer = std::function<Attempt(const std::string& name)>;
    PlaybackPanel p;
    const auto lines = [&p] { return p.library.CommandLines(); };
    const auto playback = [&](const std::function<void(const std::string&)>& act) -> Namer {
        return [&, act](const std::string& name) { return Try(p.ui, lines, [&] { act(name); }); };
    };
    const auto typeAndPress = [&](velmar_ui::ControlId edit, velmar_ui::ControlId button) {
        return playback([&p, edit, button](const std::string& name) {
            p.view.Type(edit, name);
            p.panel->EditChanged(edit);
            p.panel->Command(button);
        });
    };
    RecordFixture r;
    r.StartUp();
    const auto recordLines = [&r] { return r.Sent(); };
    const auto record = [&](velmar_ui::ControlId edit, velmar_ui::ControlId button) -> Namer {
        return [&, edit, button](const std::string& name) {
            return Try(r.ui, recordLines, [&] {
                r.view.Type(edit, name);
                r.panel->EditChanged(edit);
                r.panel->Command(button);
            });
        };
    };
    const platform::Profile profile;
    struct : SplitPanelLink {
        TvStandard Standard() const override { return TvStandard::Ntsc; }
        int VideoAPosition() const override { return 0; }
        int AudioPosition() const override { return 0; }
    } splitPanel;
    velmar_ui::testing::FakeFormView swapView(ByteSwapForm()), mergeView(FileMergeForm()), alphaView(AlphaGenForm()),
        splitView(FileSplitForm());
    velmar_ui::testing::FakeUiServices swapUi, mergeUi, alphaUi, splitUi;
    CByteSwapDlg swap(swapView, swapUi, profile, {});
    CFileMergeDlg merge(mergeView, mergeUi, profile, {});
    CAlphaGenDlg alpha(alphaView, alphaUi, profile, {}, {});
    CFileSplitDlg split(splitView, splitUi, profile, splitPanel, nullptr, {});
    swap.OnInitDialog();
    merge.OnInitDialog();
    alpha.OnInitDialog();
    split.OnInitDialog();
    const std::string spare = Here("spare.mpg");
    Write(spare, MpegClip());
    const auto tool = [&](velmar_ui::RunDialog& dialog, velmar_ui::testing::FakeFormView& view,
                          velmar_ui::testing::FakeUiServices& ui, std::vector<velmar_ui::ControlId> edits,
                          velmar_ui::ControlId start) -> Namer {
        return [&, edits, start](const std::string& name) {
            return Try(ui, [] { return std::vector<std::string>{}; }, [&] {
                for (velmar_ui::ControlId edit : edits) {
                    view.Type(edit, edit == edits.front() ? name : spare);
                    dialog.EditChanged(edit);
                }
                dialog.Command(start);
                ui.RunUntil([&] { return dialog.RunState() == platform::RunState::Idle; });
                dialog.JoinWorker();
            });
        };
    };
    const struct {
        const char* what;
        Namer name;
    } namers[] = {
        {"DV video", playback([&](const std::string& name) {
             p.view.Type(kPathDv, name);
             p.view.Type(kPathDvAudio, Here("next.wav"));
             p.view.SetChecked(kRecordAudioDv, true);
             p.panel->Command(kRecordDv);
         })},
        {"DV audio", playback([&](const std::string& name) {
             p.view.Type(kPathDv, Here("next.dv"));
             p.view.Type(kPathDvAudio, name);
             p.view.SetChecked(kRecordAudioDv, true);
             p.panel->Command(kRecordDv);
         })},
        {"decode", playback([&](const std::string& name) {
             p.view.Type(kDecodePath, name);
             p.view.Type(kDecodeFields, "8");
             p.panel->Command(kPlayA);
             p.panel->Command(kStopA);  // the clip plays on without its decode
         })},
        {"Video B", typeAndPress(kPathB, kPlayB)},
        {"alpha", typeAndPress(kPathAlpha, kPlayAlpha)},
        {"audio", typeAndPress(kPathAudio, kPlayAudio)},
        {"play list", typeAndPress(kPathList, kPlayList)},
        {"record video", record(record_ids::kVideoPath, record_ids::kRecordVideo)},
        {"record audio", record(record_ids::kAudioPath, record_ids::kRecordAudio)},
        {"Byte Swap destination", tool(swap, swapView, swapUi, {file_tool_ids::kSecondPath, file_tool_ids::kFirstPath},
                                       file_tool_ids::kStart)},
        {"Byte Swap source", tool(swap, swapView, swapUi, {file_tool_ids::kFirstPath, file_tool_ids::kSecondPath},
                                  file_tool_ids::kStart)},
        {"File Merge", tool(merge, mergeView, mergeUi, {file_tool_ids::kFirstPath, file_tool_ids::kSecondPath},
                            file_tool_ids::kStart)},
        {"File Split destination", tool(split, splitView, splitUi, {file_tool_ids::kSecondPath, file_tool_ids::kFirstPath},
                                        file_tool_ids::kStart)},
        {"File Split source", tool(split, splitView, splitUi, {file_tool_ids::kFirstPath, file_tool_ids::kSecondPath},
                                   file_tool_ids::kStart)},
        {"Alpha File Generator", tool(alpha, alphaView, alphaUi, {alpha_gen_ids::kFileName}, alpha_gen_ids::kStart)},
    };
    for (const auto& file : running) {
        const std::string before = ReadAll(file.path);
        for (const std::string& name : spellings(file.path)) {
            for (const auto& namer : namers) {
                SCOPED_TRACE(std::string(namer.what) + " naming " + name);
                const Attempt attempt = namer.name(name);
                ASSERT_FALSE(attempt.boxes.empty());
                EXPECT_NE(attempt.boxes.front().find(name), std::string::npos) << attempt.boxes.front();
                EXPECT_NE(attempt.boxes.front().find(file.owner), std::string::npos) << attempt.boxes.front();
                for (const auto& line : attempt.sent) EXPECT_EQ(line.find(name), std::string::npos) << line;
            }
        }
        EXPECT_EQ(ReadAll(file.path), before) << file.path;
    }
    playing.panel->OnDestroy();
    recording.panel->OnDestroy();
}

// Runs `run` in a process of its own, as a user a folder's mode holds back (root is not), and gives
// its exit code: 0 when it held.
int AsNormalUser(const std::function<bool()>& run) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        // A folder of its own for the panels' files: a name left by an earlier process of the same
        // id may belong to another user.
        std::string folder = (fs::temp_directory_path() / "velmar-user-XXXXXX").string();
        if (!::mkdtemp(folder.data()) || ::setenv("TMPDIR", folder.c_str(), 1) != 0) ::_exit(4);
        int code = 3;
        try {
            code = run() ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the case ended on: %s\n", e.what());
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RecordOutputs, OutputsThatCannotBeCreatedAreRefusedFirst) {
    // Each makes `name` an output that cannot be created, and gives the cause its box names.
    const struct {
        const char* cause;
        std::function<std::string()> name;
    } troubles[] = {
        {"Permission denied",
         [] {
             fs::create_directory("closed");
             fs::permissions("closed", fs::perms::owner_read | fs::perms::owner_exec);
             return Here("closed/take");
         }},
        {"File name too long", [] { return std::string(256, 'n'); }},
        {"its folder does not exist", [] { return Here("no-folder/take"); }},
    };
    // Each output named by `name` (made in the panel's folder): the name, the boxes and the lines sent.
    using Name = std::function<std::string()>;
    struct Outcome {
        std::string name;
        Attempt attempt;
    };
    const auto playback = [](const Name& name, const std::function<void(PlaybackPanel&, const std::string&)>& act) {
        PlaybackPanel p;
        const std::string output = name();
        return Outcome{output, Try(p.ui, [&p] { return p.library.CommandLines(); }, [&] { act(p, output); })};
    };
    const auto record = [](bool linked, velmar_ui::ControlId edit, velmar_ui::ControlId button) {
        return [=](const Name& name) {
            RecordFixture f;
            f.SetKey("LINKRAUD", linked ? "1" : "0");
            f.StartUp();
            const std::string output = name();
            f.view.Type(record_ids::kVideoPath, Here("take.mpg"));
            f.view.Type(record_ids::kAudioPath, Here("take.wav"));
            f.view.Type(edit, output);
            f.panel->EditChanged(edit);
            return Outcome{output, Try(f.ui, [&f] { return f.Sent(); }, [&] { f.panel->Command(button); })};
        };
    };
    const auto dv = [&](bool audio) {
        return [=](const Name& name) {
            return playback(name, [&](PlaybackPanel& p, const std::string& output) {
                p.view.Type(kPathDv, audio ? Here("take.dv") : output);
                p.view.Type(kPathDvAudio, audio ? output : Here("take.wav"));
                p.view.SetChecked(kRecordAudioDv, true);
                p.panel->Command(kRecordDv);
            });
        };
    };
    const struct {
        const char* what;
        std::function<Outcome(const Name&)> run;
    } outputs[] = {
        {"DV video", dv(false)},
        {"DV audio", dv(true)},
        // A refused decode leaves the clip playing.
        {"decode", [&](const Name& name) {
             return playback(name, [&](PlaybackPanel& p, const std::string& output) {
                 p.view.Type(kDecodePath, output);
                 p.view.Type(kDecodeFields, "8");
                 p.panel->Command(kPlayA);
             });
         }},
        {"record video", record(false, record_ids::kVideoPath, record_ids::kRecordVideo)},
        {"record linked audio", record(true, record_ids::kAudioPath, record_ids::kRecordVideo)},
        {"record audio", record(false, record_ids::kAudioPath, record_ids::kRecordAudio)},
    };
    for (const auto& trouble : troubles) {
        for (const auto& output : outputs) {
            SCOPED_TRACE(std::string(output.what) + ": " + trouble.cause);
            EXPECT_EQ(AsNormalUser([&] {
                          const auto [name, attempt] = output.run(trouble.name);
                          bool held = !attempt.boxes.empty() &&
                                      attempt.boxes.front() == "Can't create " + name + ": " + trouble.cause;
                          // The panel's timer goes on with its own work while the box is read (the
                          // start-up clip, the codec); nothing of the output reaches the board: no
                          // line names it, flushes an output or starts a recording.
                          for (const auto& line : attempt.sent)
                              for (const std::string& word : {name, std::string("0x9f0"), std::string("0x9a0f"),
                                                              std::string("0x8001")})
                                  held = held && line.find(word) == std::string::npos;
                          if (!held)
                              std::fprintf(stderr, "boxes: %s, lines sent: %zu\n",
                                           attempt.boxes.empty() ? "none" : attempt.boxes.front().c_str(),
                                           attempt.sent.size());
                          return held;
                      }),
                      0);
        }
    }
}

// A group of an encoder's stream: sequence and group headers, then `pictures` pictures of one
// slice each; word-sized, as the board writes.
std::string Group(int pictures) {
    std::string group = std::string("\0\0\x01\xB3", 4) + std::string(8, 's') + std::string("\0\0\x01\xB8", 4) + "gggg";
    for (int i = 0; i < pictures; ++i)
        group += std::string("\0\0\x01\x00", 4) + "tt" + std::string("\0\0\x01\x01", 4) + std::string(38, 'p');
    return group;
}

std::string IndexOf(const std::vector<std::pair<std::uint64_t, int>>& groups) {
    std::vector<index_formats::PictureIndexRecord> records;
    for (const auto& [at, pictures] : groups)
        for (int k = 0; k < pictures; ++k)
            records.push_back({at / 4, static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(pictures - k),
                               at == groups.back().first});
    const auto bytes = index_formats::EncodePictureIndex(records);
    return {bytes.begin(), bytes.end()};
}

std::string ReversedWords(std::string bytes) {
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) std::reverse(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
    return bytes;
}

TEST(RecordOutputs, AFullDiskEndsWholeAndSaysSo) {
    // The record panel stopped by an overrun: the file ends where its index does.
    const std::string one = Group(3), two = Group(3), cut = Group(3).substr(0, 70);
    const struct {
        const char* what;
        std::string written, index, kept;
        bool reversed;
    } recordings[] = {
        {"a cut group after the last indexed one", one + two + cut, IndexOf({{0, 3}, {one.size(), 3}}), one + two, false},
        {"the last group indexed in part", one + two, IndexOf({{0, 3}, {one.size(), 2}}),
         one + two.substr(0, two.size() - 48), false},
        {"words stored reversed", one + two + cut, IndexOf({{0, 3}, {one.size(), 3}}), one + two, true},
        {"nothing past the index", one + two, IndexOf({{0, 3}, {one.size(), 3}}), one + two, false},
    };
    for (const auto& r : recordings) {
        SCOPED_TRACE(r.what);
        RecordFixture f;
        const std::string video = Here("take.mpg"), index = Here("take.mdb");
        f.SetKey("RPATHV", video);
        f.StartUp();
        f.panel->Command(record_ids::kRecordVideo);
        ASSERT_EQ(f.panel->GetRecordState(), RecordState::Recording);
        Write(video, r.reversed ? ReversedWords(r.written) : r.written);
        Write(index, r.index);
        f.board.SetWord(window::kDiskOverrunCounter, 1);
        f.Tick();
        EXPECT_EQ(f.panel->GetRecordState(), RecordState::Idle);
        EXPECT_EQ(f.BoxTexts().back(), "Recording Stopped due Disk Overrun");
        EXPECT_TRUE(ReadAll(video) == (r.reversed ? ReversedWords(r.kept) : r.kept))
            << ReadAll(video).size() << " bytes, " << r.kept.size() << " indexed";
        EXPECT_EQ(ReadAll(index), r.index);
    }

    // A decode to file the disk refused: its box says so.
    PlaybackPanel p;
    const std::string out = Here("out.flm");
    p.view.Type(kDecodePath, out);
    p.view.Type(kDecodeFields, "8");
    p.view.Click(kDecodeField);
    p.panel->Command(kPlayA);
    ASSERT_TRUE(ChannelA(p).Decoding());
    Write(out, std::string(3 * kFieldPicture, 'f'));
    p.board.SetWord(window::kDiskOverrunCounter, 1);
    p.panel->Command(kStopA);
    ASSERT_FALSE(p.Captions().empty());
    EXPECT_EQ(p.Captions().back(), "The disk is full: the decode to file " + out + " holds 3 of the 8 pictures asked for");
}

}  // namespace
}  // namespace velmar
