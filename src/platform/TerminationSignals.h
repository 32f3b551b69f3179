#pragma once
// SIGTERM, SIGHUP and SIGINT (a log-out, a terminal closed, Ctrl+C) as a Qt signal on the
// event loop: the handler only writes the signal's number into a pipe, which a socket
// notifier reads on the user-interface thread. One object at a time; it puts the previous
// handlers back when it goes.
#include <QObject>

#include <array>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Throws std::system_error when the pipe cannot be made.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // One of the signals arrived (its number); delivered on the thread that made this object.
    void Received(int signal_number);

private:
    void ReadPipe();

    std::array<int, 2> pipe_{-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};
