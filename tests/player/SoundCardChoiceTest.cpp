/*
 * Checks how a sound card is picked from a saved product name, what is logged on the way, and what
 * the caller gets when nothing can play. The tests fill a fake card list, pass it to
 * SelectSoundCard and compare the returned card, name list and list index, then read the event log
 * back from a scratch folder. The last test uses the system's list instead, with the environment
 * variable set to ask for the null device, and takes the choice on through MakeWaveOut and
 * ApplySoundCard.
 */
#include "library/EventLog.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/NullWaveOut.h"
#include "platform/audio/WaveOutDevice.h"
#include "player/SoundCardChoice.h"
#include "support/ScratchDir.h"

#include <QFile>

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Devices by number with their names; a device missing from plays cannot play, one in
// throws raises an AudioError when asked.
class FakeSoundCards : public SoundCardList {
public:
    int count = 0;
    std::map<int, QString> plays;
    std::map<int, QString> names;  // devices that do not play but still have a name
    std::set<int> throws;
    int DeviceCount() const override { return count; }
    bool CanPlay(int device) const override {
        // The throw comes before the lookup in plays, so a device listed in both still raises the
        // error.
        if (throws.count(device))
            throw AudioError("device failed");
        return plays.count(device) != 0;
    }
    QString ProductName(int device) const override {
        // The name in plays wins; a device in neither map gets an empty name instead of an error.
        if (auto it = plays.find(device); it != plays.end())
            return it->second;
        auto it = names.find(device);
        return it != names.end() ? it->second : QString();
    }
    bool IsNull() const override { return false; }
};

QStringList LogLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each log line ends in CR LF, so the split leaves an empty piece after the last one, which
    // removeLast drops. A log that cannot be opened gives an empty list.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

class SoundCardChoiceTest : public ::testing::Test {
protected:
    // EventLogPath is global: it must point into this test's folder before anything is logged, and
    // is cleared again before scratch is destroyed.
    void SetUp() override { EventLogPath = scratch.file("EventLog.txt"); }
    void TearDown() override { EventLogPath.clear(); }
    ScratchDir scratch;
};

TEST_F(SoundCardChoiceTest, ChoosesBySavedNameMapperOrDeviceZero) {
    const struct {
        const char* name;
        std::map<int, QString> plays;
        std::set<int> throws;
        QString saved;
        int device;
        QString product;
        QStringList list;
        // A position in list, not a device number: with the mapper (-1) at position 0, device 1
        // stands at 2; without the mapper, device 0 moves up to position 0.
        int list_index;
    } cases[] = {
        {"saved name found", {{-1, "Mapper"}, {0, "Card A"}, {1, "Card B"}}, {}, "Card B", 1, "Card B",
         {"Mapper", "Card A", "Card B"}, 2},
        {"later equal name wins", {{-1, "Mapper"}, {0, "Twin"}, {1, "Twin"}}, {}, "Twin", 1, "Twin",
         {"Mapper", "Twin", "Twin"}, 2},
        {"saved name missing: the mapper", {{-1, "Mapper"}, {0, "Card A"}}, {}, "None", -1, "Mapper",
         {"Mapper", "Card A"}, 0},
        {"mapper cannot play: device 0", {{0, "Card A"}, {1, "Card B"}}, {}, "Gone", 0, "Card A",
         {"Card A", "Card B"}, 0},
        {"mapper throws: device 0", {{0, "Card A"}}, {-1}, "None", 0, "Card A", {"Card A"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSoundCards cards;
        cards.count = 2;
        cards.plays = c.plays;
        cards.throws = c.throws;
        const SoundCardChoice choice = SelectSoundCard(cards, c.saved);
        ASSERT_TRUE(choice.card.has_value());
        EXPECT_EQ(choice.card->device, c.device);
        EXPECT_EQ(choice.card->product_name, c.product);
        EXPECT_FALSE(choice.card->null_device);
        EXPECT_EQ(choice.device_names, c.list);
        EXPECT_EQ(choice.list_index, c.list_index);
    }
}

TEST_F(SoundCardChoiceTest, LogsEveryPlayableDeviceAndTheChoice) {
    FakeSoundCards cards;
    cards.count = 2;
    cards.plays = {{-1, "Mapper"}, {1, "Card B"}};
    SelectSoundCard(cards, "Card B");
    const QStringList lines = LogLines(EventLogPath);
    // One blank line and four entries; device 0 is not in plays, so it gets no line although the
    // count is 2.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "");
    const char* ends[] = {"Wave out devices = 2", "Wave out device -1 = Mapper", "Wave out device 1 = Card B",
                          "Current Wave Out device = 1: Card B"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lines[i + 1].endsWith(ends[i])) << lines[i + 1].toStdString();
}

TEST_F(SoundCardChoiceTest, NoPlayableDeviceGivesNoCard) {
    FakeSoundCards cards;
    cards.count = 2;
    // Device 0 bears the saved name but cannot play, device 1 throws and the mapper is in no map,
    // so a matching name alone must not select a card.
    cards.names = {{0, "Mute card"}};
    cards.throws = {1};
    const SoundCardChoice choice = SelectSoundCard(cards, "Mute card");
    EXPECT_FALSE(choice.card.has_value());
    EXPECT_TRUE(choice.device_names.isEmpty());
    EXPECT_TRUE(LogLines(EventLogPath).last().endsWith("No valid sound card found"));
    // The message names what was looked for on Linux and the way to start without sound.
    const QString message = NoSoundCardMessage();
    EXPECT_TRUE(message.startsWith("Velorand could not locate a suitable Sound Card.\n\n"));
    for (const char* part : {"ALSA", "\"default\"", "\"plughw:0\"", "/proc/asound/cards", "VELORAND_AUDIO=null"}) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(message.contains(QLatin1String(part)));
    }
    EXPECT_FALSE(message.contains("Control Panel"));
}

TEST_F(SoundCardChoiceTest, NullDeviceOnlyWhenTheEnvironmentSelectsIt) {
    const QByteArray before = qgetenv("VELORAND_AUDIO");
    qputenv("VELORAND_AUDIO", "null");
    const SoundCardChoice choice = SelectSoundCard(*SystemSoundCards(), "None");
    // The variable belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early. A null value means it was unset, which differs from set but
    // empty.
    if (before.isNull())
        qunsetenv("VELORAND_AUDIO");
    else
        qputenv("VELORAND_AUDIO", before);
    ASSERT_TRUE(choice.card.has_value());
    EXPECT_TRUE(choice.card->null_device);
    EXPECT_EQ(choice.device_names, QStringList{"No sound device"});
    const auto out = MakeWaveOut(*choice.card, 8192);
    EXPECT_NE(dynamic_cast<NullWaveOut*>(out.get()), nullptr);
    EXPECT_EQ(out->BufferSize(), 8192);
    EXPECT_FALSE(out->IsOpen());
    // Neither Start nor applying a card opens the null device; ApplySoundCard still passes on the
    // new buffer size.
    out->Start();
    ApplySoundCard(*out, *choice.card, 4096);
    EXPECT_FALSE(out->IsOpen());
    EXPECT_EQ(out->BufferSize(), 4096);
}

} // namespace
