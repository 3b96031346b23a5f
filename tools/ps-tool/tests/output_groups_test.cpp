// The tools that write a stream with the files that describe it (clip-tool alpha, split, index
// and merge, Ostrand): whatever step of putting them in place a run is killed or fails at, whatever
// other run meets it on the same names, through links and in folders it may not read, each name
// holds its old file or this run's, and an index beside a clip describes that clip or is absent.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "output_runs_support.h"
#include "ps_testing/ps_test_support.h"
#include "velmar_testing/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace output_runs;
using Bytes = std::vector<std::uint8_t>;
using ps_testing::ReadFileBytes;
using ps_testing::WriteFileBytes;
using velmar_testing::RunCommand;
// What each name holds: its bytes, or nothing.
using Snapshot = std::map<std::string, std::optional<Bytes>>;

std::optional<Bytes> Held(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::nullopt;
    return ReadFileBytes(path);
}

// The inputs: two indexed clips, a WAVE file and two program streams of different length, each
// with a video (e0) and an MPEG audio (c0) track.
struct Inputs {
    std::string clip, otherClip, wave, stream, otherStream;
};

Inputs MakeInputs(const std::string& dir) {
    Inputs in;
    in.clip = dir + "/clip.mpg";
    in.otherClip = dir + "/other.mpg";
    WriteFileBytes(in.clip, ps_testing::AlignStartCodes(ReadFileBytes(ps_testing::MakeMpeg2Video(dir, 2))));
    WriteFileBytes(in.otherClip, ps_testing::AlignStartCodes(ReadFileBytes(ps_testing::MakeMpeg2Video(dir, 1))));
    for (const std::string& clip : {in.clip, in.otherClip})
        EXPECT_EQ(RunCommand(Tool("clip-tool") + " index " + clip + " >/dev/null"), 0);
    in.wave = WriteWave(dir + "/in.wav", 2, 7);
    // The video tracks are the clips, whose start codes lie on 4-byte boundaries: they get an index.
    for (const auto& [seconds, out] : {std::pair{2, &in.stream}, std::pair{1, &in.otherStream}}) {
        *out = dir + "/ps" + std::to_string(seconds) + ".mpg";
        EXPECT_EQ(RunCommand(Tool("ps-tool") + " braxel --type 2 --video " + (seconds == 2 ? in.clip : in.otherClip) +
                             " --audio " + ps_testing::MakeMpegAudio(dir, "mp2", 48000, 192, seconds) + " --out " +
                             *out + " >/dev/null"),
                  0);
    }
    return in;
}

void Copy(const std::string& from, const std::string& to) { WriteFileBytes(to, ReadFileBytes(from)); }

Snapshot Take(const std::vector<std::string>& names) {
    Snapshot snapshot;
    for (const std::string& name : names) snapshot[name] = Held(name);
    return snapshot;
}

void Restore(const Snapshot& snapshot) {
    for (const auto& [name, bytes] : snapshot) {
        if (bytes) WriteFileBytes(name, *bytes);
        else unlink(name.c_str());
    }
}

// A stream and the file that describes it ("" when none).
struct Pair {
    std::string stream, description;
};

// Each name holds the old file or the run's; a description that is there goes with its stream.
void ExpectWhole(const std::vector<Pair>& pairs, const Snapshot& old, const Snapshot& fresh, const Snapshot& now) {
    for (const Pair& pair : pairs) {
        const auto& stream = now.at(pair.stream);
        EXPECT_TRUE(stream == old.at(pair.stream) || stream == fresh.at(pair.stream)) << pair.stream;
        if (pair.description.empty() || !now.at(pair.description)) continue;
        const auto& description = now.at(pair.description);
        EXPECT_TRUE((stream == old.at(pair.stream) && description == old.at(pair.description)) ||
                    (stream == fresh.at(pair.stream) && description == fresh.at(pair.description)))
            << pair.description << " does not describe " << pair.stream;
    }
}

std::vector<std::string> NamesOf(const std::vector<Pair>& pairs) {
    std::vector<std::string> names;
    for (const Pair& pair : pairs) {
        names.push_back(pair.stream);
        if (!pair.description.empty()) names.push_back(pair.description);
    }
    return names;
}

// Every group writer, killed (SIGKILL), failed, and sent SIGTERM before each rename or unlink by
// which it puts its files in place, over the files of an earlier run (a split also through a link,
// whose target had an index of its own). SIGTERM waits until the group
// is in place, or until what was set aside is back.
TEST(OutputRuns, EveryCrashPointLeavesWholeGroups) {
    VELMAR_REQUIRE_TOOL("ffmpeg");
    const std::string dir = velmar_testing::TempDir();
    const Inputs in = MakeInputs(dir);
    const std::string clipTool = Tool("clip-tool") + " ", ostrand = Tool("ps-tool") + " ostrand ";
    struct Case {
        const char* what;
        std::string before;  // makes the old files
        std::string run;
        std::vector<Pair> pairs;
    };
    const std::string d = dir + "/out";
    fs::create_directories(d);
    const Case cases[] = {
        {"alpha", clipTool + "alpha fade " + d + "/a.alp --fields 40 --from 10",
         clipTool + "alpha dissolve " + d + "/a.alp --fields 4 --seed 3", {{d + "/a.alp", d + "/a.adb"}}},
        {"split video", clipTool + "split " + in.clip + " " + d + "/cut.mpg 00:00:00:12 00:00:01:10",
         clipTool + "split " + in.clip + " " + d + "/cut.mpg 00:00:00:00 00:00:00:11", {{d + "/cut.mpg", d + "/cut.mdb"}}},
        {"split through a link",
         "ln -s lreal.mpg " + d + "/lcut.mpg && " + clipTool + "split " + in.clip + " " + d +
             "/lcut.mpg 00:00:00:12 00:00:01:10 && cp " + d + "/lcut.mdb " + d + "/lreal.mdb",
         clipTool + "split " + in.clip + " " + d + "/lcut.mpg 00:00:00:00 00:00:00:11",
         {{d + "/lcut.mpg", d + "/lcut.mdb"}, {d + "/lreal.mpg", d + "/lreal.mdb"}}},
        {"split audio", clipTool + "split " + in.wave + " " + d + "/cut.wav 00:00:00:05 00:00:00:20",
         clipTool + "split " + in.wave + " " + d + "/cut.wav 00:00:00:00 00:00:00:10", {{d + "/cut.wav", ""}}},
        {"ostrand --decode", ostrand + in.otherStream + " " + d + "/o --decode",
         ostrand + in.stream + " " + d + "/o --decode", {{d + "/oe0.mpg", d + "/oe0.mdb"}, {d + "/oc0.mpg", d + "/oc0.wav"}}},
        {"ostrand", ostrand + in.otherStream + " " + d + "/o --decode", ostrand + in.stream + " " + d + "/o",
         {{d + "/oe0.mpg", d + "/oe0.mdb"}, {d + "/oc0.mpg", d + "/oc0.wav"}}},
        {"index", "cp " + in.clip + " " + d + "/i.mpg && cp " + dir + "/other.mdb " + d + "/i.mdb",
         clipTool + "index " + d + "/i.mpg", {{d + "/i.mpg", d + "/i.mdb"}}},
        {"merge",
         "cp " + in.clip + " " + d + "/m.mpg && cp " + dir + "/clip.mdb " + d + "/m.mdb && cp " + in.otherClip + " " +
             d + "/b.mpg && cp " + dir + "/other.mdb " + d + "/b.mdb",
         clipTool + "merge " + d + "/m.mpg " + d + "/b.mpg", {{d + "/m.mpg", d + "/m.mdb"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RunCommand(c.before + " >/dev/null 2>&1"), 0) << c.before;
        const Snapshot old = Take(NamesOf(c.pairs));
        ASSERT_EQ(RunCommand(c.run + " >/dev/null 2>&1"), 0) << c.run;
        const Snapshot fresh = Take(NamesOf(c.pairs));
        ASSERT_NE(old, fresh);
        // No old description stays beside the run's new stream.
        for (const Pair& pair : c.pairs) {
            if (!pair.description.empty() && fresh.at(pair.stream) != old.at(pair.stream) && fresh.at(pair.description)) {
                EXPECT_NE(fresh.at(pair.description), old.at(pair.description)) << pair.description;
            }
        }
        int steps = 0;
        for (const std::string fault : {"kill", "fail", "term"}) {
            for (int n = 1; fault == "kill" || n <= steps; ++n) {
                SCOPED_TRACE(fault + ":" + std::to_string(n));
                Restore(old);
                const int status = Wait(Start("env VELMAR_TEST_COMMIT_FAULT=" + fault + ":" + std::to_string(n) + " " + c.run));
                const Snapshot now = Take(NamesOf(c.pairs));
                ExpectWhole(c.pairs, old, fresh, now);
                const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
                if (fault == "term") {
                    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
                    EXPECT_TRUE(now == fresh || now == old);
                    EXPECT_EQ(Temporaries(d), std::vector<std::string>{});
                    continue;
                }
                ASSERT_TRUE(killed || WIFEXITED(status)) << status;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                    EXPECT_EQ(now, fresh);
                }
                if (fault == "kill" && !killed) {
                    steps = n - 1;
                    break;
                }
            }
        }
        // Every group goes in place through the steps the hook reaches.
        EXPECT_GT(steps, 0);
        // The next run clears what the killed ones left.
        Restore(old);
        ASSERT_EQ(RunCommand(c.run + " >/dev/null 2>&1"), 0);
        EXPECT_EQ(Take(NamesOf(c.pairs)), fresh);
        EXPECT_EQ(Temporaries(d), std::vector<std::string>{});
    }
}

// A stream name that fits the folder and an index name that does not (the 255-byte limit): the
// run fails before it replaces anything.
TEST(OutputRuns, ATooLongIndexNameFailsTheRunBeforeAnythingIsReplaced) {
    VELMAR_REQUIRE_TOOL("ffmpeg");
    const std::string dir = velmar_testing::TempDir();
    const Inputs in = MakeInputs(dir);
    const std::string out = dir + "/" + std::string(255, 'n');
    for (const std::string& run : {Tool("clip-tool") + " alpha dissolve " + out + " --fields 4",
                                   Tool("clip-tool") + " split " + in.clip + " " + out + " 00:00:00:00 00:00:00:11"}) {
        WriteFileBytes(out, {'o', 'l', 'd'});
        EXPECT_EQ(RunCommand(run + " 2>/dev/null"), 1) << run;
        EXPECT_EQ(ReadFileBytes(out), (Bytes{'o', 'l', 'd'})) << run;
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    }
}

// A demultiplexing without decoding over one with: no .wav or .mdb of the earlier run stays
// beside the new tracks, and a split of the new video track cannot seek with an old index.
TEST(OutputRuns, ADemuxLeavesNoOldSideFilesBesideANewTrack) {
    VELMAR_REQUIRE_TOOL("ffmpeg");
    const std::string dir = velmar_testing::TempDir();
    const Inputs in = MakeInputs(dir);
    const std::string ostrand = Tool("ps-tool") + " ostrand ";
    ASSERT_EQ(RunCommand(ostrand + in.otherStream + " " + dir + "/o --decode >/dev/null"), 0);
    ASSERT_TRUE(Held(dir + "/oe0.mdb") && Held(dir + "/oc0.wav"));
    ASSERT_EQ(RunCommand(ostrand + in.stream + " " + dir + "/o >/dev/null"), 0);
    EXPECT_TRUE(Held(dir + "/oe0.mpg") && Held(dir + "/oc0.mpg"));
    EXPECT_FALSE(Held(dir + "/oe0.mdb"));
    EXPECT_FALSE(Held(dir + "/oc0.wav"));
    EXPECT_NE(RunCommand(Tool("clip-tool") + " split " + dir + "/oe0.mpg " + dir + "/cut.mpg 00:00:00:00 00:00:00:10 2>/dev/null"), 0);
    EXPECT_FALSE(Held(dir + "/cut.mpg"));
}

// The index builder run beside Ostrand onto the clip it indexes: the .mdb that stays describes
// the clip that stays, or there is none.
TEST(OutputRuns, AnIndexBuiltBesideADemuxDescribesItsClip) {
    VELMAR_REQUIRE_TOOL("ffmpeg");
    const std::string dir = velmar_testing::TempDir();
    const Inputs in = MakeInputs(dir);
    const std::string clip = dir + "/oe0.mpg", index = dir + "/oe0.mdb";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Each round replaces the clip by the other stream's, with or without its index.
        const std::string& stream = round % 2 ? in.otherStream : in.stream;
        ASSERT_EQ(RunCommand(Tool("ps-tool") + " ostrand " + (round % 2 ? in.stream : in.otherStream) + " " + dir +
                             "/o --decode >/dev/null"),
                  0);
        const pid_t demux = Start(Tool("ps-tool") + " ostrand " + stream + " " + dir + "/o" + (round % 4 < 2 ? "" : " --decode"));
        const pid_t builder = Start(Tool("clip-tool") + " index " + clip);
        const int demuxed = Wait(demux);
        Wait(builder);
        ASSERT_TRUE(WIFEXITED(demuxed) && WEXITSTATUS(demuxed) == 0) << demuxed;
        if (!Held(index)) continue;
        Copy(clip, dir + "/check.mpg");
        ASSERT_EQ(RunCommand(Tool("clip-tool") + " index " + dir + "/check.mpg >/dev/null"), 0);
        ASSERT_EQ(ReadFileBytes(index), ReadFileBytes(dir + "/check.mdb"));
    }
}

// A merge ended by SIGINT or SIGTERM while it appends leaves A and its index as they were, as a
// failed merge does.
TEST(ClipToolMerge, ASignalCutsTheAppendBack) {
    VELMAR_REQUIRE_TOOL("ffmpeg");
    const std::string dir = velmar_testing::TempDir();
    const Inputs in = MakeInputs(dir);
    // B long enough to be caught midway (some 100 MB): copies of the clip one after the other.
    Bytes clip = ReadFileBytes(in.clip);
    clip.resize((clip.size() + 3) / 4 * 4);  // zero stuffing keeps the next copy's start codes on 4-byte boundaries
    Bytes b;
    while (b.size() < 100'000'000) b.insert(b.end(), clip.begin(), clip.end());
    WriteFileBytes(dir + "/b.mpg", b);
    ASSERT_EQ(RunCommand(Tool("clip-tool") + " index " + dir + "/b.mpg >/dev/null"), 0);
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Copy(in.otherClip, dir + "/a.mpg");
        Copy(dir + "/other.mdb", dir + "/a.mdb");
        const Snapshot old = Take({dir + "/a.mpg", dir + "/a.mdb"});
        const pid_t merge = Start(Tool("clip-tool") + " merge " + dir + "/a.mpg " + dir + "/b.mpg");
        // Caught once A has grown.
        for (;;) {
            int status = 0;
            ASSERT_NE(waitpid(merge, &status, WNOHANG), merge) << "the merge ended before it could be interrupted";
            struct stat info {};
            if (stat((dir + "/a.mpg").c_str(), &info) == 0 && std::size_t(info.st_size) > old.at(dir + "/a.mpg")->size())
                break;
        }
        kill(merge, signal);
        const int status = Wait(merge);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(Take({dir + "/a.mpg", dir + "/a.mdb"}), old);
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    }
}

// An output named through two links: the links stay and the final target holds the run's file; the
// index goes beside the name given, where a reader of that name looks, and an earlier index beside
// the other names of the file (the further link, the target) goes. The index builder and merge
// describe the clip at the name anew, so the same holds for them.
TEST(OutputRuns, LinkedOutputsReplaceTheirTarget) {
    VELMAR_REQUIRE_TOOL("ffmpeg");
    const std::string dir = velmar_testing::TempDir();
    const Inputs in = MakeInputs(dir);
    fs::create_directories(dir + "/target");
    Copy(in.otherClip, dir + "/b.mpg");
    Copy(dir + "/other.mdb", dir + "/b.mdb");
    struct Case {
        std::string before, after;  // the command's words around the output name
        std::string output, stream, index;  // what the run adds to the output name for its argument, a stream, its index
    };
    const std::string clipTool = Tool("clip-tool");
    const Case cases[] = {
        {clipTool + " alpha dissolve ", " --fields 4 --seed 3", ".alp", ".alp", ".adb"},
        {clipTool + " split " + in.clip + " ", " 00:00:00:00 00:00:00:11", ".mpg", ".mpg", ".mdb"},
        {clipTool + " split " + in.wave + " ", " 00:00:00:00 00:00:00:10", ".wav", ".wav", ""},
        {Tool("mpa-tool") + " enc 'enc -l 2 -b 192' " + in.wave + " ", "", ".mpa", ".mpa", ""},
        {Tool("ps-tool") + " ostrand " + in.stream + " ", " --decode", "", "e0.mpg", "e0.mdb"},
        {Tool("ps-tool") + " ostrand " + in.stream + " ", " --decode", "", "c0.mpg", "c0.wav"},
        {clipTool + " index ", "", ".mpg", ".mpg", ".mdb"},
        {clipTool + " merge ", " " + dir + "/b.mpg", ".mpg", ".mpg", ".mdb"},
    };
    for (const Case& c : cases) {
        const std::string row = std::to_string(&c - cases);
        SCOPED_TRACE(row + c.stream);
        const std::string reference = dir + "/reference" + row, link = dir + "/link" + row;
        const std::string hop = dir + "/hop" + row, target = dir + "/target/real" + row;
        // Each name starts as the clip, with its index where it has one (what the index builder and
        // merge work on; the others replace both).
        for (const std::string& name : {reference, target}) Copy(in.clip, name + c.stream);
        if (c.index == ".mdb")
            for (const std::string& name : {reference, link}) Copy(dir + "/clip.mdb", name + c.index);
        ASSERT_EQ(RunCommand(c.before + reference + c.output + c.after + " >/dev/null 2>&1"), 0);
        fs::create_symlink("target/real" + row + c.stream, hop + c.stream);
        fs::create_symlink("hop" + row + c.stream, link + c.stream);
        // An earlier index beside the other names of the clip the run replaces.
        if (!c.index.empty())
            for (const std::string& other : {hop, target}) WriteFileBytes(other + c.index, {'o', 'l', 'd'});
        ASSERT_EQ(RunCommand(c.before + link + c.output + c.after + " >/dev/null 2>&1"), 0);
        EXPECT_TRUE(fs::is_symlink(link + c.stream) && fs::is_symlink(hop + c.stream));
        EXPECT_EQ(ReadFileBytes(target + c.stream), ReadFileBytes(reference + c.stream));
        if (!c.index.empty()) {
            EXPECT_EQ(Held(link + c.index), Held(reference + c.index));
            for (const std::string& other : {hop, target})
                EXPECT_FALSE(Held(other + c.index)) << other + c.index << " does not describe the new clip";
        }
        EXPECT_EQ(Temporaries(dir + "/target"), std::vector<std::string>{});
    }
}

// A folder its user may write but not read (0333) takes a stream and its index as it takes a
// single output: no run can lock it, and none is refused for that.
TEST(OutputRuns, AWriteOnlyFolderTakesPairs) {
    VELMAR_REQUIRE_TOOL("ffmpeg");
    char pattern[] = "/tmp/velmar-write-only-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const Inputs in = MakeInputs(dir);
    const std::string folder = dir + "/drop";
    ASSERT_EQ(mkdir(folder.c_str(), 0333), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0333), 0);
    // Root reads any folder: the runs take an ordinary user's part.
    const std::string user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    ASSERT_EQ(chown(folder.c_str(), geteuid() == 0 ? 65534 : geteuid(), geteuid() == 0 ? 65534 : getegid()), 0);
    const std::string runs[] = {
        Tool("clip-tool") + " alpha dissolve " + folder + "/a.alp --fields 4 --seed 3",
        Tool("clip-tool") + " split " + in.clip + " " + folder + "/cut.mpg 00:00:00:00 00:00:00:11",
        Tool("ps-tool") + " ostrand " + in.stream + " " + folder + "/o --decode",
    };
    for (const std::string& run : runs) {
        std::string said;
        EXPECT_EQ(RunCommand(user + run + " 2>&1", &said), 0) << run << "\n" << said;
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    for (const char* name : {"a.alp", "a.adb", "cut.mpg", "cut.mdb", "oe0.mpg", "oe0.mdb", "oc0.mpg", "oc0.wav"})
        EXPECT_TRUE(Held(folder + "/" + name)) << name;
    fs::remove_all(dir);
}

}  // namespace
