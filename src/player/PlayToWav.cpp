#include "player/PlayToWav.h"

#include "platform/audio/WaveFileWriter.h"
#include "player/OutputControl.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Room for " (n)" and ".wav" below the usual 255-byte limit of a file name.
constexpr int kMaxStemBytes = 230;

bool Illegal(QChar c) {
    return c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|%").contains(c);
}

QString CutToBytes(QString stem) {
    while (stem.toUtf8().size() > kMaxStemBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

} // namespace

QString WavFileName(const QString& title, int position, bool prefix) {
    QString name = title;
    for (QChar& c : name)
        if (Illegal(c))
            c = u'-';
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    if (prefix)
        name = QStringLiteral("%1 ").arg(position, 2, 10, QChar(u'0')) + name;
    if (name.startsWith(u'.'))
        name[0] = u'-';
    return CutToBytes(name).trimmed() + QStringLiteral(".wav");
}

PlayToWav::PlayToWav(OutputControl& output, PlayToWavWindow& window) : output_(output), window_(window) {}

void PlayToWav::Enter(const QString& wave_path, bool prefix) {
    wave_path_ = wave_path;
    prefix_ = prefix;
    taken_.clear();
    if (output_.IsInWaveDev(OutputControl::kStarted)) {
        window_.StopKey();
        for (int i = 0; i < kPortWaitSteps && window_.CurrentPortBusy(); ++i) {
            window_.ProcessEvents();
            window_.Sleep(kPortWaitMs);
        }
        window_.UnloadPlayer();
    }
    output_.EnterWavMode();
    if (!output_.WavMode())
        return; // the output failed: the fatal stop is under way
    window_.SetOutputPriority(kWavPriority);
    window_.ResetPlayListPlayed();
    window_.SwitchOffShuffleRepeatCrossFade();
    window_.SetPlayerControlsEnabled(false);
    window_.PlayKey();
}

void PlayToWav::SelectWaveOutDev(int priority) {
    if (!output_.WavMode())
        return;
    output_.SelectWaveOutDev();
    window_.SetOutputPriority(priority);
    window_.SetPlayerControlsEnabled(true);
}

QString PlayToWav::SetTrackFile(const QString& title, int position) {
    const QString name = WavFileName(title, position, prefix_);
    const QString stem = name.chopped(4);
    const QDir folder(wave_path_);
    QString path = folder.filePath(name);
    for (int n = 2; taken_.contains(path) || QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2).wav").arg(stem).arg(n));
    taken_.insert(path);
    output_.Writer().SetFileName(path);
    return path;
}
