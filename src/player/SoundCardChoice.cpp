#include "player/SoundCardChoice.h"

#include "library/EventLog.h"
#include "platform/audio/AlsaWaveOut.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/NullWaveOut.h"

#include <QStringList>

namespace {

class AlsaSoundCards : public SoundCardList {
public:
    // The names are read once, so DeviceCount and ProductName agree for the life of the object,
    // while CanPlay asks the device afresh on each call.
    AlsaSoundCards() : names_(AlsaWaveOut::DeviceNames()) {}
    int DeviceCount() const override { return int(names_.size()); }
    bool CanPlay(int device) const override { return AlsaWaveOut::CanPlay(device); }
    QString ProductName(int device) const override {
        if (device < 0)
            return QStringLiteral("Default sound device");
        return device < names_.size() ? names_[device] : QString();
    }
    bool IsNull() const override { return false; }

private:
    QStringList names_;
};

class NullSoundCards : public SoundCardList {
public:
    int DeviceCount() const override { return 0; }
    // With a count of 0, the scan in SelectSoundCard runs from -1 to below 0 and so visits just
    // this one device.
    bool CanPlay(int device) const override { return device == -1; }
    QString ProductName(int) const override { return QStringLiteral("No sound device"); }
    bool IsNull() const override { return true; }
};

// Turns an AudioError into false so that one failing device does not end the scan.
bool Plays(const SoundCardList& cards, int device) {
    try {
        return cards.CanPlay(device);
    } catch (const AudioError&) {
        return false;
    }
}

} // namespace

std::unique_ptr<SoundCardList> SystemSoundCards() {
    // Only the exact value "null" selects silence; an unset variable or another value gives the
    // ALSA devices.
    if (qEnvironmentVariable("VELORAND_AUDIO") == QLatin1String("null"))
        return std::make_unique<NullSoundCards>();
    return std::make_unique<AlsaSoundCards>();
}

SoundCardChoice SelectSoundCard(const SoundCardList& cards, const QString& saved_name) {
    SoundCardChoice choice;
    const int count = cards.DeviceCount();
    WriteEventLog(QString(), false);
    WriteEventLog(QStringLiteral("Wave out devices = %1").arg(count));
    std::optional<int> remembered;
    for (int device = -1; device < count; ++device) {
        if (!Plays(cards, device))
            continue;
        const QString name = cards.ProductName(device);
        choice.device_names << name;
        WriteEventLog(QStringLiteral("Wave out device %1 = %2").arg(device).arg(name));
        if (name == saved_name) {
            remembered = device;
            // A position in device_names, not a device number: when -1, 0 and 1 all play, device 1
            // has index 2, but when 0 cannot play it has index 1.
            choice.list_index = int(choice.device_names.size()) - 1;
        }
    }
    if (choice.device_names.isEmpty()) {
        WriteEventLog(QStringLiteral("No valid sound card found"));
        // card is still empty here, which is how the caller learns that nothing plays.
        return choice;
    }
    SoundCard card;
    card.device = remembered.value_or(-1);
    // Asked again because -1 is also the fallback when no name matched, and it may have failed the
    // scan; a remembered device may have become busy since.
    if (!Plays(cards, card.device))
        card.device = 0;
    card.product_name = cards.ProductName(card.device);
    card.null_device = cards.IsNull();
    WriteEventLog(QStringLiteral("Current Wave Out device = %1: %2").arg(card.device).arg(card.product_name));
    choice.card = card;
    return choice;
}

QString NoSoundCardMessage() {
    // One line a paragraph: the dialog wraps them.
    return QStringList{
        QStringLiteral("Velorand could not locate a suitable Sound Card."),
        QString(),
        QStringLiteral("None of the ALSA playback devices it looked for (\"default\", and \"plughw:0\", "
                       "\"plughw:1\", ... for the sound cards in /proc/asound/cards) opens 16-bit stereo "
                       "at 44100 Hz."),
        QString(),
        QStringLiteral("Ensure that the driver for the Sound Card is loaded and that no other program holds "
                       "the device."),
        QString(),
        QStringLiteral("To run without sound, start Velorand with VELORAND_AUDIO=null."),
    }.join(u'\n');
}

std::unique_ptr<WaveOutDevice> MakeWaveOut(const SoundCard& card, int buffer_bytes, QObject* parent) {
    std::unique_ptr<WaveOutDevice> out;
    if (card.null_device) {
        out = std::make_unique<NullWaveOut>(parent);
    } else {
        // SetDevice is called through the AlsaWaveOut pointer before ownership passes to the
        // general one.
        auto alsa = std::make_unique<AlsaWaveOut>(parent);
        alsa->SetDevice(card.device);
        out = std::move(alsa);
    }
    out->SetBufferSize(buffer_bytes);
    return out;
}

void ApplySoundCard(WaveOutDevice& out, const SoundCard& card, int buffer_bytes) {
    // The output is closed before its device and buffer size change, and it is left closed, so the
    // caller has to open it again.
    out.Close();
    // For an output of another kind the cast gives null, and only the buffer size is set.
    if (auto* alsa = dynamic_cast<AlsaWaveOut*>(&out))
        alsa->SetDevice(card.device);
    out.SetBufferSize(buffer_bytes);
}
