#pragma once
#include "platform/audio/SoundMixer.h"

#include <vector>

// A sound-card mixer for tests: mixers, destinations, lines and levels as the test lays
// them out; levels that outside programs change; reads that fail; a record of every level
// the program set. Change notices are queued, as the real ones arrive later.
class FakeSoundMixer : public SoundMixer {
    Q_OBJECT
public:
    struct FakeLine {
        MixerLine line;
        LineLevel level;
    };
    struct FakeDestination {
        MixerLine line;
        LineLevel level; // its own control
        std::vector<FakeLine> lines;
    };
    struct FakeMixer {
        QString name;
        std::vector<FakeDestination> destinations;
    };
    struct SetCall {
        int mixer, destination, line;
        LineLevel level;
    };

    explicit FakeSoundMixer(std::vector<FakeMixer> mixers = {}, QObject* parent = nullptr);

    // A change by another program: the level changes and a notice follows.
    void ChangeOutside(int destination, int line, LineLevel level);
    // While set, Level() and SetLevel() fail.
    void SetFailing(bool failing) { failing_ = failing; }
    const std::vector<SetCall>& SetCalls() const { return set_calls_; }
    void ClearSetCalls() { set_calls_.clear(); }

    // SoundMixer overrides
    int MixerCount() const override { return int(mixers_.size()); }
    QString MixerName(int mixer) const override;
    bool SelectMixer(int mixer) override;
    int CurrentMixer() const override { return current_; }
    int DestinationCount() const override;
    MixerLine Destination(int destination) const override;
    int LineCount(int destination) const override;
    MixerLine Line(int destination, int line) const override;
    std::optional<LineLevel> Level(int destination, int line) const override;
    bool SetLevel(int destination, int line, LineLevel level) override;

private:
    LineLevel* Find(int destination, int line);
    const FakeDestination* FindDestination(int destination) const;
    void Notify();

    std::vector<FakeMixer> mixers_;
    int current_ = -1;
    bool failing_ = false;
    std::vector<SetCall> set_calls_;
};
