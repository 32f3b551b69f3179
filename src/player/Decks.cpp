/*
 * Wires two decks through a mixer into one chain of stages that the output pulls.
 */
#include "player/Decks.h"

Decks::Decks()
    : CurrentDeck{&AF0, &AFVol0, 0}, OtherDeck{&AF1, &AFVol1, 1}, deck0_(AF0, AFVol0), deck1_(AF1, AFVol1),
      post_{&PitchControl, &EqualizerStage, &OutputGain}, end_(WavMixer, post_) {
    WavMixer.SetInput(0, &deck0_);
    WavMixer.SetInput(1, &deck1_);
    // Nothing sounds before a track is started on a deck.
    WavMixer.HoldPort(0);
    WavMixer.HoldPort(1);
}

void Decks::ResetChain() noexcept {
    deck0_.Discard();
    deck1_.Discard();
    end_.Discard();
}

// Only the descriptions change places: each source stays wired to its mixer port, so the swap
// itself leaves the sound untouched.
void Decks::SwitchAudioIn() noexcept { std::swap(CurrentDeck, OtherDeck); }

void Decks::PositionDeck(Deck& deck, qint64 ms) { deck.Source->SetPositionMs(ms); }
