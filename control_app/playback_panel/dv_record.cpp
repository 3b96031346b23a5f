#include "dv_record.h"

#include <memory>

#include "board_commands/command_lines.h"
#include "board_link/format.h"
#include "platform/log.h"
#include "record_output/record_output.h"
#include "velmar_view.h"
#include "velmar_view_ids.h"
#include "video_clip.h"

namespace velmar {

using namespace panel_ids;

namespace {

constexpr const char* kFileError = "Velmar File Error";
// The board needs a moment after the end of output 6 before the channels are read again.
constexpr int kAfterCloseMs = 1000;

}  // namespace

std::uint64_t DvFrameBytes(bool pal, bool dv50) { return (pal ? 144000u : 120000u) * (dv50 ? 2u : 1u); }

CDvRecordChannel::CDvRecordChannel(CVelmarView& panel)
    : panel_(panel),
      texts_{velmar_ui::DdxText(kPathDv, &CDvRecordChannel::videoPath_),
             velmar_ui::DdxText(kPathDvAudio, &CDvRecordChannel::audioPath_)} {}

void CDvRecordChannel::ExchangeTexts(bool save) { texts_.UpdateData(*this, panel_.View(), panel_.Ui(), save); }

void InstallDvRecord(CVelmarView& panel) {
    panel.Channels().dvRecord = std::make_unique<CDvRecordChannel>(panel);
}

void CVelmarView::OnDvControl(const velmar_ui::Event& event) { channels_.dvRecord->OnControl(event); }

void CDvRecordChannel::WriteWavHeader(const std::string& audio) {
    WriteWavHeaderRetrying(panel_.Ui(), audio, audio, RecordSampleRate(panel_.BusByte40() & 3));
}

bool CDvRecordChannel::OnControl(const velmar_ui::Event& event) {
    const bool lostFocus = event.kind == velmar_ui::EventKind::EditLostFocus;
    switch (event.id) {
    case kFileDv: OnBrowseVideo(); return true;
    case kFileDvAudio: OnBrowseAudio(); return true;
    case kRecordDv: OnDvRecord(); return true;
    case kStopDv: OnDvRecordStop(); return true;
    case kRecordAudioDv: panel_.WriteKey("LINKDVR", RecordAudioChecked() ? "1" : "0"); return true;
    case kPathDv:
    case kPathDvAudio:
        if (!lostFocus) return false;
        panel_.UpdateFormData();
        if (event.id == kPathDv)
            panel_.WriteKey("PATHDVR", videoPath_);
        else
            panel_.WriteKey("PATHDVAR", audioPath_);
        return true;
    default: return false;
    }
}

bool CDvRecordChannel::RecordAudioChecked() const { return panel_.View().Checked(kRecordAudioDv); }

void CDvRecordChannel::InitDvRecord() {
    panel_.View().SetFlat(kStopDv, true);
    videoPath_ = panel_.ReadKey("PATHDVR");
    audioPath_ = panel_.ReadKey("PATHDVAR");
    panel_.View().SetChecked(kRecordAudioDv, panel_.ReadKey("LINKDVR") == "1");
    panel_.UpdateData(false);
}

// ------------------------------------------------------------------ files

namespace {

void Browse(CVelmarView& panel, std::string& member, const char* key, ControlId edit, const char* extension,
            const std::string& filter) {
    const std::string stored = panel.ReadKey(key);
    const std::string ext = ExtensionOf(stored);
    velmar_ui::FileChooserSpec chooser;
    // A save form: the recording usually does not exist yet.
    chooser.save = true;
    // The recorder asks "File Already Exists ..." itself when it starts: one question, not two.
    chooser.askBeforeReplacing = false;
    chooser.startFolder = velmar_ui::FolderOf(stored);
    chooser.initialName = "*" + (ext.empty() ? std::string(".") + extension : ext);
    chooser.defaultExtension = extension;
    chooser.filter = filter;
    const auto choice = panel.Ui().ChooseFile(chooser);
    if (!choice || !BoardTakesPath(panel.Ui(), *choice)) return;
    member = *choice;
    panel.WriteKey(key, *choice);
    panel.UpdateData(false);
    panel.View().SelectAllText(edit);
}

}  // namespace

void CDvRecordChannel::OnBrowseVideo() {
    Browse(panel_, videoPath_, "PATHDVR", kPathDv, "dv", "DV Files (*.dv)|*.dv|All Files (*.*)|*.*||");
}

void CDvRecordChannel::OnBrowseAudio() {
    Browse(panel_, audioPath_, "PATHDVAR", kPathDvAudio, "wav", "Audio Files (*.wav)|*.wav|All Files (*.*)|*.*||");
}

bool CDvRecordChannel::OpenDvRecordFiles() {
    velmar_ui::UiServices& ui = panel_.Ui();
    const bool audio = RecordAudioChecked();
    // The service loop takes an empty name as no file at all and would drop the recording.
    if (videoPath_.empty() || (audio && audioPath_.empty())) {
        ui.MessageBox({"Choose the DV record files first", kFileError});
        return false;
    }
    const std::string video = videoPath_, sound = audio ? audioPath_ : std::string();
    const std::vector<std::string> inUse = panel_.FilesInUse();
    if (!OutputPathUsable(ui, video, inUse) || (audio && !OutputPathUsable(ui, sound, inUse))) return false;
    if (audio && !OutputsAreTwoFiles(ui, video, sound)) return false;
    if (!ConfirmOverwrite(ui, video, true)) return false;
    if (audio && !ConfirmOverwrite(ui, sound, true)) return false;
    run_ = Run{video, sound, DvFrameBytes(panel_.PalMode(), panel_.Dv50() != 0),
               RunningOutputHold("DV Record", {video, sound})};
    panel_.SendCommand(board_commands::Flush(board_commands::kDvOutput));
    // The board hands its audio words over reversed, on every board type.
    if (audio) panel_.SendCommand(board_commands::OutputToFile(board_commands::kDvAudioOutput, true, sound));
    panel_.SendCommand(board_commands::OutputToFile(board_commands::kDvOutput, false, video));
    return true;
}

// ------------------------------------------------------------------ record and stop

void CDvRecordChannel::OnDvRecord() {
    panel_.UpdateFormData();
    if (run_) return;
    // Every check comes before the first word to the board: a refused output sends nothing.
    if (!OpenDvRecordFiles()) return;
    if (BoardWindow* window = panel_.Window()) window->Write32(window::kDiskOverrunCounter, 0);
    const bool pal = panel_.PalMode();
    const bool dv50 = panel_.Dv50() != 0;
    panel_.SendCommand(board_commands::ReferenceSetup(pal, 0x00010000, 1, panel_.Colors().refColor, 1));
    panel_.SendCommand(board_commands::DvRecordStart(dv50 ? 4 : 2, !run_->audio.empty()));
    panel_.View().SetFlat(kRecordDv, true);
    panel_.View().SetFlat(kStopDv, false);
}

void CDvRecordChannel::WaitForDrain(int output) {
    BoardLink* link = panel_.Link();
    const bool drained =
        panel_.WaitForOutputDrain(output, [link] { return link && link->GetDaemonState() == DaemonState::Ended; });
    if (!drained) platform::Log(platform::LogLevel::Warning, Format("DV record output %d did not drain", output));
}

void CDvRecordChannel::OnDvRecordStop() { Stop(true); }

// Once the service loop has gone the stop words go nowhere and the drain waits return at once:
// the loop has closed the files, which are cut back to whole frames and samples as after an overrun.
void CDvRecordChannel::EndWithPanel() { Stop(false); }

void CDvRecordChannel::Stop(bool reloadClips) {
    if (!run_) return;
    // The stop works on the run's own names; the run holds its files until they are finished.
    Run run = std::move(*run_);
    run_.reset();
    const bool withAudio = !run.audio.empty();
    // A file another program put in the place of the take is told once the stop is over.
    const auto inform = [this](velmar_ui::MessageBoxSpec box) { panel_.InformLater(std::move(box)); };
    panel_.SendCommand(board_commands::DvRecordStop(withAudio));
    panel_.Host().ShowNotice(Notice::Closing);
    // After a disk overrun the service loop stopped writing in the middle of a pair: both files
    // are cut back to whole samples and frames, so that they stay readable.
    if (withAudio) {
        WaitForDrain(board_commands::kDvAudioOutput);
        panel_.SendCommand(board_commands::OutputEnd(board_commands::kDvAudioOutput));
        if (FinishesItsOwnFile(run.hold, run.audio, inform)) {
            TrimToWholeUnits(run.audio, wav::kWavHeaderSize, 4);
            WriteWavHeader(run.audio);
        }
    }
    WaitForDrain(board_commands::kDvOutput);
    panel_.SendCommand(board_commands::OutputEnd(board_commands::kDvOutput));
    panel_.Ui().Sleep(kAfterCloseMs);
    if (FinishesItsOwnFile(run.hold, run.video, inform)) TrimToWholeUnits(run.video, 0, run.frameBytes);
    // Finished: the channels may read the files now.
    run.hold.Release();
    if (reloadClips) {
        if (withAudio) panel_.Channels().audio->ReloadFile();
        panel_.Channels().videoA->ReloadClip();
        panel_.Channels().videoB->ReloadClip();
    }
    panel_.Host().CloseNotice(Notice::Closing);
    panel_.SendCommand(board_commands::ReferenceSetup(panel_.PalMode(), 0, 1, panel_.Colors().refColor, 0));
    panel_.View().SetFlat(kRecordDv, false);
    panel_.View().SetFlat(kStopDv, true);
    const BoardWindow* window = panel_.Window();
    if (window && static_cast<std::int32_t>(window->Read32(window::kDiskOverrunCounter)) > 0)
        panel_.Ui().MessageBox({"Recording Stopped due Disk Overrun", "Velmar Error"});
}

}  // namespace velmar
