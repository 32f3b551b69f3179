#pragma once
// What the ALSA wave-out device and sound-card mixer share: the card list and an owned PCM.
#include <QString>

#include <memory>
#include <vector>

struct _snd_pcm;

struct AlsaCard {
    int number;    // ALSA's card number
    QString name;  // the product name; "Sound card N" when the card gives none
};

// The sound cards in the order ALSA numbers them. Any thread; never throws.
std::vector<AlsaCard> AlsaCards();

struct AlsaPcmCloser {
    void operator()(_snd_pcm* pcm) const noexcept;
};
// An open PCM, closed when the owner lets it go.
using AlsaPcm = std::unique_ptr<_snd_pcm, AlsaPcmCloser>;
