#include "velmar_ui/form_logic.h"

namespace velmar_ui {

void FormLogic::InformLater(MessageBoxSpec box) {
    informs_.push_back(std::move(box));
    // One task shows them all: a box asked for while another is open waits for its turn rather
    // than opening over it.
    if (informs_.size() == 1) PostToUi([this] { ShowInforms(); });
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
