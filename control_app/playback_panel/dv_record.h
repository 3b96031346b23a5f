// The DV Video Record group of the playback panel: the board's DV output to a .dv file on output
// stream 6 and, with "Record Audio", its audio to a .wav file on output stream 7 (a WAVE header is
// written over it when the recording stops).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "panel_channels.h"
#include "record_output/running_outputs.h"
#include "velmar_ui/data_exchange.h"

namespace velmar {

class CVelmarView;

// Bytes of one DV frame: DV25 120000 (525 lines) or 144000 (625 lines); DV50 twice that.
std::uint64_t DvFrameBytes(bool pal, bool dv50);

class CDvRecordChannel : public DvRecordChannel {
public:
    explicit CDvRecordChannel(CVelmarView& panel);

    void Init() override { InitDvRecord(); }
    bool Recording() const override { return run_.has_value(); }
    bool OnControl(const velmar_ui::Event& event) override;
    void ExchangeTexts(bool save) override;

    void InitDvRecord();
    void OnDvRecord();
    void OnDvRecordStop();
    void EndWithPanel() override;
    // The output files on streams 6 and 7, after the checks and the overwrite questions; false when
    // refused. The recording takes their names from here on.
    virtual bool OpenDvRecordFiles();
    void OnBrowseVideo();
    void OnBrowseAudio();

private:
    bool RecordAudioChecked() const;
    // STOP; with `reloadClips` the panel's channels then load what the recording changed.
    void Stop(bool reloadClips);
    void WaitForDrain(int output);
    // The WAVE header over the recording's audio file, at the rate of the audio control byte.
    void WriteWavHeader(const std::string& audio);

    CVelmarView& panel_;
    // The group's form fields: the video and audio record files.
    std::string videoPath_, audioPath_;
    velmar_ui::DataExchange<CDvRecordChannel> texts_;
    // A recording's own names and sizes, taken at RECORD: STOP finishes the files it opened, whatever
    // the edits, the box or the chooser say meanwhile (they name the next recording).
    struct Run {
        std::string video, audio;  // audio empty without "Record Audio"
        std::uint64_t frameBytes = 0;
        RunningOutputHold hold;
    };
    std::optional<Run> run_;
};

// Gives the panel its DV record group.
void InstallDvRecord(CVelmarView& panel);

}  // namespace velmar
