/*
 * Asks an external program for the music folder and falls back to a path under home when the
 * answer is missing, late or unusable.
 */
#include "platform/MusicFolder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int kAnswerWaitMs = 2000;

QString AskProgram(const QString& program) {
    if (program.isEmpty())
        return {};
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("MUSIC")});
    if (!process.waitForFinished(kAnswerWaitMs)) {
        process.kill();
        // Waits for the killed child to end, since a QProcess must not be destroyed while its
        // process still runs.
        process.waitForFinished(kAnswerWaitMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QString answer = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    // Relative paths and output of several lines count as no answer; trimmed() has already removed
    // the line end after the path.
    return QDir::isAbsolutePath(answer) && !answer.contains(u'\n') ? QDir::cleanPath(answer) : QString();
}

}  // namespace

QString UserMusicFolder(const QString& xdg_user_dir, const QString& home) {
    const QString answer = AskProgram(xdg_user_dir);
    return answer.isEmpty() ? QDir::cleanPath(home + QStringLiteral("/Music")) : answer;
}

QString UserMusicFolder() {
    return UserMusicFolder(QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir")), QDir::homePath());
}
