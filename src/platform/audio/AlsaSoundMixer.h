#pragma once
#include "platform/audio/AlsaDevices.h"
#include "platform/audio/SoundMixer.h"

#include <memory>
#include <vector>

class QSocketNotifier;
struct _snd_mixer;
struct _snd_mixer_elem;

// The sound-card mixer on the ALSA simple mixer: one mixer per sound card. Its "Master"
// (speakers) and "Headphone" elements are the destinations, or the first element with a
// playback volume when there are neither; every other playback-volume element is a source
// line of each destination, "PCM" being the wave-out line. Levels map the element's range
// onto 0..65535. ALSA's change events drive ControlChanged through the event loop.
class AlsaSoundMixer : public SoundMixer {
    Q_OBJECT
public:
    explicit AlsaSoundMixer(QObject* parent = nullptr);
    ~AlsaSoundMixer() override;

    // SoundMixer overrides
    int MixerCount() const override { return int(cards_.size()); }
    QString MixerName(int mixer) const override;
    bool SelectMixer(int mixer) override;
    int CurrentMixer() const override { return current_; }
    int DestinationCount() const override { return int(destinations_.size()); }
    MixerLine Destination(int destination) const override;
    int LineCount(int destination) const override;
    MixerLine Line(int destination, int line) const override;
    std::optional<LineLevel> Level(int destination, int line) const override;
    bool SetLevel(int destination, int line, LineLevel level) override;

private:
    struct Element {
        MixerLine line;
        _snd_mixer_elem* elem = nullptr;
    };
    void CloseMixer();
    void HandleEvents();
    _snd_mixer_elem* Find(int destination, int line) const;

    std::vector<AlsaCard> cards_;
    int current_ = -1;
    _snd_mixer* mixer_ = nullptr;
    std::vector<Element> destinations_;
    std::vector<Element> lines_;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
};
