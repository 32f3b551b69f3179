/*
 * Runs one outside program at a time on a single QProcess that is used again for each run. Start
 * ends a run still going, sets the process up and waits until the program is launched; the caller
 * then polls Running and, once that is false, asks NormalExit and ExitCode. started_ tells a run
 * that was launched from none or a failed start.
 */
#include "cdcopy/EncoderProcess.h"

#include <QStandardPaths>

namespace {

// A start either runs the program or fails at once; the bound only guards a stuck fork.
constexpr int kStartWaitMs = 10000;
// Bounds the wait after a kill, so the interface thread cannot hang on a process that does not go
// away.
constexpr int kKillWaitMs = 5000;

}  // namespace

// Never returns an empty name: without a find on PATH the fixed path is given, and a failing start
// is then reported by Start.
QString SystemEncoderProgram() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("lame"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/lame") : found;
}

EncoderProcess::~EncoderProcess() { Terminate(); }

bool EncoderProcess::Start(const QString& program, const QStringList& arguments, const QString& folder, bool hidden,
                           QString& error_text, int& error_code) {
    // A QProcess cannot be started while it still runs.
    Terminate();
    started_ = false;
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setWorkingDirectory(folder);
    // A program that reads its input gets end of file at once and does not wait for a user.
    process_.setStandardInputFile(QProcess::nullDevice());
    // Both branches set files and channel mode, as the process object keeps them from the run
    // before.
    if (hidden) {
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.setProcessChannelMode(QProcess::SeparateChannels);
    } else {
        process_.setStandardOutputFile(QString());
        process_.setStandardErrorFile(QString());
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    process_.start(QIODevice::ReadOnly);
    if (!process_.waitForStarted(kStartWaitMs)) {
        error_text = process_.errorString();
        error_code = static_cast<int>(process_.error());
        return false;
    }
    started_ = true;
    return true;
}

bool EncoderProcess::Running() const { return started_ && process_.state() != QProcess::NotRunning; }

// started_ is needed because exitStatus is also NormalExit for a process that never ran.
bool EncoderProcess::NormalExit() const {
    return started_ && process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit;
}

int EncoderProcess::ExitCode() const { return process_.exitCode(); }

void EncoderProcess::Terminate() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(kKillWaitMs);
}
