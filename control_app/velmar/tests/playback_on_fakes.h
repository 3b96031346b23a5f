// The playback panel over the panels' fakes with its own channels (video, alpha and list, audio,
// DV record), two indexed clips a.mpg and b.mpg loaded, and keys set before it starts; and the reader of
// the files the tests compare.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

#include "playback_panel/alpha_channel.h"
#include "playback_panel/audio_channel.h"
#include "playback_panel/dv_record.h"
#include "playback_panel/play_list_channel.h"
#include "playback_panel/tests/panel_fixture.h"
#include "playback_panel/video_channel.h"
#include "ruvent/ruvent.h"

namespace velmar::panel_testing {

// The whole of a file the tests compare, or "" when there is none.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PlaybackPanel : PanelFixture {
    explicit PlaybackPanel(const std::function<void(PlaybackPanel&)>& before = {}) : PanelFixture(true, 0x8120) {
        for (const char* name : {"a", "b"}) {
            files.Write(std::string(name) + ".mpg", MpegClip());
            files.Write(std::string(name) + ".mdb", MpegIndex());
        }
        library.mld = ::mld;
        library.bus.readAnswers = {{0x31, 0x00}, {0x21, 8}};  // a healthy EEPROM
        SetKey("PATHVA", Here("a.mpg"));
        SetKey("PATHVB", Here("b.mpg"));
        if (before) before(*this);
        Make();
        InstallVideoChannels(*panel);
        InstallAlphaAndPlayList(*panel);
        InstallAudioChannel(*panel);
        InstallDvRecord(*panel);
        StartUp();
    }
    static std::string Here(const std::string& name) { return (std::filesystem::current_path() / name).string(); }
};

}  // namespace velmar::panel_testing
