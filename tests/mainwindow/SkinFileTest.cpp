// The widget-free rules of the window's looks: colour schemes in ini files, the
// lock-down strings, and the skin file's text with its component lines.
#include "mainwindow/skin/ColourScheme.h"
#include "mainwindow/skin/LockDown.h"
#include "mainwindow/skin/SkinFile.h"
#include "platform/IniFile.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>

namespace {

TEST(ColourSchemeTest, SavesTheFortyThreeKeysInOrderAndReadsBackOnlyWhatIsValid) {
    ScratchDir scratch;
    const QString path = scratch.file("Schemes.ini");
    {
        IniFile ini(path);
        // The stale key is planted before the write, so the size check below shows that
        // WriteColourSection replaces the section. Had it merged instead, "Stale" would make
        // ColourCount + 1 keys.
        ini.WriteString("Colors", "Stale", "1");
        ini.WriteString("Other", "Key", "kept");
        ColourScheme scheme;
        scheme[ColourKey::Album] = 255;
        WriteColourSection(ini, scheme);
    }
    // The first IniFile is destroyed at the end of the block above, so these checks read what was
    // stored at the path and not that object's state.
    IniFile ini(path);
    const QStringList keys = ini.ReadSection("Colors");
    ASSERT_EQ(keys.size(), ColourCount);
    EXPECT_EQ(keys.first(), "ArtistMarquee");
    EXPECT_EQ(keys.last(), "PlayListPlaying");
    // The scheme written above never set this colour, so 42496 is its default from a new
    // ColourScheme: 0x00A600, a green of 166 with no blue or red.
    EXPECT_EQ(ini.ReadString("Colors", "ReadyMsg", ""), "42496");
    EXPECT_EQ(ini.ReadString("Colors", "Album", ""), "255");
    EXPECT_EQ(ini.ReadString("Other", "Key", ""), "kept");

    // A value that is no number, and a missing key, leave their colours.
    ini.WriteString("Colors", "Album", "blue");
    ini.DeleteKey("Colors", "Track");
    // The file calls this key "ErrorMsg" while the enumerator is ErrorMsgColour, so the key text
    // cannot be derived from the enumerator.
    ini.WriteString("Colors", "ErrorMsg", "65535");
    ColourScheme read;
    // 7 and 8 are markers that occur nowhere in the file, so finding them after the read proves
    // that nothing was assigned.
    read[ColourKey::Album] = 7;
    read[ColourKey::Track] = 8;
    ReadColourSection(ini, read);
    EXPECT_EQ(read[ColourKey::Album], 7);
    EXPECT_EQ(read[ColourKey::Track], 8);
    EXPECT_EQ(read[ColourKey::ErrorMsgColour], 65535);

    // No section at all: nothing changes.
    ColourScheme untouched;
    ReadColourSection(IniFile(scratch.file("missing.ini")), untouched);
    EXPECT_EQ(untouched, ColourScheme());
}

TEST(ColourSchemeTest, AValueThatNamesNoColourKeepsTheCurrentOneAndTheRestApplies) {
    struct Case {
        const char* value;  // null: the key is missing
        int read;
    };
    // The valid range is 0 to 16777215 (0xFFFFFF), both ends included. -1 and 16777216 lie one
    // step outside it, 99999999999 does not fit 32 bits, and -2147483633 is 0x8000000F read as a
    // signed number.
    const Case cases[] = {
        {nullptr, 7},       {"blue", 7},         {"", 7},      {"-1", 7},
        {"16777216", 7},    {"99999999999", 7},  {"-2147483633", 7},  // a system colour
        {"0", 0},           {"16777215", 16777215}, {"255", 255},
    };
    ScratchDir scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "missing");
        IniFile ini(scratch.file("Bad.ini"));
        // All cases share one file, so the section is erased first. Otherwise an "Album" left by
        // an earlier case would stand in for the missing key.
        ini.EraseSection("Colors");
        if (c.value)
            ini.WriteString("Colors", "Album", c.value);
        // This key is valid in every case, so it shows that a refused Album does not end the
        // reading of the section.
        ini.WriteString("Colors", "Track", "65280");
        ColourScheme scheme;
        scheme[ColourKey::Album] = 7;
        ReadColourSection(ini, scheme);
        EXPECT_EQ(scheme[ColourKey::Album], c.read);
        EXPECT_EQ(scheme[ColourKey::Track], 65280) << "the rest applies";
    }
}

TEST(ColourSchemeTest, WindowsColourValuesAreBlueGreenRed) {
    // 13296246 = 0xCAE276: red 0x76, green 0xE2, blue 0xCA.
    EXPECT_EQ(ColourToRgb(13296246), MakeRgb(0x76, 0xE2, 0xCA));
    // The way back packs blue into the high byte and red into the low one: 0xCA * 65536 + 0xE2 *
    // 256 + 0x76 = 13238272 + 57856 + 118 = 13296246.
    EXPECT_EQ(RgbToColour(MakeRgb(0x76, 0xE2, 0xCA)), 13296246);
    EXPECT_EQ(ColourCaption("GuageLabel"), "Player Fixed Text");
    // A key with no caption of its own comes back unchanged, so callers get some text to show even
    // for an unknown key.
    EXPECT_EQ(ColourCaption("NoSuchKey"), "NoSuchKey");
}

// What ApplyDisableHide tells the window.
class RecordingTarget : public LockDownTarget {
public:
    void SetControlEnabled(const QString& name, bool enabled) override { enabled_[name] = enabled; }
    void SetControlVisible(const QString& name, bool visible) override { visible_[name] = visible; }
    void SetLockFlags(const LockDownFlags& flags) override { flags_ = flags; }
    void ClearActiveControl() override { ++focus_cleared_; }
    // Reading a missing name with [] inserts false. An EXPECT_TRUE on these maps therefore also
    // proves that the control was reported, while an EXPECT_FALSE would pass for a misspelt name
    // as well.
    std::map<QString, bool> enabled_;
    std::map<QString, bool> visible_;
    LockDownFlags flags_;
    // A count and not a flag, so that a test can tell one call from several.
    int focus_cleared_ = 0;
};

// Positions count from 1 as in the lock-down tables, so position n is character n - 1: WithSet(70,
// {1, 12}) sets text[0] and text[11]. Positions must lie between 1 and length.
QString WithSet(int length, std::initializer_list<int> positions) {
    QString text(length, u'0');
    for (int n : positions)
        text[n - 1] = u'1';
    return text;
}

TEST(LockDownTest, StringsArePaddedOrCutAndHideHelpAndMuteWhenDisabledHasTheWrongLength) {
    struct Case {
        const char* name;
        QString disabled;
        QString hidden;
        QString want_hidden_start;
    };
    // The length of the disabled string decides. With 69 characters the hidden string is replaced
    // by the "011" start although it has its full 70, and with exactly 70 it is kept as it came.
    const Case cases[] = {
        {"empty", "", "", "011"},
        {"69 characters, help shown", QString(69, u'0'), QString(70, u'0'), "011"},
        {"longer than 70", QString(75, u'0'), QString(80, u'0'), "011"},
        {"70 characters keep Hidden", QString(70, u'0'), QString(70, u'0'), "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ApplyDisableHide takes both strings by reference and brings them to LockDownPositions
        // characters, so it gets copies of the constant case.
        QString disabled = c.disabled;
        QString hidden = c.hidden;
        RecordingTarget target;
        ApplyDisableHide(disabled, hidden, target);
        EXPECT_EQ(disabled.size(), LockDownPositions);
        EXPECT_EQ(hidden.size(), LockDownPositions);
        EXPECT_TRUE(hidden.startsWith(c.want_hidden_start));
        // In "011" positions 2 and 3 are set, the two that hide HelpBtn and MuteBtn.
        const bool help_hidden = c.want_hidden_start == "011";
        EXPECT_EQ(target.visible_["HelpBtn"], !help_hidden);
        EXPECT_EQ(target.visible_["MuteBtn"], !help_hidden);
        EXPECT_TRUE(target.enabled_["PowerBtn"]);
        EXPECT_TRUE(target.visible_["ViewBtnPnl"]);
    }
}

TEST(LockDownTest, PositionsReachTheirControlsFollowersGroupsAndFlags) {
    QString disabled = WithSet(70, {1, 12, 25, 30, 48, 61, 64});
    QString hidden = WithSet(70, {1, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 47, 48, 49, 50, 51, 52});
    RecordingTarget target;
    ApplyDisableHide(disabled, hidden, target);
    EXPECT_FALSE(target.enabled_["PowerBtn"]);
    // Position 1 reaches two controls: the hidden string takes away the light together with its
    // button.
    EXPECT_FALSE(target.visible_["PowerLED"]);
    EXPECT_FALSE(target.enabled_["DemoteBtn"]);  // follows PromoteBtn
    EXPECT_TRUE(target.enabled_["PrevBtn"]);
    EXPECT_FALSE(target.visible_["SaveNamePnl"]);  // follows SaveBtn
    EXPECT_TRUE(target.visible_["LoadBtn"]);
    // A button bar is hidden when all the buttons in it are. SLButtonsPnl stays because the hidden
    // string does not cover its whole group.
    EXPECT_FALSE(target.visible_["ViewBtnPnl"]);
    EXPECT_FALSE(target.visible_["PlaylistBtnPnl"]);
    EXPECT_TRUE(target.visible_["SLButtonsPnl"]);
    EXPECT_TRUE(target.flags_.PresetCoverLocked);
    // The Allowed flags run the other way from the Locked ones: a restriction makes them false.
    EXPECT_FALSE(target.flags_.TrackDoubleClickAllowed);
    EXPECT_FALSE(target.flags_.DragDropAllowed);
    EXPECT_TRUE(target.flags_.FunctionKeysLocked);
    // 61 and 64 are set in the disabled string but 62 is not, and 62 is the position that switches
    // this flag, as the page test below shows.
    EXPECT_FALSE(target.flags_.OtherKeysLocked);
    EXPECT_TRUE(target.flags_.LibraryPanelEditingLocked);
    EXPECT_FALSE(target.flags_.FileOpenDialogsLocked);
    EXPECT_EQ(target.focus_cleared_, 1);

    // Any one view button or scroll button shown brings the bar back; any character
    // but "0" counts as set.
    hidden[36] = u'0';
    disabled[0] = u'x';
    // A new target is needed because the first still holds its recorded values. Character 36 is
    // position 37, one of the view buttons, and clearing it alone is enough to show the bar.
    RecordingTarget again;
    ApplyDisableHide(disabled, hidden, again);
    EXPECT_TRUE(again.visible_["ViewBtnPnl"]);
    EXPECT_FALSE(again.enabled_["PowerBtn"]);
}

TEST(LockDownTest, ThePageAppliesEachBoxAtOnceAndCancelRestoresTheEnteredStrings) {
    QString disabled(70, u'0');
    QString hidden = QStringLiteral("011") + QString(67, u'0');
    RecordingTarget target;
    int applied = 0;
    // The page edits the caller's two strings in place and runs the callback after a change, so
    // the callback can read the new state straight from them.
    LockDownPage page(disabled, hidden, [&] {
        ++applied;
        ApplyDisableHide(disabled, hidden, target);
    });
    // Enter takes the strings as they are now as the state that Cancel goes back to, so it has to
    // come before the first edit.
    page.Enter();
    EXPECT_TRUE(page.HiddenTicked(2));
    EXPECT_FALSE(page.DisabledTicked(2));
    page.SetDisabled(62, true);
    EXPECT_TRUE(target.flags_.OtherKeysLocked);
    page.SetHidden(13, true);
    EXPECT_FALSE(target.visible_["MinimiseBtn"]);
    page.Cancel();
    EXPECT_EQ(disabled, QString(70, u'0'));
    EXPECT_FALSE(hidden[12] != u'0');
    EXPECT_TRUE(target.visible_["MinimiseBtn"]);
    // One call for each of the two boxes and one for Cancel. Enter applies nothing, or the count
    // would be 4.
    EXPECT_EQ(applied, 3);

    page.SetHidden(13, true);
    // Save moves the point that Cancel returns to, so box 13 survives the Cancel below and box 14,
    // ticked after it, does not.
    page.Save();
    page.SetHidden(14, true);
    page.Cancel();
    EXPECT_TRUE(LockDownSet(hidden, 13));
    EXPECT_FALSE(LockDownSet(hidden, 14));

    page.Clear();
    EXPECT_EQ(disabled, QString(70, u'0'));
    // Clear does not mean all zeros for the hidden string: positions 2 and 3 stay set, the same
    // start that a wrong length gives.
    EXPECT_EQ(hidden, QStringLiteral("011") + QString(67, u'0'));
}

TEST(LockDownTest, ThePageListsEveryRowOnceInItsOwnOrder) {
    const std::vector<int>& order = LockDownPageOrder();
    ASSERT_EQ(order.size(), 55u);
    EXPECT_EQ(order[2], 24);
    EXPECT_EQ(order[20], 45);
    // Sorting a copy and comparing it with 1 to 55 catches a repeated number and a missing one
    // alike, whatever order the page uses.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 55; ++i)
        EXPECT_EQ(sorted[size_t(i)], i + 1);
    EXPECT_EQ(LockDownEntry(35)->caption, " View Button 1");
    // An entry may offer just one of its two boxes: 4 cannot be disabled and 43 cannot be hidden.
    EXPECT_FALSE(LockDownEntry(4)->disabled_box);
    EXPECT_FALSE(LockDownEntry(43)->hidden_box);
}

// Every line gets its CRLF, the last one too, so the text ends in "[End]" plus two bytes and a
// bitmap stream can be appended directly.
QByteArray SkinText(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

TEST(SkinFileTest, SplitsTheColoursTheComponentTextAndTheBitmapStream) {
    const QByteArray text = SkinText({"[Version]", "Version=1", "", "[Colors]", "Album=255", "Track=7", "",
                                      "[Components]", "", "BitmapSet=GOLD", "[End]"});
    // The explicit length 8 keeps the four zero bytes. Without it QByteArray would stop at the
    // first zero and hold just "MBML".
    const SkinFileParts parts = ReadSkinFile(text + QByteArray("MBML\0\0\0\0", 8));
    EXPECT_EQ(parts.colour_lines, (QStringList{"Album=255", "Track=7"}));
    // The component lines keep their "[Components]" and "[End]" markers, while the colour lines
    // come without heading or blank line.
    EXPECT_EQ(parts.component_lines.first(), "[Components]");
    EXPECT_EQ(parts.component_lines.last(), "[End]");
    EXPECT_EQ(parts.bitmap_stream, QByteArray("MBML\0\0\0\0", 8));
    // Nothing after "[End]": no stream, the bitmaps stay.
    EXPECT_TRUE(ReadSkinFile(text).bitmap_stream.isEmpty());
    // Chopping two bytes removes the last CRLF, so the file ends directly on "[End]", which must
    // still count as the end marker.
    EXPECT_TRUE(ReadSkinFile(text.chopped(2)).bitmap_stream.isEmpty());
}

TEST(SkinFileTest, AMalformedTextPartSaysWhatIsWrong) {
    const struct {
        const char* name;
        QStringList lines;
        const char* says;
    } cases[] = {
        {"no end", {"[Colors]", "", "[Components]"}, "[End]"},
        {"no colours", {"[Components]", "[End]"}, "[Colors]"},
        {"no components", {"[Colors]", "[End]"}, "[Components]"},
        {"components first", {"[Components]", "[Colors]", "[End]"}, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadSkinFile(SkinText(c.lines));
            // Reached when ReadSkinFile returns normally. Without it a case that throws nothing
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const SkinFileError& error) {
            EXPECT_TRUE(error.Text().contains(QLatin1String(c.says))) << error.Text().toStdString();
        }
    }
}

TEST(SkinFileTest, ComponentLinesCutIntoIntegersAndABadPieceFails) {
    const std::vector<ComponentEntry> entries =
        ComponentEntries({"[Velorand Main Panel]", "[Components]", "  Parameters :", "ArtistMarquee=0,-1,292,21,1,12",
                          "Odd=a=b", "-----"});
    // Two of the six lines contain "=". Headings, the parameter line and the dashes are skipped
    // without an error.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "ArtistMarquee");
    EXPECT_EQ(ComponentValues(entries[0].key, entries[0].value), (std::vector<int>{0, -1, 292, 21, 1, 12}));
    // The cut is at the first "=", so later ones belong to the value.
    EXPECT_EQ(entries[1].value, "a=b");
    // In turn: a piece that is no number, an empty piece, an empty value, and a number beyond the
    // 32-bit range.
    for (const char* bad : {"1,x,3", "1,,3", "", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ComponentValues("PlayBtn", bad), SkinFileError);
    }
    // Long values are cut to 999 characters and not refused.
    EXPECT_EQ(ComponentEntries({"[Components]", "Long=" + QString(2000, u'1')})[0].value.size(), 999);
}

TEST(SkinFileTest, TheComponentTextSortsEachSectionAndWritesOnlyFilledVisuals) {
    ComponentHeader header;
    header.AllowWidthChange = false;
    header.NextSkinFileName = "V4 Gold~1024.skn";
    header.BitmapSet = "V4 GOLD";
    // The array counts from 0 and the file from 1, so Visual[1] is written as "Visual2". The empty
    // Visual[0] gets no line.
    header.Visual[1] = "Spectrum";
    std::array<std::vector<SkinComponent>, ComponentSectionCount> sections;
    sections[0].push_back({"MainForm", {0, 0, 1024, 741, 1}});
    // Given as stop, Play, Next so that the order checked below can come only from the sorting.
    sections[4] = {{"stopBtn", {1, 2, 3, 4, 1, 29}}, {"PlayBtn", {1, 2, 3, 4, 1, 31}}, {"NextBtn", {1, 2, 3, 4, 0, 32}}};
    const QStringList text = MakeComponentText(header, sections);
    EXPECT_EQ(text.first(), "[Components]");
    EXPECT_EQ(text.last(), "[End]");
    EXPECT_TRUE(text.contains("AllowWidthChange=0"));
    EXPECT_TRUE(text.contains("Visual2=Spectrum"));
    EXPECT_FALSE(text.join('\n').contains("Visual1="));
    EXPECT_FALSE(text.join('\n').contains("ListTextSize="));
    const qsizetype buttons = text.indexOf("[Player Bitmap Buttons]");
    // Stops the test if the heading is missing, since with -1 the offsets below would point at
    // unrelated lines.
    ASSERT_GE(buttons, 0);
    EXPECT_EQ(text[buttons + 3], "   6 : Bitmap number");
    EXPECT_EQ(text.mid(buttons + 4, 3), (QStringList{"NextBtn=1,2,3,4,0,32", "PlayBtn=1,2,3,4,1,31", "stopBtn=1,2,3,4,1,29"}));
    EXPECT_EQ(text[buttons + 7], QString(54, u'-'));
    // The main panel's entries begin three lines after their heading, those of the button section
    // four, because the latter describes its parameters on one more line.
    EXPECT_EQ(text.indexOf("MainForm=0,0,1024,741,1"), text.indexOf("[Velorand Main Panel]") + 3);
}

TEST(SkinFileTest, NamesOfBitmapSetsAndBitmapFiles) {
    // The set name is the part before "~" in capitals, so skins that differ just in the width
    // after "~" share one bitmap set.
    EXPECT_EQ(BitmapSetOf("V4 Gold~1024"), "V4 GOLD");
    EXPECT_EQ(BitmapSetOf(" plain "), "PLAIN");
    EXPECT_EQ(BitmapFileName(7), "Bitmap 07.bmp");
    EXPECT_EQ(BitmapFileName(85), "Bitmap 85.bmp");
    // Two digits are a minimum width, so a three-digit number is not cut.
    EXPECT_EQ(BitmapFileName(100), "Bitmap 100.bmp");
}

}  // namespace
