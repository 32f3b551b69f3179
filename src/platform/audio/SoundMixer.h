#pragma once
#include <QObject>
#include <QString>

#include <optional>

// A destination (output) or a source line of a sound-card mixer.
struct MixerLine {
    QString name;
    int component_type = 0;
};

// Left and right level, 0 to 65535 each.
struct LineLevel {
    int left = 0;
    int right = 0;
    friend bool operator==(const LineLevel&, const LineLevel&) = default;
};

// The sound card's mixer: mixer devices, each with destinations (speakers, headphones),
// each with source lines (wave-out, CD, line-in...), and the levels of the lines and of
// each destination's own (master) control. ControlChanged reports any change of a level,
// also one made through this object, later, on the user-interface thread.
// User-interface thread only.
class SoundMixer : public QObject {
    Q_OBJECT
public:
    // Component types of destinations and lines.
    static constexpr int kSpeakers = 4;
    static constexpr int kHeadphones = 5;
    static constexpr int kSourceUndefined = 4096;
    static constexpr int kSourceLine = 4098;
    static constexpr int kSourceMicrophone = 4099;
    static constexpr int kSourceSynthesizer = 4100;
    static constexpr int kSourceCompactDisc = 4101;
    static constexpr int kSourcePcSpeaker = 4103;
    static constexpr int kSourceWaveOut = 4104;
    static constexpr int kSourceAuxiliary = 4105;
    // The line index of a destination's own volume control.
    static constexpr int kDestinationControl = -1;

    using QObject::QObject;

    virtual int MixerCount() const = 0;
    virtual QString MixerName(int mixer) const = 0;
    // Selects a mixer device; false when there is no such mixer.
    virtual bool SelectMixer(int mixer) = 0;
    // The selected mixer, -1 for none.
    virtual int CurrentMixer() const = 0;

    // Of the selected mixer (0 and empty without one).
    virtual int DestinationCount() const = 0;
    virtual MixerLine Destination(int destination) const = 0;
    virtual int LineCount(int destination) const = 0;
    virtual MixerLine Line(int destination, int line) const = 0;
    // line = kDestinationControl for the destination's own control. Nothing when the
    // level cannot be read.
    virtual std::optional<LineLevel> Level(int destination, int line) const = 0;
    // False when the level cannot be set. Levels are clipped to 0..65535.
    virtual bool SetLevel(int destination, int line, LineLevel level) = 0;

signals:
    void ControlChanged();
};
