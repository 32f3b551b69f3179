/*
 * Turns ALSA error reports into single lines of text and passes them to the sink. Report copies
 * the sink under sink_mutex and calls it with the lock free, so a sink may itself call
 * SetAlsaMessageSink.
 */
#include "platform/audio/AlsaMessages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex sink_mutex;
std::function<void(const QString&)> sink;

QString Text(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

void Report(const char* file, int line, const char* function, int error, const char* format, ...) {
    char message[1024] = {};
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(message, sizeof message, format, arguments);
        va_end(arguments);
    }
    // The last arg call fills %3 and %4 in one pass, so a percent sign in the function name is not
    // taken for a place marker.
    QString text = QStringLiteral("ALSA lib %1:%2:(%3) %4").arg(Text(file)).arg(line).arg(Text(function), Text(message));
    if (error != 0)
        text += QStringLiteral(": ") + Text(snd_strerror(error));
    std::function<void(const QString&)> to;
    {
        const std::lock_guard lock(sink_mutex);
        to = sink;
    }
    if (!to)
        return;
    // Without an application object the sink runs on the reporting thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, [to, text] { to(text); }, Qt::QueuedConnection);
    else
        to(text);
}

}  // namespace

void SetAlsaMessageSink(std::function<void(const QString&)> to) {
    // Read before the move, which leaves to unspecified.
    const bool on = static_cast<bool>(to);
    {
        const std::lock_guard lock(sink_mutex);
        sink = std::move(to);
    }
    snd_lib_error_set_handler(on ? &Report : nullptr);
}
