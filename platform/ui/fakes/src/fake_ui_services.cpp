#include "velmar_ui/testing/fake_ui_services.h"

#include <algorithm>

namespace velmar_ui::testing {

namespace {
BoxAnswer FirstButtonAnswer(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok:
    case BoxButtons::OkCancel: return BoxAnswer::Ok;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel: return BoxAnswer::Yes;
    case BoxButtons::RetryCancel: return BoxAnswer::Retry;
    case BoxButtons::AbortRetryIgnore: return BoxAnswer::Abort;
    }
    return BoxAnswer::Ok;
}
}  // namespace

void FakeUiServices::ScriptAnswer(BoxAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<MessageBoxSpec> FakeUiServices::Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

BoxAnswer FakeUiServices::MessageBox(const MessageBoxSpec& box) {
    // The answer is the one scripted for the box in the order boxes open, not close.
    BoxAnswer answer;
    {
        std::lock_guard lock(mutex_);
        boxes_.push_back(box);
        answer = answers_.empty() ? FirstButtonAnswer(box.buttons) : answers_.front();
        if (!answers_.empty()) answers_.pop_front();
    }
    const bool here = OnUiThread();
    boxesOpen_ += here;
    WhileOpen();
    boxesOpen_ -= here;
    return answer;
}

void FakeUiServices::ScriptChoice(std::optional<std::string> path) { choices_.push_back(std::move(path)); }

std::optional<std::string> FakeUiServices::ShowFileChooser(const FileChooserSpec& chooser) {
    choosers.push_back(chooser);
    std::optional<std::string> choice;
    if (!choices_.empty()) {
        choice = std::move(choices_.front());
        choices_.pop_front();
    }
    WhileOpen();
    return choice;
}

void FakeUiServices::WhileOpen() {
    if (!OnUiThread()) return;
    ++openNow_;
    Advance(readingMs);
    --openNow_;
}

void FakeUiServices::SetTimer(int timerId, int periodMs, TimerHandler onTick) {
    timers_[timerId] = {periodMs, nowMs_ + periodMs, std::move(onTick), ++timerGeneration_};
}

void FakeUiServices::SkipMissedTicks(TimerState& timer) const {
    const long long period = std::max(1, timer.periodMs);
    if (timer.dueMs <= nowMs_) timer.dueMs += ((nowMs_ - timer.dueMs) / period + 1) * period;
}

void FakeUiServices::Sleep(int milliseconds) {
    nowMs_ += milliseconds;
    for (auto& [id, timer] : timers_) SkipMissedTicks(timer);
}

int FakeUiServices::TimerPeriod(int timerId) const {
    auto found = timers_.find(timerId);
    return found == timers_.end() ? 0 : found->second.periodMs;
}

void FakeUiServices::Advance(int milliseconds) {
    const long long end = nowMs_ + milliseconds;
    for (;;) {
        RunPending();
        // The earliest due timer that is not in its own tick; ties go to the lower id, as a
        // stable order for tests.
        int nextId = 0;
        long long nextDue = end + 1;
        for (const auto& [id, timer] : timers_) {
            if (!timer.ticking && timer.dueMs < nextDue) {
                nextDue = timer.dueMs;
                nextId = id;
            }
        }
        if (nextDue > end) break;
        // A box open in an earlier tick has moved the clock past a tick due before it ended.
        nowMs_ = std::max(nowMs_, nextDue);
        TimerState& timer = timers_[nextId];
        timer.dueMs += std::max(1, timer.periodMs);
        timer.ticking = true;
        const long long generation = timer.generation;
        TimerHandler onTick = timer.onTick;  // the handler may kill or restart its own timer
        onTick(nextId);
        auto same = timers_.find(nextId);
        if (same == timers_.end() || same->second.generation != generation) continue;
        same->second.ticking = false;
        SkipMissedTicks(same->second);
    }
    nowMs_ = std::max(nowMs_, end);
}

bool FakeUiServices::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    programs.push_back({program, arguments});
    return startProgramSucceeds;
}

void FakeUiServices::RunOnUiThread(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    queued_.notify_all();
}

int FakeUiServices::RunPending() {
    int ran = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return ran;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        ++ran;
    }
}

void FakeUiServices::RunUntil(const std::function<bool()>& done) {
    for (;;) {
        RunPending();
        if (done()) return;
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [this] { return !tasks_.empty(); });
    }
}

}  // namespace velmar_ui::testing
