/*
 * Walks ALSA's card numbers to build the card list, and closes PCM handles for AlsaPcm.
 */
#include "platform/audio/AlsaDevices.h"

#include <alsa/asoundlib.h>

#include <cstdlib>

std::vector<AlsaCard> AlsaCards() {
    std::vector<AlsaCard> cards;
    // -1 asks snd_card_next for the first card; it writes -1 back after the last.
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        AlsaCard entry{card, QStringLiteral("Sound card %1").arg(card)};
        char* name = nullptr;
        if (snd_card_get_name(card, &name) == 0 && name != nullptr) {
            entry.name = QString::fromLocal8Bit(name);
            std::free(name);
        }
        cards.push_back(entry);
    }
    return cards;
}

void AlsaPcmCloser::operator()(_snd_pcm* pcm) const noexcept { snd_pcm_close(pcm); }
