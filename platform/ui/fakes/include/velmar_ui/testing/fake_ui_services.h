// UI services for logic tests: boxes and choosers are recorded and answered from scripts, timers
// run on a virtual clock, and tasks for the UI thread wait in a queue until the test runs them or
// the clock moves. A box or chooser on the UI thread is modal as on screen: while the operator
// reads it (`readingMs` of virtual time) the window's timers tick and the queue runs, except the
// timer whose tick opened it, which Qt does not re-enter. Boxes asked from worker threads are
// answered at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "velmar_ui/form_logic.h"
#include "velmar_ui/ui_services.h"

namespace velmar_ui::testing {

class FakeUiServices : public UiServices {
public:
    FakeUiServices() : uiThread_(std::this_thread::get_id()) {}

    // --- scripts and records ---
    // Answers for the next boxes; when none is left a box gets its first button's answer.
    void ScriptAnswer(BoxAnswer answer);
    std::vector<MessageBoxSpec> Boxes() const;
    // Boxes and choosers open now on the UI thread, one inside another counting each; any thread
    // may ask.
    int OpenNow() const { return openNow_.load(); }
    // Chooser results for the next choosers; when none is left a chooser is cancelled.
    void ScriptChoice(std::optional<std::string> path);
    std::vector<FileChooserSpec> choosers;

    struct StartedProgram {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<StartedProgram> programs;
    bool startProgramSucceeds = true;
    std::optional<int> exitCode;

    // Virtual time a box or chooser on the UI thread stays open before it is answered.
    int readingMs = 300;
    // The operator reading an open box or chooser, or working in a modal dialog (a test's double
    // of one calls it): on the UI thread the event loop runs meanwhile.
    void WhileOpen();

    // --- virtual clock ---
    long long NowMs() const { return nowMs_; }
    // Moves the clock forward as the event loop would: the queued tasks run, and every due timer
    // ticks in time order (one that fell behind ticks once and keeps its period from then on).
    void Advance(int milliseconds);
    bool TimerRunning(int timerId) const { return timers_.count(timerId) != 0; }
    int TimerPeriod(int timerId) const;

    // The handler has returned and the event loop turns for a moment: the queued tasks run, and
    // the boxes a window tells once its handler is over open (FormLogic::InformLater).
    void ReturnToEventLoop() { Advance(FormLogic::kInformDelayMs); }

    // --- the UI thread's queue ---
    // Runs the queued tasks (and those they queue); returns how many ran.
    int RunPending();
    // Runs queued tasks until `done` holds, waiting for other threads to queue more.
    void RunUntil(const std::function<bool()>& done);

    BoxAnswer MessageBox(const MessageBoxSpec& box) override;
    bool ShowingBox() const override { return boxesOpen_ > 0; }
    std::optional<std::string> ShowFileChooser(const FileChooserSpec& chooser) override;
    void SetTimer(int timerId, int periodMs, TimerHandler onTick) override;
    void KillTimer(int timerId) override { timers_.erase(timerId); }
    // The window's timers skip the ticks that fall in the wait.
    void Sleep(int milliseconds) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override;
    void ExitProcess(int code) override { exitCode = code; }
    void RunOnUiThread(Task task) override;
    bool OnUiThread() const override { return std::this_thread::get_id() == uiThread_; }

private:
    struct TimerState {
        int periodMs;
        long long dueMs;
        TimerHandler onTick;
        long long generation;  // tells a timer restarted during its own tick from the old one
        bool ticking = false;
    };

    // Moves a timer that fell behind the clock to its next tick after now.
    void SkipMissedTicks(TimerState& timer) const;

    std::thread::id uiThread_;
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Task> tasks_;
    std::vector<MessageBoxSpec> boxes_;
    std::deque<BoxAnswer> answers_;
    std::deque<std::optional<std::string>> choices_;
    std::map<int, TimerState> timers_;
    long long nowMs_ = 0;
    long long timerGeneration_ = 0;
    std::atomic<int> openNow_{0};
    int boxesOpen_ = 0;  // boxes, not choosers, on the UI thread: what ShowingBox says, as on screen
};

}  // namespace velmar_ui::testing
