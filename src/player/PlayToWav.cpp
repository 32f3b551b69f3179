#include "player/PlayToWav.h"

#include "platform/audio/WaveFileWriter.h"
#include "player/OutputControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Room for " (n)" and ".wav" below the usual 255-byte limit of a file name.
constexpr int kMaxStemBytes = 230;

bool Illegal(QChar c) {
    return c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|%").contains(c);
}

// Lone surrogates become U+FFFD, so the name encodes as what was measured.
QString ValidUtf16(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else {
            out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out;
}

// The longest start of stem (whole characters) whose file-system form fits kMaxStemBytes.
QString CutToBytes(const QString& stem) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < stem.size();) {
        const qsizetype width = stem[i].isHighSurrogate() ? 2 : 1;
        bytes += QFile::encodeName(stem.mid(i, width)).size();
        if (bytes > kMaxStemBytes)
            return stem.left(i);
        i += width;
    }
    return stem;
}

} // namespace

QString WavFileName(const QString& title, int position, bool prefix) {
    QString name = ValidUtf16(title);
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
    }
    // A track left loaded (stopped, or held at its end) would otherwise be the first to
    // render, without a load that names its file.
    window_.UnloadPlayer();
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
    // A link counts as taken even when it leads nowhere: the WAV is never written through one.
    auto taken = [this](const QString& candidate) {
        const QFileInfo info(candidate);
        return taken_.contains(candidate) || info.exists() || info.isSymLink();
    };
    for (int n = 2; taken(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2).wav").arg(stem).arg(n));
    taken_.insert(path);
    output_.Writer().SetFileName(path);
    return path;
}
