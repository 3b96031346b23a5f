// SIGTERM, SIGINT and SIGHUP (a session that ends, `kill`, Ctrl-C, a script stopping the board)
// end Velmar with exit code 0 from the first moment of main: before the frame exists the start-up
// gives up where it stands; once it exists, open boxes and dialogs are dismissed as their escape
// answer would, then the main frame closes as the operator's close does (a recording in progress
// is stopped and its files finished). A signal that was ignored when Velmar started (nohup, a
// background job of a script) stays ignored.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;
class QTimer;
class QWidget;

namespace velmar {

// The handling itself: created first thing in main (before anything that a signal's default
// action would leave behind), for the life of the program; the dispositions it found return with
// its end. Nothing but a flag and a wake-up byte happen in the handler.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Begins the handling without an owner, before main (the program's pre-initialisation: the
    // libraries' own start-up takes a while); the TerminationSignals of main takes it over.
    static void CatchEarly();
    // Whether one of the signals has arrived since the handling began.
    static bool Arrived();
    // Readable once a signal has arrived; -1 without handling.
    static int WakeFd();
};

class EndOnSignals : public QObject {
public:
    // Ends the program through `frame` when one of the signals arrives (at once when one came
    // before), for the life of this object. Without a TerminationSignals of the program's (a test)
    // it begins the handling itself, for its own life.
    explicit EndOnSignals(QWidget& frame);
    ~EndOnSignals() override;
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;

    // How often the windows in the way are dismissed until the frame has closed: a handler that
    // was waiting in a box may open another before it returns.
    static constexpr int kRetryMs = 100;

private:
    void Begin();
    void DismissAndClose();

    QWidget& frame_;
    std::unique_ptr<TerminationSignals> ownSignals_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    bool begun_ = false;
};

}  // namespace velmar
