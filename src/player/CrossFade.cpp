/*
 * Ends the current track, either by handing over to the other deck or by stopping the output.
 * StartXFade swaps the decks and leaves the old one fading as OtherDeck; WavMixerClosePort later
 * closes it when its port reports the end.
 */
#include "player/CrossFade.h"

#include "player/DeckOutput.h"
#include "player/Decks.h"
#include "player/MainSettings.h"

CrossFade::CrossFade(Decks& decks, DeckOutput& output, DeckVolume& volume, const MainSettings& settings,
                     QObject* parent)
    : QObject(parent), decks_(decks), output_(output), volume_(volume), settings_(settings) {
    connect(&decks_.WavMixer, &WaveMixer::PortClosed, this, &CrossFade::WavMixerClosePort);
}

void CrossFade::StartXFade(bool stopped_by_user) {
    if (output_.IsInWaveDev(DeckOutput::Paused)) {
        decks_.WavMixer.HoldPort(decks_.CurrentDeck.Port);
        output_.WaveDevDo(DeckOutput::Stop);
        volume_.FadeIn(0, true);
        return;
    }
    if (stopped_by_user)
        return;
    if (decks_.PortActive(decks_.OtherDeck)) {
        // A previous hand-over is still fading: cut it off.
        decks_.WavMixer.HoldPort(decks_.OtherDeck.Port);
        Decks::ClearDeck(decks_.OtherDeck);
    }
    // The swap comes first: from here OtherDeck is the deck that was sounding, so the fade lands
    // on it and the hold on the new current deck.
    decks_.SwitchAudioIn();
    decks_.OtherDeck.Source->StartFadeOut(settings_.CrossFade.FadeOut);
    decks_.WavMixer.HoldPort(decks_.CurrentDeck.Port);
}

void CrossFade::StopPlayingCurrentTrack() {
    if (output_.IsInWaveDev(DeckOutput::Paused)) {
        output_.WaveDevDo(DeckOutput::Stop);
        volume_.FadeIn(0, true);
    } else if (settings_.Volume.DisableFadeOut) {
        output_.WaveDevDo(DeckOutput::Stop);
    } else {
        volume_.FadeOut(40, false);
        // The level comes back only once the output has been stopped; raised earlier, the track
        // would be heard again.
        output_.WaveDevDo(DeckOutput::Stop);
        volume_.FadeIn(1, false);
    }
}

void CrossFade::WavMixerClosePort(int port) {
    if (port == decks_.OtherDeck.Port)
        Decks::ClearDeck(decks_.OtherDeck);
}
