#pragma once
// The player's two decks on the main window's audio chain: deck 0 is the source AF0
// read through its gain AFVol0 into mixer port 0, deck 1 is AF1 through AFVol1 into
// port 1; the mixer feeds the pitch stage, the equaliser, the program's own output gain
// and any stages appended after them (meters, spectrum, plug-ins). The output end (the wave-out device or the WAV
// writer's driver) pulls ChainEnd(). CurrentDeck is the deck now playing, OtherDeck the
// one that fades out or waits; the cross-fade swaps them (SwitchAudioIn).
// User-interface thread, but for ChainEnd().Read, which the output's thread calls.
#include "platform/audio/AudioFileSource.h"
#include "platform/audio/Equalizer.h"
#include "platform/audio/Gain.h"
#include "platform/audio/Pitch.h"
#include "platform/audio/StageChain.h"
#include "platform/audio/StageReader.h"
#include "platform/audio/WaveMixer.h"

#include <QString>
#include <QtGlobal>

struct Deck {
    AudioFileSource* Source = nullptr; // AF0 or AF1
    Gain* Volume = nullptr;            // AFVol0 or AFVol1
    int Port = 0;                      // its mixer port, 0 or 1
};

class Decks {
public:
    Decks();
    virtual ~Decks() = default;
    Decks(const Decks&) = delete;
    Decks& operator=(const Decks&) = delete;

    AudioFileSource AF0, AF1;
    Gain AFVol0, AFVol1;
    WaveMixer WavMixer;
    Pitch PitchControl;
    Equalizer EqualizerStage;
    // What the level fades act on where no sound-card mixer line is driven; unity else.
    Gain OutputGain;

    // Deck 0 at start.
    Deck CurrentDeck;
    Deck OtherDeck;

    // Swaps CurrentDeck and OtherDeck: sources, gains and ports.
    void SwitchAudioIn() noexcept;

    // The deck's port still delivers sound.
    bool PortActive(const Deck& deck) const { return WavMixer.IsPortActive(deck.Port); }
    // The deck's file name is cleared and its source closed.
    static void ClearDeck(Deck& deck) noexcept { deck.Source->Close(); }
    static bool HasFile(const Deck& deck) { return !deck.Source->FileName().isEmpty(); }

    // Positions a deck's source (and starts its fade-in there). Throws AudioError when
    // the decoder cannot seek. Virtual: the one seam where a test makes positioning fail.
    virtual void PositionDeck(Deck& deck, qint64 ms);

    // Only while nothing pulls the chain: the decks' gains and every stage after the mixer
    // forget their history (a gain's ramp, filter state, the pitch stage's slide, output
    // held back), so what follows sounds as from a new chain with the settings made by then.
    void ResetChain() noexcept;

    // Appends a stage behind the equaliser. Only while nothing pulls the chain.
    void AppendStage(AudioStage* stage) { post_.Append(stage); }
    // What the output end pulls: the mixer through pitch, equaliser and appended stages.
    AudioProducer& ChainEnd() noexcept { return end_; }

private:
    StageReader deck0_;
    StageReader deck1_;
    StageChain post_;
    StageReader end_;
};
