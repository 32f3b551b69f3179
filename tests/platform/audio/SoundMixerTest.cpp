// The sound-card mixer stand-ins.
#include "platform/audio/AlsaSoundMixer.h"
#include "support/FakeSoundMixer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gmock/gmock.h>

namespace {

FakeSoundMixer::FakeMixer Card() {
    return {"Card",
            {{{"Master", SoundMixer::kSpeakers},
              {40000, 40000},
              {{{"CD", SoundMixer::kSourceCompactDisc}, {1, 1}}, {{"PCM", SoundMixer::kSourceWaveOut}, {30000, 15000}}}}}};
}

TEST(FakeSoundMixer, SetsRecordsAndNotifiesLater) {
    FakeSoundMixer mixer({Card()});
    QSignalSpy changed(&mixer, &SoundMixer::ControlChanged);
    EXPECT_EQ(mixer.Line(0, 1).component_type, SoundMixer::kSourceWaveOut);
    ASSERT_TRUE(mixer.SetLevel(0, 1, {40000, 70000}));
    // Levels are capped at 65535: 70000 is cut down, while 40000 passes unchanged.
    EXPECT_EQ(mixer.Level(0, 1), (LineLevel{40000, 65535}));
    ASSERT_EQ(mixer.SetCalls().size(), 1u);
    EXPECT_EQ(changed.count(), 0);
    // The signal is delivered from the event loop, so the count stays 0 until this call.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);

    mixer.ChangeOutside(0, SoundMixer::kDestinationControl, {100, 200});
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(mixer.SetCalls().size(), 1u) << "outside changes are not the program's";

    mixer.SetFailing(true);
    EXPECT_EQ(mixer.Level(0, 1), std::nullopt);
    EXPECT_FALSE(mixer.SetLevel(0, 1, {1, 1}));
}

TEST(AlsaSoundMixer, UnknownMixerOrLineIsRefused) {
    AlsaSoundMixer mixer;
    EXPECT_FALSE(mixer.SelectMixer(-1));
    // Indexes start at 0, so the count itself is the first one out of range, even with no sound
    // card.
    EXPECT_FALSE(mixer.SelectMixer(mixer.MixerCount()));
    EXPECT_EQ(mixer.Level(99, 0), std::nullopt);
    EXPECT_FALSE(mixer.SetLevel(99, SoundMixer::kDestinationControl, {1, 1}));
}

} // namespace
