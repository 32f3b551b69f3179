/*
 * Serves mixer queries from the vectors a test passes in, with current_ selecting the mixer that
 * destination and line indexes refer to. Level reads and both kinds of change share one lookup, so
 * an index out of range ends as an empty value, nullopt, false or no change. A successful change
 * is stored first and then announced through Notify.
 */
#include "support/FakeSoundMixer.h"

#include <algorithm>

FakeSoundMixer::FakeSoundMixer(std::vector<FakeMixer> mixers, QObject* parent)
    : SoundMixer(parent), mixers_(std::move(mixers)) {
    // With no mixers current_ stays -1, which makes the destination lookups come back empty.
    if (!mixers_.empty())
        current_ = 0;
}

QString FakeSoundMixer::MixerName(int mixer) const {
    return mixer >= 0 && mixer < MixerCount() ? mixers_[size_t(mixer)].name : QString();
}

bool FakeSoundMixer::SelectMixer(int mixer) {
    if (mixer < 0 || mixer >= MixerCount())
        return false;
    current_ = mixer;
    return true;
}

const FakeSoundMixer::FakeDestination* FakeSoundMixer::FindDestination(int destination) const {
    if (current_ < 0)
        return nullptr;
    const auto& destinations = mixers_[size_t(current_)].destinations;
    return destination >= 0 && destination < int(destinations.size()) ? &destinations[size_t(destination)] : nullptr;
}

int FakeSoundMixer::DestinationCount() const {
    return current_ < 0 ? 0 : int(mixers_[size_t(current_)].destinations.size());
}

MixerLine FakeSoundMixer::Destination(int destination) const {
    const FakeDestination* d = FindDestination(destination);
    return d ? d->line : MixerLine{};
}

int FakeSoundMixer::LineCount(int destination) const {
    const FakeDestination* d = FindDestination(destination);
    return d ? int(d->lines.size()) : 0;
}

MixerLine FakeSoundMixer::Line(int destination, int line) const {
    const FakeDestination* d = FindDestination(destination);
    return d && line >= 0 && line < int(d->lines.size()) ? d->lines[size_t(line)].line : MixerLine{};
}

LineLevel* FakeSoundMixer::Find(int destination, int line) {
    auto* d = const_cast<FakeDestination*>(FindDestination(destination));
    if (!d)
        return nullptr;
    // Tested before the range check, so this value reaches the destination's own level, not an
    // entry of lines.
    if (line == kDestinationControl)
        return &d->level;
    return line >= 0 && line < int(d->lines.size()) ? &d->lines[size_t(line)].level : nullptr;
}

std::optional<LineLevel> FakeSoundMixer::Level(int destination, int line) const {
    const LineLevel* level = const_cast<FakeSoundMixer*>(this)->Find(destination, line);
    if (!level || failing_)
        return std::nullopt;
    return *level;
}

bool FakeSoundMixer::SetLevel(int destination, int line, LineLevel level) {
    LineLevel* target = Find(destination, line);
    if (!target || failing_)
        return false;
    // Clamped before it is recorded, so the record matches what is stored: 70000 becomes 65535, -5
    // becomes 0.
    level = {std::clamp(level.left, 0, 65535), std::clamp(level.right, 0, 65535)};
    set_calls_.push_back({current_, destination, line, level});
    *target = level;
    Notify();
    return true;
}

// Neither clamps nor records the level, and works even while failing_ is set.
void FakeSoundMixer::ChangeOutside(int destination, int line, LineLevel level) {
    if (LineLevel* target = Find(destination, line)) {
        *target = level;
        Notify();
    }
}

void FakeSoundMixer::Notify() {
    // Queued, so slots run only once the event loop of this object's thread turns.
    QMetaObject::invokeMethod(this, &SoundMixer::ControlChanged, Qt::QueuedConnection);
}
