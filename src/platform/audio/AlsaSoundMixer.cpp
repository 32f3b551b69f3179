/*
 * Drives the volume controls of one sound card at a time. SelectMixer opens the card and sorts its
 * playback-volume elements into destinations_ and lines_; Level and SetLevel look an element up
 * through Find and convert between its own range and 0..65535. The element pointers belong to the
 * open mixer handle, so CloseMixer empties both lists when it closes the handle. Socket notifiers
 * on the handle's descriptors run HandleEvents, which emits ControlChanged.
 */
#include "platform/audio/AlsaSoundMixer.h"

#include <QSocketNotifier>
#include <alsa/asoundlib.h>

#include <algorithm>

namespace {

// Derives the line type from the element's name, ignoring case. Wave-out needs an exact match,
// while "Mic Boost" still counts as a microphone; an unmatched name gives kSourceUndefined.
int SourceType(const QString& name) {
    const QString n = name.toLower();
    if (n == "pcm" || n == "wave")
        return SoundMixer::kSourceWaveOut;
    if (n.startsWith("line"))
        return SoundMixer::kSourceLine;
    if (n.startsWith("mic"))
        return SoundMixer::kSourceMicrophone;
    if (n.startsWith("cd"))
        return SoundMixer::kSourceCompactDisc;
    if (n.startsWith("synth"))
        return SoundMixer::kSourceSynthesizer;
    if (n == "beep" || n == "pc speaker")
        return SoundMixer::kSourcePcSpeaker;
    if (n.startsWith("aux"))
        return SoundMixer::kSourceAuxiliary;
    return SoundMixer::kSourceUndefined;
}

// Scales linearly and truncates: 50 in 0..100 gives 32767. An empty range gives 0, which also
// avoids a division by zero.
int ToLevel(long value, long min, long max) {
    if (max <= min)
        return 0;
    return int(std::clamp<long long>((value - min) * 65535LL / (max - min), 0, 65535));
}

// Clamps level first, so the result stays within min..max; 32768 in 0..87 gives 43.
long FromLevel(int level, long min, long max) {
    return min + long(static_cast<long long>(std::clamp(level, 0, 65535)) * (max - min) / 65535);
}

} // namespace

// The card list is read once here, so mixer indexes keep their meaning for the object's life.
AlsaSoundMixer::AlsaSoundMixer(QObject* parent) : SoundMixer(parent), cards_(AlsaCards()) {}

AlsaSoundMixer::~AlsaSoundMixer() { CloseMixer(); }

QString AlsaSoundMixer::MixerName(int mixer) const {
    return mixer >= 0 && mixer < MixerCount() ? cards_[size_t(mixer)].name : QString();
}

void AlsaSoundMixer::CloseMixer() {
    // Notifiers go first, since they watch descriptors that snd_mixer_close closes.
    notifiers_.clear();
    destinations_.clear();
    lines_.clear();
    if (mixer_)
        snd_mixer_close(mixer_);
    mixer_ = nullptr;
    current_ = -1;
}

// A bad index leaves the current mixer open, but a failure after CloseMixer leaves none selected,
// with CurrentMixer at -1.
bool AlsaSoundMixer::SelectMixer(int mixer) {
    if (mixer < 0 || mixer >= MixerCount())
        return false;
    CloseMixer();
    // mixer is an index into cards_, while ALSA wants its own number: with cards 0 and 2, index 1
    // opens hw:2.
    const QByteArray device = QStringLiteral("hw:%1").arg(cards_[size_t(mixer)].number).toLocal8Bit();
    snd_mixer_t* handle = nullptr;
    if (snd_mixer_open(&handle, 0) < 0)
        return false;
    if (snd_mixer_attach(handle, device.constData()) < 0 || snd_mixer_selem_register(handle, nullptr, nullptr) < 0 ||
        snd_mixer_load(handle) < 0) {
        snd_mixer_close(handle);
        return false;
    }
    mixer_ = handle;
    current_ = mixer;
    std::vector<Element> volumes;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
        if (snd_mixer_selem_is_active(e) && snd_mixer_selem_has_playback_volume(e))
            volumes.push_back({{QString::fromLocal8Bit(snd_mixer_selem_get_name(e)), 0}, e});
    }
    for (Element& v : volumes) {
        if (v.line.name == "Master")
            destinations_.push_back({{v.line.name, kSpeakers}, v.elem});
        else if (v.line.name == "Headphone")
            destinations_.push_back({{v.line.name, kHeadphones}, v.elem});
    }
    if (destinations_.empty() && !volumes.empty())
        destinations_.push_back({{volumes.front().line.name, kSpeakers}, volumes.front().elem});
    // With Master, PCM and Mic, the last two become lines; with just PCM and Mic, PCM is already
    // the destination and Mic is the one line. Elements are compared by pointer, as ALSA lets
    // several share a name.
    for (Element& v : volumes) {
        const bool is_destination = std::any_of(destinations_.begin(), destinations_.end(),
                                                [&](const Element& d) { return d.elem == v.elem; });
        if (!is_destination)
            lines_.push_back({{v.line.name, SourceType(v.line.name)}, v.elem});
    }
    const int count = snd_mixer_poll_descriptors_count(mixer_);
    if (count > 0) {
        std::vector<pollfd> fds(static_cast<size_t>(count));
        snd_mixer_poll_descriptors(mixer_, fds.data(), unsigned(count));
        for (const pollfd& fd : fds) {
            auto notifier = std::make_unique<QSocketNotifier>(fd.fd, QSocketNotifier::Read);
            connect(notifier.get(), &QSocketNotifier::activated, this, &AlsaSoundMixer::HandleEvents);
            notifiers_.push_back(std::move(notifier));
        }
    }
    return true;
}

void AlsaSoundMixer::HandleEvents() {
    if (mixer_ && snd_mixer_handle_events(mixer_) > 0)
        emit ControlChanged();
}

MixerLine AlsaSoundMixer::Destination(int destination) const {
    return destination >= 0 && destination < DestinationCount() ? destinations_[size_t(destination)].line : MixerLine{};
}

int AlsaSoundMixer::LineCount(int destination) const {
    return destination >= 0 && destination < DestinationCount() ? int(lines_.size()) : 0;
}

MixerLine AlsaSoundMixer::Line(int destination, int line) const {
    return line >= 0 && line < LineCount(destination) ? lines_[size_t(line)].line : MixerLine{};
}

// Returns null for a bad index, which Level and SetLevel turn into nullopt and false. The
// destinations share lines_, so for a line the destination only has to exist.
snd_mixer_elem_t* AlsaSoundMixer::Find(int destination, int line) const {
    if (destination < 0 || destination >= DestinationCount())
        return nullptr;
    if (line == kDestinationControl)
        return destinations_[size_t(destination)].elem;
    return line >= 0 && line < int(lines_.size()) ? lines_[size_t(line)].elem : nullptr;
}

std::optional<LineLevel> AlsaSoundMixer::Level(int destination, int line) const {
    snd_mixer_elem_t* e = Find(destination, line);
    long min = 0, max = 0, left = 0, right = 0;
    if (!e || snd_mixer_selem_get_playback_volume_range(e, &min, &max) < 0 ||
        snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &left) < 0)
        return std::nullopt;
    // A mono element, or one whose right channel cannot be read, reports the left value twice.
    if (snd_mixer_selem_is_playback_mono(e) ||
        snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, &right) < 0)
        right = left;
    return LineLevel{ToLevel(left, min, max), ToLevel(right, min, max)};
}

bool AlsaSoundMixer::SetLevel(int destination, int line, LineLevel level) {
    snd_mixer_elem_t* e = Find(destination, line);
    long min = 0, max = 0;
    if (!e || snd_mixer_selem_get_playback_volume_range(e, &min, &max) < 0)
        return false;
    // One value has to serve both sides, so the louder wins: 20000 and 40000 set 40000.
    if (snd_mixer_selem_is_playback_mono(e))
        return snd_mixer_selem_set_playback_volume_all(e, FromLevel(std::max(level.left, level.right), min, max)) == 0;
    // The right side is tried only after the left succeeds, so a false result can leave the left
    // changed.
    return snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, FromLevel(level.left, min, max)) == 0 &&
           snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, FromLevel(level.right, min, max)) == 0;
}
