#include "velmar_ui/form_logic.h"

namespace velmar_ui {

void FormLogic::InformLater(MessageBoxSpec box) {
    informs_.push_back(std::move(box));
    if (informs_.size() > 1) return;  // a box asked for while another is open waits for its turn
    // A timer, not a posted task: the event loop a wait of the window turns runs posted tasks,
    // while the window's timers skip their ticks until the wait is over.
    ui_.SetTimer(kInformTimer, kInformDelayMs, [this, alive = alive_](int) {
        if (!*alive) return;
        ui_.KillTimer(kInformTimer);
        ShowInforms();
    });
}

void FormLogic::ShowInforms() {
    const std::shared_ptr<bool> alive = alive_;
    while (!informs_.empty()) {
        ui_.MessageBox(informs_.front());
        if (!*alive) return;  // the window closed behind the box
        informs_.pop_front();
    }
}

}  // namespace velmar_ui
