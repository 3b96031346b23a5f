// The record panel's record flow: its output files, RECORD, PAUSE, FR STEP and STOP of video and
// audio, the stop on a disk overrun, and the drain of an output before it is closed. The panel
// keeps the form, its timers and settings, hands the flow's buttons to it, and serves it through
// RecordFlowHost.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "board_link/board_link.h"
#include "board_panel/panel_frame_host.h"
#include "board_panel/status_tracking.h"
#include "record_output/running_outputs.h"
#include "timecode/timecode.h"
#include "velmar_ui/form_view.h"
#include "velmar_ui/message_map.h"
#include "velmar_ui/ui_services.h"

namespace velmar {

class BoardStatus;

enum class RecordState : int { Idle = 0, Recording = 1, Paused = 2 };

// What the form says a recording is to be, read when it starts; the recording keeps its own copy.
struct RecordRequest {
    std::string video, audio;
    bool linkedAudio = false;
    // The Compress group's file and field count; no compress-from-file with 0 fields.
    std::string compressSource;
    int compressFields = 0;
    // The encoder script sent before the recording starts.
    std::string script;
};

// What the record flow needs of the panel that hosts it.
class RecordFlowHost {
public:
    virtual velmar_ui::UiServices& Ui() = 0;
    virtual velmar_ui::FormView& View() = 0;
    virtual PanelHost& Frame() = 0;
    virtual int Send(const std::string& line) = 0;
    // The board's window; none before start-up.
    virtual BoardWindow* Window() = 0;
    // The service loop has ended: nothing drains an output any more.
    virtual bool LoopEnded() const = 0;
    // The form's fields as the operator left them; nothing (after a box) when one does not read.
    virtual std::optional<RecordRequest> TakeForm() = 0;
    // The record mode (0 4:2:0, 1 4:2:2, 4 MPEG-1), the board, and the audio rate code of port 0x40.
    virtual int Mode() const = 0;
    virtual bool Pal() const = 0;
    virtual bool Is2000Board() const = 0;
    virtual int AudioRateCode() const = 0;
    virtual int TimecodeToFrames(PackedTimecode code) const = 0;
    virtual PackedTimecode FramesToTimecode(std::int64_t frames) const = 0;
    // The encoder: its script and the compress-from-file source.
    virtual bool SendingScript() const = 0;
    virtual void AbandonScript() = 0;
    virtual void ProgramEncoder(std::function<void()> then, std::function<void()> abandon) = 0;
    virtual bool LoadCompressSource(const std::string& path, int fields) = 0;
    virtual std::string CompressSourceLine(int fields) const = 0;
    // One tick of the status loop without its stops: what a drain wait runs between its sleeps.
    virtual void StatusTick() = 0;
    // A box shown once the handler that asks for it is over.
    virtual void InformLater(velmar_ui::MessageBoxSpec box) = 0;

protected:
    ~RecordFlowHost() = default;
};

class CRecordFlow {
public:
    explicit CRecordFlow(RecordFlowHost& host) : host_(host) {}

    // The flow's buttons; false for an event that is not one of them.
    bool OnControl(const velmar_ui::Event& event);

    void OnRecordVideo();
    void OnPauseVideo();
    void OnFrameStep();
    void StopVideoRecord();
    void StartAudioRecord();
    void OnAudioRecordPause();
    void StopAudioRecord();

    RecordState State() const { return recordState_; }
    bool AudioRecording() const { return audioRecording_; }
    // The board frame at which the running audio recording started.
    int AudioStartFrame() const { return audioStartFrame_; }
    // The board counted a disk overrun: the service loop dropped data.
    bool Overrun() const;

    const DrainCounter& Drain(int output) const { return drain_[output]; }
    void CountDrains(const BoardStatus& status);

private:
    static const velmar_ui::MessageMap<CRecordFlow>& Map();

    // A video recording's own names, taken when its outputs open: STOP finishes these files,
    // whatever the edits, choosers or settings say meanwhile (they name the next recording).
    struct VideoRun {
        std::string video, index;
        bool linkedAudio = false;
        int compressFields = 0;
        RunningOutputHold hold;
    };
    // The audio output's, opened with linked video or alone.
    struct AudioRun {
        std::string audio;
        std::uint32_t sampleRate = 48000;
        RunningOutputHold hold;
    };

    // Every check of a recording's outputs (and of its linked audio), each refusal in a box of its
    // own; before any question is asked and before anything reaches the board.
    bool CheckVideoOutputs(const RecordRequest& request);
    // The audio output, beside `runningVideo` (empty when no video records).
    bool CheckAudioOutput(const RecordRequest& request, const std::string& runningVideo);
    // After the checks: the overwrite questions, then the output lines; the run takes its names.
    bool OpenVideoOutput(const RecordRequest& request);
    bool OpenAudioOutput(const std::string& audio);
    void ResetEncoderOutput();
    void StartPausedRecording();
    // A recording that its script ended before it started: its outputs are closed, the panel is stopped.
    void AbandonRecordStart();
    // Trims the audio run's file to whole samples and writes its WAVE header; the run ends.
    void FinishAudio();
    // After a disk overrun the video ends with what its index describes.
    void FinishVideo(const VideoRun& run);
    // Sleeps and ticks until output `output` has been quiet for kDrainQuietTicks ticks, counted from
    // the call.
    void DrainWait(int output);
    // What tells the operator of a file another program put in the place of a recording.
    std::function<void(velmar_ui::MessageBoxSpec)> Inform() {
        return [this](velmar_ui::MessageBoxSpec box) { host_.InformLater(std::move(box)); };
    }
    int BoardFrames() const;

    RecordFlowHost& host_;
    RecordState recordState_ = RecordState::Idle;
    bool audioRecording_ = false;
    int audioStartFrame_ = 0;
    std::optional<VideoRun> videoRun_;
    std::optional<AudioRun> audioRun_;
    std::array<DrainCounter, 2> drain_{};
};

}  // namespace velmar
