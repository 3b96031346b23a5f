// The record flow: output files, RECORD, PAUSE, FR STEP and STOP of video and audio, the stop on a
// disk overrun, and the WAVE header of a finished audio file.
#include "record_flow.h"

#include <filesystem>

#include "board_commands/command_lines.h"
#include "index_formats/index_files.h"
#include "platform/kernel.h"
#include "record_ids.h"
#include "record_output/record_output.h"

namespace velmar {

using namespace record_ids;

namespace {

constexpr const char* kErrorCaption = "Velmar Error";
constexpr const char* kFileError = "Velmar File Error";
constexpr int kMpeg1Mode = 4;

constexpr std::uint32_t kOutputStatus[2] = {window::ProgressWordOffset(window::kFirstOutputEntry, 0),
                                            window::ProgressWordOffset(window::kFirstOutputEntry + 1, 0)};

std::string MdbPath(const std::string& video) {
    return index_formats::IndexPathBeside(platform::NormalizePath(video), ".mdb");
}

// The files the encoder reads while it records: no output may replace them.
std::vector<std::string> FilesInUse(const RecordRequest& request) {
    std::vector<std::string> files;
    if (request.compressFields > 0 && !request.compressSource.empty()) files.push_back(request.compressSource);
    if (!request.script.empty()) files.push_back(request.script);
    return files;
}

}  // namespace

const velmar_ui::MessageMap<CRecordFlow>& CRecordFlow::Map() {
    using F = CRecordFlow;
    using velmar_ui::OnCommand;
    static const velmar_ui::MessageMap<F> map{
        OnCommand(kRecordVideo, &F::OnRecordVideo),
        OnCommand(kPauseVideo, &F::OnPauseVideo),
        OnCommand(kFrameStep, &F::OnFrameStep),
        OnCommand(kStopVideo, &F::StopVideoRecord),
        OnCommand(kRecordAudio, &F::StartAudioRecord),
        OnCommand(kPauseAudio, &F::OnAudioRecordPause),
        OnCommand(kStopAudio, &F::StopAudioRecord),
    };
    return map;
}

bool CRecordFlow::OnControl(const velmar_ui::Event& event) { return Map().Dispatch(*this, event); }

// ------------------------------------------------------------------ output files

bool CRecordFlow::CheckVideoOutputs(const RecordRequest& request) {
    velmar_ui::UiServices& ui = host_.Ui();
    // The service loop would take an empty name as no file at all and drop the recording.
    if (request.video.empty()) {
        ui.MessageBox({"Choose a video output file first", kFileError});
        return false;
    }
    // A running audio recording keeps its file; linked audio that is not running yet opens with the video.
    const std::string audio = audioRun_ ? audioRun_->audio : request.audio;
    if ((request.linkedAudio || audioRun_) && !audio.empty() && !OutputsAreTwoFiles(ui, request.video, audio))
        return false;
    const std::vector<std::string> inUse = FilesInUse(request);
    // The service loop writes the picture index beside the video.
    const std::string index = MdbPath(request.video);
    if (!OutputPathUsable(ui, request.video, inUse) || !OutputIsNoInput(ui, index, inUse) ||
        !OutputCreatable(ui, index))
        return false;
    return !request.linkedAudio || audioRun_ || CheckAudioOutput(request, {});
}

bool CRecordFlow::CheckAudioOutput(const RecordRequest& request, const std::string& runningVideo) {
    velmar_ui::UiServices& ui = host_.Ui();
    if (request.audio.empty()) {
        ui.MessageBox({"Choose an audio output file first", kFileError});
        return false;
    }
    if (!runningVideo.empty() && !OutputsAreTwoFiles(ui, runningVideo, request.audio)) return false;
    return OutputPathUsable(ui, request.audio, FilesInUse(request));
}

bool CRecordFlow::OpenVideoOutput(const RecordRequest& request) {
    const std::string& video = request.video;
    if (!ConfirmOverwrite(host_.Ui(), video, true)) return false;
    // The old index goes with the old recording; whatever else bears its name stays.
    const std::string index = MdbPath(video);
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(index, ignored)))
        std::filesystem::remove(index, ignored);
    const bool linked = request.linkedAudio && !audioRun_;
    if (linked && !OpenAudioOutput(request.audio)) return false;
    videoRun_ = VideoRun{video, index, request.linkedAudio, request.compressFields,
                         RunningOutputHold("the video recording", {video, index})};
    const bool swap = host_.View().Checked(kByteSwap);
    const bool reversed = host_.Is2000Board() ? swap : !swap;
    host_.Send(board_commands::OutputToFile(board_commands::kRecordVideo, reversed, video));
    return true;
}

bool CRecordFlow::OpenAudioOutput(const std::string& audio) {
    // The board's writer replaces the file; only the question is asked here.
    if (!ConfirmOverwrite(host_.Ui(), audio, false)) return false;
    audioRun_ = AudioRun{audio, RecordSampleRate(host_.AudioRateCode()),
                         RunningOutputHold("the audio recording", {audio})};
    host_.Send(board_commands::OutputToFile(board_commands::kRecordAudio, host_.Is2000Board(), audio));
    return true;
}

// ------------------------------------------------------------------ video record

void CRecordFlow::ResetEncoderOutput() {
    BoardWindow& window = *host_.Window();
    window.Write32(window::kDiskOverrunCounter, 0);
    window.Write32(window::kEncoderIndexRing, 0);
    window.Write32(window::kEncoderIndexRing + 4, 0);
}

int CRecordFlow::BoardFrames() const {
    return host_.TimecodeToFrames(host_.Window()->Read32(window::kRecordTimecode + 4) & 0x7FFFFFFF);
}

bool CRecordFlow::Overrun() const {
    const BoardWindow* window = host_.Window();
    return window && static_cast<std::int32_t>(window->Read32(window::kDiskOverrunCounter)) > 0;
}

void CRecordFlow::OnRecordVideo() {
    auto& view = host_.View();
    const auto request = host_.TakeForm();
    if (!request || !host_.Window()) return;
    if (recordState_ == RecordState::Paused) {
        host_.Send(board_commands::RecordResumeNow());
        recordState_ = RecordState::Recording;
        view.SetFlat(kPauseVideo, false);
        view.SetFlat(kRecordVideo, true);
        return;
    }
    if (recordState_ == RecordState::Recording || host_.SendingScript()) return;

    const int compressFields = request->compressFields;
    // The outputs are checked first: a refused one leaves the board untouched.
    if (!CheckVideoOutputs(*request)) return;
    if (compressFields > 0) {
        host_.Send(board_commands::Flush(board_commands::kDecodeOutput));
        if (!host_.LoadCompressSource(request->compressSource, compressFields)) return;
    }
    if (!OpenVideoOutput(*request)) return;
    // Pressed while the encoder script is sent; STOP then ends the script.
    view.SetFlat(kRecordVideo, true);
    view.SetFlat(kStopVideo, false);
    const auto start = [this, compressFields] {
        auto& view = host_.View();
        ResetEncoderOutput();
        if (compressFields > 0) {
            host_.Send(
                board_commands::WriteRegister(board_commands::kCompressFromFileRegister, board_commands::kFlagSetWord));
            host_.Send(host_.CompressSourceLine(compressFields));
        } else if (videoRun_ && videoRun_->linkedAudio) {
            audioStartFrame_ = BoardFrames();
            host_.Send(board_commands::RecordStartBothNow());
            audioRecording_ = true;
            view.SetFlat(kRecordAudio, true);
            view.SetFlat(kStopAudio, false);
        } else {
            host_.Send(board_commands::RecordStartNow(board_commands::kRecordVideo));
        }
        recordState_ = RecordState::Recording;
    };
    host_.ProgramEncoder(start, [this] { AbandonRecordStart(); });
}

void CRecordFlow::StartPausedRecording() {
    if (host_.SendingScript()) return;
    const auto request = host_.TakeForm();
    if (!request || !CheckVideoOutputs(*request) || !OpenVideoOutput(*request)) return;
    host_.View().SetFlat(kPauseVideo, true);
    host_.View().SetFlat(kStopVideo, false);
    const auto start = [this] {
        // A count or index left from the last recording would stop or confuse this one at once.
        ResetEncoderOutput();
        const int t = BoardFrames();
        host_.Send(board_commands::RecordAt(host_.FramesToTimecode(t + 8), board_commands::kRecordStart));
        host_.Send(board_commands::RecordAt(host_.FramesToTimecode(t + 15), board_commands::kRecordPause));
        recordState_ = RecordState::Paused;
    };
    host_.ProgramEncoder(start, [this] { AbandonRecordStart(); });
}

void CRecordFlow::AbandonRecordStart() {
    // Nothing was recorded: the outputs opened for it are closed as they are.
    host_.Send(board_commands::OutputEnd(board_commands::kRecordVideo));
    if (videoRun_ && videoRun_->linkedAudio) {
        host_.Send(board_commands::OutputEnd(board_commands::kRecordAudio));
        audioRun_.reset();
    }
    videoRun_.reset();
    host_.View().SetFlat(kRecordVideo, false);
    host_.View().SetFlat(kPauseVideo, false);
    host_.View().SetFlat(kStopVideo, true);
}

void CRecordFlow::OnPauseVideo() {
    if (!host_.Window() || host_.SendingScript()) return;
    if (recordState_ == RecordState::Recording) {
        host_.Send(board_commands::RecordPauseNow());
        recordState_ = RecordState::Paused;
        host_.View().SetFlat(kRecordVideo, false);
        host_.View().SetFlat(kPauseVideo, true);
    } else if (recordState_ == RecordState::Idle) {
        StartPausedRecording();
    }
}

void CRecordFlow::OnFrameStep() {
    if (!host_.Window()) return;
    if (recordState_ != RecordState::Paused) {
        OnPauseVideo();
        return;
    }
    const int t = BoardFrames();
    host_.Send(board_commands::RecordAt(host_.FramesToTimecode(t + 8), board_commands::kRecordResume));
    host_.Send(board_commands::RecordAt(host_.FramesToTimecode(t + 9), board_commands::kRecordPause));
}

void CRecordFlow::StopVideoRecord() {
    if (host_.SendingScript()) {
        host_.AbandonScript();
        return;
    }
    if (recordState_ == RecordState::Idle || !videoRun_) return;
    auto& view = host_.View();
    const RecordState was = recordState_;
    recordState_ = RecordState::Idle;
    // The stop works on the recording's own names; it holds its files until they are finished.
    const VideoRun run = std::move(*videoRun_);
    videoRun_.reset();
    if (run.linkedAudio) {
        audioRecording_ = false;
        host_.Send(board_commands::RecordStopBothNow());
        view.SetFlat(kRecordAudio, false);
        view.SetFlat(kStopAudio, true);
    } else {
        host_.Send(board_commands::RecordStopNow(board_commands::kRecordVideo));
    }
    host_.Frame().ShowNotice(Notice::Closing);
    DrainWait(0);
    host_.Send(board_commands::OutputEnd(board_commands::kRecordVideo));
    FinishVideo(run);
    if (run.linkedAudio) {
        DrainWait(1);
        host_.Send(board_commands::OutputEnd(board_commands::kRecordAudio));
        FinishAudio();
    }
    if (run.compressFields > 0)
        host_.Send(
            board_commands::WriteRegister(board_commands::kCompressFromFileRegister, board_commands::kFlagClearWord));
    host_.Frame().CloseNotice(Notice::Closing);
    if (host_.Mode() == 1) host_.Send(board_commands::VerticalSize(host_.Pal() ? 4 : 2));
    view.SetFlat(was == RecordState::Recording ? kRecordVideo : kPauseVideo, false);
    view.SetFlat(kStopVideo, true);
    if (Overrun()) host_.Ui().MessageBox({"Recording Stopped due Disk Overrun", kErrorCaption});
}

void CRecordFlow::FinishVideo(const VideoRun& run) {
    // The index beside another program's clip is that program's too: both stay as they are.
    if (!FinishesItsOwnFile(run.hold, run.video, Inform())) return;
    std::error_code ignored;
    if (host_.Mode() == kMpeg1Mode) {
        // MPEG-1 recordings keep no picture index.
        host_.Ui().Sleep(200);
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(run.index, ignored)))
            std::filesystem::remove(run.index, ignored);
    } else if (Overrun()) {
        // The service loop stopped writing in the middle of a group: the file ends where its
        // index does, as a DV recording ends with its last whole frame.
        TrimToIndexedPictures(run.video, run.index);
    }
}

// ------------------------------------------------------------------ audio record

void CRecordFlow::StartAudioRecord() {
    if (audioRecording_ || host_.SendingScript() || !host_.Window()) return;
    const auto request = host_.TakeForm();
    if (!request || !CheckAudioOutput(*request, videoRun_ ? videoRun_->video : std::string()) ||
        !OpenAudioOutput(request->audio))
        return;
    // A count left from an earlier overrun would stop this recording on the next tick, and the
    // service loop would drop its data meanwhile. A running video recording keeps its own count.
    if (recordState_ == RecordState::Idle) host_.Window()->Write32(window::kDiskOverrunCounter, 0);
    audioStartFrame_ = BoardFrames();
    host_.Send(board_commands::RecordStartNow(board_commands::kRecordAudio));
    audioRecording_ = true;
    host_.View().SetFlat(kRecordAudio, true);
    host_.View().SetFlat(kStopAudio, false);
}

void CRecordFlow::StopAudioRecord() {
    if (!audioRecording_) return;
    audioRecording_ = false;
    host_.Send(board_commands::RecordStopNow(board_commands::kRecordAudio));
    host_.View().SetFlat(kRecordAudio, false);
    host_.View().SetFlat(kStopAudio, true);
    host_.Frame().ShowNotice(Notice::Closing);
    DrainWait(1);
    host_.Send(board_commands::OutputEnd(board_commands::kRecordAudio));
    FinishAudio();
    host_.Frame().CloseNotice(Notice::Closing);
}

void CRecordFlow::OnAudioRecordPause() {
    host_.Ui().MessageBox({"Feature Not Yet Implemented", "Velmar Message"});
}

void CRecordFlow::FinishAudio() {
    if (!audioRun_) return;  // its own STOP finished it already
    const AudioRun run = std::move(*audioRun_);
    audioRun_.reset();
    if (!FinishesItsOwnFile(run.hold, run.audio, Inform())) return;
    // A loop that ended under the recording may have stopped in the middle of a sample.
    TrimToWholeUnits(run.audio, wav::kWavHeaderSize, 4);
    WriteWavHeaderRetrying(host_.Ui(), run.audio, run.audio, run.sampleRate);
}

// ------------------------------------------------------------------ drain

void CRecordFlow::CountDrains(const BoardStatus& status) {
    // A recording's file exists from its first bytes on: its run learns which file it is.
    LearnRunningOutputFiles();
    for (int output : {1, 0})
        drain_[output].Update(status.Word(kOutputStatus[output]), status.Word(kOutputStatus[output] + 4));
}

void CRecordFlow::DrainWait(int output) {
    // Quiet ticks count from the stop word on: what the board still flushes must reach the file.
    drain_[output].count = 0;
    // Bounded, and over once the service loop has ended: nothing would drain the output then.
    WaitForDrain(
        host_.Ui(), [&] { return drain_[output].count; }, [this] { host_.StatusTick(); },
        [this] { return host_.LoopEnded(); });
}

}  // namespace velmar
