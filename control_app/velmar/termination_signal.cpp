#include "termination_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include "velmar_ui_qt/qt_ui_services.h"

namespace velmar {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only set a flag and write a byte; the event loop, nested in a box or not, reads it.
int g_wake[2] = {-1, -1};
std::atomic<bool> g_arrived{false};
static_assert(std::atomic<bool>::is_always_lock_free);
bool g_installed = false;  // main thread only
struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int) {
    const int saved = errno;
    g_arrived.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wake[1], &byte, 1);
    errno = saved;
}

}  // namespace

void TerminationSignals::CatchEarly() {
    if (g_installed || ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_installed = true;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &g_previous[i]);
        // Ignored by whoever started Velmar (nohup, a background job): it stays so, as Unix asks.
        if (g_previous[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kSignals[i], &action, nullptr);
    }
}

TerminationSignals::TerminationSignals() { CatchEarly(); }

TerminationSignals::~TerminationSignals() {
    if (!g_installed) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    for (int& fd : g_wake) {
        ::close(fd);
        fd = -1;
    }
    g_arrived.store(false);
    g_installed = false;
}

bool TerminationSignals::Arrived() { return g_arrived.load(); }

int TerminationSignals::WakeFd() { return g_wake[0]; }

EndOnSignals::EndOnSignals(QWidget& frame) : frame_(frame) {
    if (TerminationSignals::WakeFd() < 0) ownSignals_ = std::make_unique<TerminationSignals>();
    if (TerminationSignals::WakeFd() < 0) return;  // the signals keep their default actions
    retry_ = new QTimer(this);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &EndOnSignals::DismissAndClose);
    // A signal that came during the start-up has left its byte in the pipe: it is read at once.
    notifier_ = new QSocketNotifier(TerminationSignals::WakeFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(TerminationSignals::WakeFd(), bytes, sizeof bytes) > 0) {
        }
        Begin();
    });
}

EndOnSignals::~EndOnSignals() {
    delete notifier_;
    notifier_ = nullptr;
}

void EndOnSignals::Begin() {
    if (begun_) {
        DismissAndClose();
        return;
    }
    begun_ = true;
    // From now on no box or chooser waits for an operator, and waits on the UI thread give up.
    velmar_ui_qt::QtUiServices::EndProgram();
    retry_->start();
    DismissAndClose();
}

void EndOnSignals::DismissAndClose() {
    // The handler that opened a box or modal dialog is still on the stack: the frame closes on a
    // later round, once it has returned, so the panel never goes from under it. A window of its
    // own (a log, a notice) that closes holds nothing up; one that refuses (a tool still
    // cancelling its run) does, until it has closed.
    bool inTheWay = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == &frame_ || !window->isVisible()) continue;
        const QPointer<QWidget> dismissed(window);  // a window may delete itself as it closes
        // A box without a Cancel button ignores a close; reject() is its escape answer.
        if (auto* box = qobject_cast<QMessageBox*>(window))
            box->reject();
        else
            window->close();
        if (dismissed && (dismissed->isModal() || dismissed->isVisible())) inTheWay = true;
    }
    if (inTheWay || QApplication::activeModalWidget()) return;
    if (frame_.close()) {
        retry_->stop();
        QCoreApplication::exit(0);
        // Closed from a wait of the start-up, before the program's event loop runs: an exit asked
        // for now would be forgotten, so it is asked again as that loop's first event.
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
    }
}

}  // namespace velmar
