// The CD copy window's rules without its widgets: disc ids, list texts, the title file, the
// text operations, the target folder, the checklist and the settings.
#include "cdcopy/CopyChecklist.h"
#include "cdcopy/DAESettings.h"
#include "cdcopy/DiscId.h"
#include "cdcopy/DiscTitles.h"
#include "library/QtPrinters.h"
#include "platform/IniFile.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Builds a table of contents from tracks given as number, start and length in frames, 75 to the
// second. The lead-out is where the last track ends, or 0 without tracks; the id of a short disc
// depends on it.
CdToc Toc(std::vector<CdTrack> tracks) {
    CdToc toc;
    toc.tracks = std::move(tracks);
    toc.lead_out = toc.tracks.empty() ? 0 : toc.tracks.back().start + toc.tracks.back().length;
    return toc;
}

// Each start is packed as minutes, seconds and frames, one byte each, and the packed values are
// summed. For the first case 0x200 + 0x40000 + 0x80000 = 0xC0200; as the disc has only three
// tracks, the lead-out 56000 and 1 are added, which gives 0xCDCC1. With four tracks nothing is
// added: 0x200 + 0x400 + 0x600 + 0x800 = 0x1400. An empty disc gives 0.
TEST(DiscIdTest, TheCDPlayerIdSumsTheStartsAndAddsTheEndOfShortDiscs) {
    struct Case {
        std::vector<CdTrack> tracks;
        QString section;
    };
    const Case cases[] = {
        {{{1, 150, 17850}, {2, 18000, 18000}, {3, 36000, 20000}}, "CDCC1"},
        // Four tracks: the starts alone (0:02:00, 0:04:00, 0:06:00, 0:08:00).
        {{{1, 150, 150}, {2, 300, 150}, {3, 450, 150}, {4, 600, 150}}, "1400"},
        {{{1, 150, 74}}, "2E1"},  // 0x200 + 150 + 74 + 1
        {{}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.toStdString());
        // The section name is the id in upper case hexadecimal without leading zeros. The title
        // file tests use the first of these names as their section.
        EXPECT_EQ(DiscSectionName(CDPlayerDiscId(Toc(c.tracks))), c.section);
    }
}

// At 75 frames a second, 274575 frames are 3661 seconds, or 1:01:01, and the 74 left over appear
// only in the longer form. Sizes take 2352 bytes a frame and 1048576 bytes a MB: 150 frames are
// 352800 bytes, shown as 0.34 MB.
TEST(DiscIdTest, TimesAndSizesOfTheTrackList) {
    struct Case {
        int frames;
        const char* time;
        const char* time_with_frames;
        const char* size;
    };
    const Case cases[] = {
        {150, "0:00:02", "0:00:02.00", "0.34 MB"},
        {18750, "0:04:10", "0:04:10.00", "42.06 MB"},
        {274575 + 74, "1:01:01", "1:01:01.74", "616.05 MB"},
        {0, "0:00:00", "0:00:00.00", "0.00 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(FramesToTimeStr(c.frames, false), c.time);
        EXPECT_EQ(FramesToTimeStr(c.frames, true), c.time_with_frames);
        EXPECT_EQ(TrackFileSizeText(c.frames), c.size);
    }
}

// The limit is exclusive: 64000 bytes stay in place and 64001 are moved. An empty result means
// that nothing was moved, which is also the answer for an absent file.
TEST(TitleFileTest, ALargeFileIsPutAsideUnderTheFirstFreeNumber) {
    ScratchDir dir;
    const QString path = dir.write("CDPlayer.ini", QByteArray(64000, 'x'));
    EXPECT_EQ(PutAsideLargeTitleFile(path), QString()) << "64000 bytes are not too many";
    EXPECT_EQ(PutAsideLargeTitleFile(dir.file("absent.ini")), QString());
    dir.write("CDPlayer.ini", QByteArray(64001, 'x'));
    // Numbering starts at 2, and that name is taken here, so the file must go to 3 without
    // overwriting the one already there.
    dir.write("CDPlayer 2.ini", "kept");
    EXPECT_EQ(PutAsideLargeTitleFile(path), dir.file("CDPlayer 3.ini"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(dir.file("CDPlayer 3.ini")).size(), 64001);
    EXPECT_EQ(dir.read("CDPlayer 2.ini"), "kept");
}

// Titles are stored under keys counted from 0, while the default title counts from 1 with two
// digits: key 4 is missing, so the fifth row becomes "Track 05". Characters that can't stand in a
// file name are turned into "-", and ".." becomes "--", because titles end up as folder and file
// names.
TEST(TitleFileTest, StoredTitlesFillTheDiscWithDefaultsForMissingKeys) {
    ScratchDir dir;
    const IniFile file(dir.write("CDPlayer.ini", "[CDCC1]\r\nEntryType=1\r\nNumTracks=5\r\nYear=1987\r\n"
                                                 "Genre=Jazz\r\n0=Dew: Side 1\r\n1=Why?\r\n2=a/b\r\n3=..\r\n"
                                                 "[Empty]\r\nNumTracks=0\r\nTitle=never\r\n"));
    const QStringList genres{"Jazz", "Other", "Rock"};
    DiscTitles titles;
    titles.artist = "kept";
    // The caller sizes the rows before reading, one for each track of the disc.
    titles.rows.resize(5);
    ASSERT_TRUE(ReadDiscTitles(file, "CDCC1", genres, 2024, titles));
    EXPECT_EQ(titles.artist, "kept") << "no Artist key keeps the field";
    EXPECT_EQ(titles.album, "! Album CDCC1");
    EXPECT_EQ(titles.year, 1987);
    EXPECT_EQ(titles.genre, "Jazz");
    const QStringList expected{"Dew- Side 1", "Why-", "a-b", "--", "Track 05"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(titles.rows[static_cast<size_t>(i)].title, expected[i]) << i;

    DiscTitles untouched;
    // A section with NumTracks=0 and a section that doesn't exist both return false and must leave
    // the titles as they were, even though "Empty" has a Title key.
    untouched.album = "same";
    EXPECT_FALSE(ReadDiscTitles(file, "Empty", genres, 2024, untouched));
    EXPECT_FALSE(ReadDiscTitles(file, "ABC", genres, 2024, untouched));
    EXPECT_EQ(untouched.album, "same");

    // The titles still hold the values of the first read, which shows how missing keys differ: no
    // Year takes the year passed in, 2024, instead of keeping 1987, whereas a missing Artist kept
    // the field above.
    const IniFile other_genre(dir.write("Other.ini", "[1]\r\nNumTracks=1\r\nGenre=Polka\r\nArtist=Ana\r\n"));
    titles.rows.resize(1);
    ASSERT_TRUE(ReadDiscTitles(other_genre, "1", genres, 2024, titles));
    EXPECT_EQ(titles.genre, "") << "a genre not in the box selects none";
    EXPECT_EQ(titles.year, 2024);
    EXPECT_EQ(titles.artist, "Ana");
}

TEST(TitleFileTest, SavedTitlesReplaceTheSectionTidiedAndReadBack) {
    ScratchDir dir;
    // The old section claims 9 tracks and has a key "8". Neither may survive, or a disc with 2
    // tracks would keep a stale title.
    IniFile file(dir.write("CDPlayer.ini", "[CDCC1]\r\nNumTracks=9\r\n8=old\r\n[Other]\r\nNumTracks=1\r\n"));
    DiscTitles titles;
    titles.artist = "  Ana   Lind ";
    titles.album = "Morning ,  Light";
    titles.year = 1999;
    titles.genre = "Jazz";
    titles.rows.resize(2);
    titles.rows[0].title = " Dew  ";
    titles.rows[1].title = "Rain   Song";
    WriteDiscTitles(file, "CDCC1", titles);
    // The exact key list proves that the section was emptied before it was written, and it fixes
    // the order of the keys.
    EXPECT_EQ(file.ReadSection("CDCC1"),
              (QStringList{"EntryType", "NumTracks", "Artist", "Title", "Year", "Genre", "0", "1"}));
    EXPECT_EQ(file.ReadString("CDCC1", "Artist", ""), "Ana Lind");
    // Tidying trims the ends, reduces runs of blanks to one and drops the blank before a comma.
    EXPECT_EQ(file.ReadString("CDCC1", "Title", ""), "Morning, Light");
    EXPECT_EQ(file.ReadString("CDCC1", "1", ""), "Rain Song");
    EXPECT_TRUE(file.SectionExists("Other"));

    // The read starts from empty titles, so what it returns can only come from the file.
    DiscTitles read;
    read.rows.resize(2);
    ASSERT_TRUE(ReadDiscTitles(file, "CDCC1", {"Jazz"}, 2024, read));
    EXPECT_EQ(read.artist, "Ana Lind");
    EXPECT_EQ(read.year, 1999);
    EXPECT_EQ(read.genre, "Jazz");
    EXPECT_EQ(read.rows[0].title, "Dew");
}

// CapitalisePhrase lowers the text and raises its first letter, skipping what is not a letter, as
// in "'99 luftballons". ConvertUnderscores turns each underscore into one blank, so a double one
// stays double; RemoveSpaces is the operation that tidies blanks.
TEST(TitleEditsTest, TextOperations) {
    struct Case {
        TextOperation operation;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {TextOperation::UpperCase, "the_old mill", "THE_OLD MILL"},
        {TextOperation::LowerCase, "The OLD Mill", "the old mill"},
        {TextOperation::CapitaliseWords, "the OLD mill", "The Old Mill"},
        {TextOperation::CapitalisePhrase, "THE OLD MILL", "The old mill"},
        {TextOperation::CapitalisePhrase, "'99 luftballons", "'99 Luftballons"},
        {TextOperation::ConvertUnderscores, "the_old__mill", "the old  mill"},
        {TextOperation::RemoveSpaces, "  the   old , mill ", "the old, mill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ApplyTextOperation(c.operation, c.text), c.result);
    }
    // The operation comes back through this argument, and the return value tells whether the key
    // has one. 'A' has none.
    TextOperation found{};
    ASSERT_TRUE(TextOperationOfKey('N', found));
    EXPECT_EQ(found, TextOperation::ConvertUnderscores);
    EXPECT_FALSE(TextOperationOfKey('A', found));
    EXPECT_EQ(TextOperationCaption(TextOperation::ConvertUnderscores), "Convert \" _ \" to Spaces\tCtrl+N");
}

// With a comma the part after it moves to the front. Without one the first word moves to the end
// behind a comma, so "John Paul Smith" becomes "Paul Smith, John". A single word or an empty field
// has nothing to swap.
TEST(TitleEditsTest, TheNameSwapTurnsFirstAndLastNames) {
    struct Case {
        const char* artist;
        const char* swapped;
        const char* caption;  // of the button once the field is left with the swapped name
    };
    const Case cases[] = {
        {"Smith, John", "John Smith", "Ln, Fn"},
        {"John Paul Smith", "Paul Smith, John", "Fn Ln"},
        {"Cher", "Cher", "Ln, Fn"},
        {"  Smith ,   John  ", "John Smith", "Ln, Fn"},
        {"", "", "Ln, Fn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.artist);
        EXPECT_EQ(TransposeNames(c.artist), c.swapped);
        // The caption names the form that the next swap would give, so it depends on the comma in
        // the swapped name: "Paul Smith, John" offers "Fn Ln", and a name without a comma offers
        // "Ln, Fn".
        EXPECT_EQ(TransposeCaption(TransposeNames(c.artist)), c.caption);
    }
}

// A path field that already ends in the artist and album folders is kept, even outside the
// selected folder. Otherwise the path is built anew from the selection and the trimmed names. The
// match is on whole folder names: "The Ana" ends in "Ana", and "Dew 2" starts with "Dew", yet
// neither counts.
TEST(TargetFolderTest, ThePathKeepsOnlyASubPathOfWholeFolderNames) {
    struct Case {
        const char* selection;
        const char* path_field;
        const char* artist;
        const char* album;
        const char* result;
    };
    const Case cases[] = {
        {"/music", "/music", "Ana", "Dew", "/music/Ana/Dew"},
        {"/music/", "/music", " Ana ", " Dew ", "/music/Ana/Dew"},
        {"/music", "/other/Ana/Dew/", "Ana", "Dew", "/other/Ana/Dew"},  // kept, trailing "/" gone
        {"/music", "/music/The Ana/Dew", "Ana", "Dew", "/music/Ana/Dew"},  // "The Ana" is not "Ana"
        {"/music", "/music/Ana/Dew 2", "Ana", "Dew", "/music/Ana/Dew"},
        {"/music", "/music/x", "", "", "/music/x"},  // no artist and no album: the field stays
        {"", "/music/x/", "Ana", "Dew", "/music/x"},  // no tree folder: the field stays
        {"/music", "/music", "AC/DC", "..", "/music/AC-DC/--"},  // titles never leave the folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path_field);
        EXPECT_EQ(TargetDirPath(c.selection, c.path_field, c.artist, c.album), c.result);
    }
}

// A million bytes is 1000000 here, and the rest is cut off, not rounded: 659999999 gives 659. The
// two comparisons pin LowFreeSpaceMB to 660, the first value that is no longer low.
TEST(TargetFolderTest, FreeSpaceIsCountedInWholeMillionsOfBytes) {
    EXPECT_EQ(FreeMegabytes(659'999'999), 659);
    EXPECT_LT(FreeMegabytes(659'999'999), LowFreeSpaceMB);
    EXPECT_EQ(FreeMegabytes(660'000'000), 660);
    EXPECT_GE(FreeMegabytes(660'000'000), LowFreeSpaceMB);
    EXPECT_EQ(FreeSpaceText(660), "  660 MBytes");
}

TEST(ChecklistTest, CopyNeedsTheSixConditionsOfTheRun) {
    DiscTitles titles;
    titles.artist = "Ana";
    titles.album = "Dew";
    titles.rows.resize(2);
    titles.rows[0].title = "Morning";
    // "Track 02" is a default title, which would count as unedited if its row were ticked.
    titles.rows[1].title = "Track 02";
    titles.rows[1].ticked = false;
    CopyConditions all;
    // The smallest number that passes; the "space" case below shows that 200 is still too little.
    all.target_free_mb = 201;
    all.destination_exists = true;
    all.any_view_ticked = true;
    const CopyChecklist ready = ComputeChecklist(titles, all);
    EXPECT_TRUE(ready.CopyEnabled());
    EXPECT_TRUE(ready[CheckItem::TrackTitlesEdited]) << "the unticked row's title does not count";
    // The cover is not saved and copying is enabled all the same, so this item only informs.
    EXPECT_FALSE(ready[CheckItem::AlbumCoverSaved]);

    struct Case {
        const char* what;
        DiscTitles titles;
        CopyConditions conditions;
        CheckItem unticked;
    };
    // Each copy spoils a single condition of the ready state, so a failing case points to its own
    // item. Row 2 is unticked already, so clearing row 1 leaves no track selected.
    DiscTitles no_artist = titles, no_album = titles, none_ticked = titles, unedited = titles;
    // An artist made of blanks counts as no artist.
    no_artist.artist = "  ";
    no_album.album = "";
    none_ticked.rows[0].ticked = false;
    unedited.rows[1].ticked = true;
    CopyConditions no_space = all, no_folder = all, no_view = all;
    no_space.target_free_mb = 200;
    no_folder.destination_exists = false;
    no_view.any_view_ticked = false;
    const Case cases[] = {
        {"artist", no_artist, all, CheckItem::ArtistNameOk},
        {"album", no_album, all, CheckItem::AlbumNameOk},
        {"ticked", none_ticked, all, CheckItem::TracksSelected},
        {"space", titles, no_space, CheckItem::DiskFreeSpaceOk},
        {"folder", titles, no_folder, CheckItem::DestinationFolderExists},
        {"views", titles, no_view, CheckItem::DatabaseSetupOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CopyChecklist list = ComputeChecklist(c.titles, c.conditions);
        EXPECT_FALSE(list[c.unticked]);
        EXPECT_FALSE(list.CopyEnabled());
    }
    const CopyChecklist still = ComputeChecklist(unedited, all);
    EXPECT_FALSE(still[CheckItem::TrackTitlesEdited]);
    EXPECT_TRUE(still.CopyEnabled()) << "unedited titles do not stop a copy";
}

// Nothing has been written to the file yet, so the first read returns the defaults. The 2 passed
// to Read sets how many drive types come back, one 0 for each.
TEST(DAESettingsTest, DefaultsAndEveryKeyReadBack) {
    ScratchDir dir;
    IniFile ini(dir.file("Velorand.ini"));
    const DAESettings defaults = DAESettings::Read(ini, 2);
    EXPECT_EQ(defaults.DeviceID, 0);
    EXPECT_EQ(defaults.BlockCount, 10);
    EXPECT_TRUE(defaults.IgnoreSpeed);
    EXPECT_EQ(defaults.CopyMode, 0);
    EXPECT_TRUE(defaults.TargetLocation.isEmpty());
    EXPECT_TRUE(defaults.EnableMP3);
    EXPECT_EQ(defaults.Mode, 2);
    // 8 lies beyond the three bit rate types; EncoderPageModel cuts it to the last one, VBR, when
    // the settings are applied.
    EXPECT_EQ(defaults.CbrAbrVbr, 8);
    EXPECT_EQ(defaults.DeviceTypes, (std::vector<int>{0, 0}));

    DAESettings changed = defaults;
    // The values checked above are all changed away from their defaults, so a key that Write or
    // Read forgets can't pass by falling back.
    changed.DeviceID = 1;
    changed.BlockCount = 50;
    changed.IgnoreSpeed = false;
    changed.UseCDText = true;
    changed.TargetLocation = "/music";
    changed.CopyMode = 2;
    changed.Pause = true;
    changed.EjectCD = true;
    changed.EnableMP3 = false;
    changed.DeviceTypes = {3, 19};
    changed.Write(ini);
    // A second IniFile is opened under the same name, so the values have to come back from what
    // was stored and not from the object that was changed.
    const DAESettings read = DAESettings::Read(IniFile(ini.FileName()), 2);
    EXPECT_EQ(read.DeviceID, 1);
    EXPECT_EQ(read.BlockCount, 50);
    EXPECT_FALSE(read.IgnoreSpeed);
    EXPECT_TRUE(read.UseCDText);
    EXPECT_EQ(read.TargetLocation, "/music");
    EXPECT_EQ(read.CopyMode, 2);
    EXPECT_TRUE(read.Pause);
    EXPECT_TRUE(read.EjectCD);
    EXPECT_FALSE(read.EnableMP3);
    EXPECT_EQ(read.DeviceTypes, (std::vector<int>{3, 19}));
    // Drive keys count from 0, so DeviceType1 belongs to the second drive.
    EXPECT_EQ(ini.ReadString("DAE_CDReader", "DeviceType1", ""), "19");
    // The length and the last name are pinned together, so a name added or removed in the list
    // shows up here.
    EXPECT_EQ(CdDriveTypeNames().size(), 25u);
    EXPECT_EQ(CdDriveTypeNames()[24], "YAMAHA");
}

}  // namespace
