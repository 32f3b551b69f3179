#pragma once
// The choice of the wave-out device ("sound card") at start and when the settings window
// picks another one. User-interface thread only.
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QObject;
class WaveOutDevice;

// The wave-out devices to choose from: device -1 is the system's default device, 0 to
// DeviceCount() - 1 the sound cards.
class SoundCardList {
public:
    virtual ~SoundCardList() = default;
    virtual int DeviceCount() const = 0;
    // Whether the device opens 16-bit stereo at 44100 Hz; may throw AudioError, which
    // counts as no.
    virtual bool CanPlay(int device) const = 0;
    virtual QString ProductName(int device) const = 0;
    // Devices of this list play without sound (NullWaveOut).
    virtual bool IsNull() const = 0;
};

// The system's devices: with VELORAND_AUDIO=null in the environment only the null device
// (one device, -1, named "No sound device"), which then is the sound card; otherwise the
// ALSA playback devices, so a machine without a sound card has none.
std::unique_ptr<SoundCardList> SystemSoundCards();

struct SoundCard {
    int device = -1;       // device number in its list
    QString product_name;  // becomes [SoundCards] SoundCardName
    bool null_device = false;
};

struct SoundCardChoice {
    std::optional<SoundCard> card;  // none: no device plays the format
    QStringList device_names;       // the settings window's device list, in device order
    int list_index = 0;             // the entry to select in it (0 without a saved match)
};

// Asks every device, -1 first, whether it plays 16-bit stereo 44100 Hz, and logs each that
// does. The one whose name equals saved_name is chosen (a later equal name wins), else
// device -1; when the chosen device then cannot play, device 0. With no device at all it
// logs "No valid sound card found" and gives no card: the start then shows
// NoSoundCardMessage() and ends the program.
SoundCardChoice SelectSoundCard(const SoundCardList& cards, const QString& saved_name);

// The start-up's message when SelectSoundCard finds no card, lines joined by "\n": the ALSA
// devices SystemSoundCards asks and how to start on the null device.
QString NoSoundCardMessage();

// A closed output for the chosen card (AlsaWaveOut, or NullWaveOut for the null device)
// with its buffer size set to buffer_bytes ([Performance] WaveOutBufferSize).
std::unique_ptr<WaveOutDevice> MakeWaveOut(const SoundCard& card, int buffer_bytes, QObject* parent = nullptr);

// Another card chosen while the program runs (the settings window): closes the output and
// points it at the card with the buffer size. The kind of device stays as made.
void ApplySoundCard(WaveOutDevice& out, const SoundCard& card, int buffer_bytes);
