/*
 * Carries process signals to the event loop through a pipe: the handler writes one byte, the
 * notifier wakes, and ReadPipe emits Received for each byte. The write end and saved handlers are
 * process-wide, so a second live object would overwrite them.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

std::atomic<int> write_end{-1};
struct sigaction previous[kSignals.size()];

extern "C" void OnTerminationSignal(int signal_number) {
    // The write may change errno under the code the signal interrupted.
    const int saved_errno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    const int fd = write_end.load();
    if (fd >= 0) {
        // A full pipe already holds a request to end: dropping this one loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "signal pipe");
    // Stored before the handlers go in, so the first signal already finds the pipe.
    write_end.store(pipe_[1]);
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::ReadPipe);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
}

TerminationSignals::~TerminationSignals() {
    // Handlers go back before the pipe closes, so later signals no longer reach it.
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    write_end.store(-1);
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::ReadPipe() {
    unsigned char byte = 0;
    // Once the pipe is empty the non-blocking read fails, which ends the loop.
    while (::read(pipe_[0], &byte, 1) == 1)
        emit Received(byte);
}
