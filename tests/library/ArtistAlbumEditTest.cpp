// The artist/album editor's summary and its applying, on the small library.
#include "library/ArtistAlbumEdit.h"
#include "library/DatabaseFixture.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"
#include "support/SmallLibrary.h"

#include <gtest/gtest.h>

namespace {

// Tree nodes of the small library: Ana, Morning, Night, Bo, Sun.
enum Node { kAna, kMorning, kNight, kBo, kSun };

// Each test starts from the same five records: rows 0 to 2 belong to Ana, rows 3 and 4 to Bo. The
// hooks record redraws and title reloads instead of touching a window, so a test can check what
// the editor asked for.
class ArtistAlbumEditTest : public ::testing::Test {
protected:
    ArtistAlbumEditTest() {
        db_.Records().Lines() = SmallLibraryRecords();
        db_.State().DatabaseOpen = true;
        db_.RebuildKeyIndex();
        // Each pair is a node's level and first row: {1, 2} is the album Night starting at row 2.
        // The pairs must follow the order of the Node enum, since the tests use its values as node
        // indexes.
        tree_.SetNodes({{0, 0}, {1, 0}, {1, 2}, {0, 3}, {1, 3}});
    }
    // The editor takes its node from ClickedTreeNode, so that must be set before the form is
    // loaded.
    bool Load(int node) {
        edit_.ClickedTreeNode = node;
        return edit_.LoadFormData();
    }
    // Field::Album still names the constant inside the tests, because lookup before :: ignores
    // functions.
    QString Field(int row, int n) const { return db_.Records().GetField(row, n); }

    // The order of these members matters: db_ is built on view_, and edit_ on db_, dialog_ and
    // tree_, so each must be declared after what it refers to.
    RecordingStatusView view_;
    LibraryDatabase db_{view_};
    ScriptedMessageDialog dialog_{DialogYes};
    AATreeModel tree_{db_.Records()};
    int redraws_ = 0;
    QList<int> titles_shown_;
    // The loaded track is fixed at row 1, inside Morning, so titles are reloaded only for groups
    // that hold row 1. The current view is fixed at 2, the flag at index 2 of the views text.
    ArtistAlbumEdit edit_{db_, dialog_, tree_,
                          ArtistAlbumEdit::Hooks{
                              .RedrawAATreeView = [this] { ++redraws_; },
                              .RefreshPlayListDisplay = {},
                              .LoadedTrackRecord = [] { return 1; },
                              .LoadPlayerTitles = [this](int row) { titles_shown_ << row; },
                              .CurrentView = [] { return 2; },
                          }};
};

// In views, tempo and loudness each character stands for one setting: '1' when all records of the
// group have it, '0' when none has, '2' when only some do. Ana's views "102" and Sun's "110" thus
// merge to "122" for the whole library. Years that differ show as "xxxx".
TEST_F(ArtistAlbumEditTest, TheSummaryShowsWhatTheGroupSharesAndMarksTheRest) {
    const struct {
        const char* name;
        int node;
        bool whole;
        AAEditMode mode;
        int first, last;
        AASummary summary;
        const char* caption;
    } cases[] = {
        {"album with different years and tempi", kMorning, false, AAEditMode::Album, 0, 1,
         {"Ana", "Morning", "0", "102" + QString(29, '0'), QString(32, '0'), "220", "100", "xxxx"},
         "DB Info for Album : Morning"},
        {"artist with a swapped album", kAna, false, AAEditMode::Artist, 0, 2,
         {"Ana", "", "2", "102" + QString(29, '0'), QString(32, '0'), "222", "202", "xxxx"},
         "DB Info for Artist : Ana"},
        {"album without tempo", kSun, false, AAEditMode::Album, 3, 4,
         {"Bo", "Sun", "0", "11" + QString(30, '0'), QString(32, '0'), "000", "000", "2005"},
         "DB Info for Album : Sun"},
        {"whole library", kSun, true, AAEditMode::WholeLibrary, 0, 4,
         {"", "", "2", "122" + QString(29, '0'), QString(32, '0'), "222", "202", "xxxx"},
         "DB Info for all Tracks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request outranks the clicked node: the last case clicks Sun but gets rows 0 to 4. It
        // holds for one load, which clears it again.
        edit_.WholeLibraryRequested = c.whole;
        ASSERT_TRUE(Load(c.node));
        EXPECT_FALSE(edit_.WholeLibraryRequested);
        EXPECT_EQ(edit_.Mode(), c.mode);
        EXPECT_EQ(edit_.RangeFirst(), c.first);
        EXPECT_EQ(edit_.RangeLast(), c.last);
        const AASummary& s = edit_.LoadedSummary();
        EXPECT_EQ(s.artist, c.summary.artist);
        EXPECT_EQ(s.album, c.summary.album);
        EXPECT_EQ(s.swap, c.summary.swap);
        EXPECT_EQ(s.views, c.summary.views);
        EXPECT_EQ(s.tempo, c.summary.tempo);
        EXPECT_EQ(s.loudness, c.summary.loudness);
        EXPECT_EQ(s.year, c.summary.year);
        EXPECT_EQ(edit_.Caption(), c.caption);
    }
}

// Applying compares the edited summary with the loaded one. Names are trimmed, '0' and '1' are
// written to each record, and '2' leaves each record's own value.
TEST_F(ArtistAlbumEditTest, ApplyingWritesOnlyTheChangedSettingsAndLeavesMixedOnes) {
    ASSERT_TRUE(Load(kMorning));
    AASummary edited = edit_.LoadedSummary();
    edited.album = "  Early Morning ";
    edited.views[1] = '1';  // ticked for all
    edited.views[2] = '2';  // left greyed: each record keeps its own
    edited.loudness = "001";
    // Zeroed so that the later check proves that this edit started the countdown.
    db_.State().SaveCountdown = 0;
    ASSERT_TRUE(edit_.UpdateAAInfo(edited, true));
    ASSERT_EQ(dialog_.Calls().size(), 1);
    EXPECT_EQ(dialog_.Calls()[0].text, "Changes made on this panel will be applied to all the tracks of this Artist "
                                       "or Album !!!\rApply changes ?");
    EXPECT_EQ(dialog_.Calls()[0].slot, AAApplyDialogSlot);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Field(row, Field::Album), "Early Morning");
        EXPECT_EQ(Field(row, Field::Loud), "l");
        EXPECT_EQ(Field(row, Field::AlbumArtist), "Ana");
    }
    // Row 0 had "101" and row 1 "100": index 1 is now set in both, while index 2, left at '2',
    // still differs.
    EXPECT_EQ(Field(0, Field::LibraryViews).left(3), "111");
    EXPECT_EQ(Field(1, Field::LibraryViews).left(3), "110");
    EXPECT_EQ(Field(0, Field::Tempo), "s") << "a mixed tempo is left";
    EXPECT_EQ(Field(1, Field::Year), "2001") << "an untouched mixed year is left";
    EXPECT_EQ(Field(2, Field::Album), "Night") << "outside the group";
    EXPECT_EQ(db_.State().SaveCountdown, SaveDelaySeconds);
    EXPECT_EQ(redraws_, 1);
    EXPECT_EQ(titles_shown_, QList<int>{1}) << "the loaded record lies in the group";

    // Nothing changed since: nothing is asked or written.
    EXPECT_FALSE(edit_.UpdateAAInfo(edit_.LoadedSummary(), true));
    // The loaded summary was brought up to date by the first apply, and the comparison comes
    // before the question, so the count stays at 1.
    EXPECT_EQ(dialog_.Calls().size(), 1);
    // An empty name box is not applied; the answer No applies nothing.
    AASummary renamed = edit_.LoadedSummary();
    renamed.album = " ";
    renamed.year = "2010";
    dialog_.Script({DialogNo});
    EXPECT_FALSE(edit_.UpdateAAInfo(renamed, true));
    EXPECT_EQ(Field(0, Field::Year), "1999");
    // With false no question is asked. The year is written although the blank album name is passed
    // over.
    EXPECT_TRUE(edit_.UpdateAAInfo(renamed, false));
    EXPECT_EQ(Field(0, Field::Year), "2010");
    EXPECT_EQ(Field(0, Field::Album), "Early Morning");
}

TEST_F(ArtistAlbumEditTest, ATickedViewOfTheCurrentViewAsksForAReloadAndAWholeLibraryAsksItsOwnQuestion) {
    edit_.WholeLibraryRequested = true;
    ASSERT_TRUE(Load(kAna));
    AASummary edited = edit_.LoadedSummary();
    // Index 2 is the current view, so clearing its flag changes which records that view shows and
    // a reload becomes pending.
    edited.views[2] = '0';
    edited.swap = "0";
    ASSERT_TRUE(edit_.UpdateAAInfo(edited, true));
    EXPECT_TRUE(dialog_.Calls()[0].text.startsWith("Changes made on this panel will be applied to all the tracks in "
                                                   "the total Database !!!"));
    EXPECT_EQ(Field(0, Field::LibraryViews).left(3), "100");
    EXPECT_TRUE(db_.State().ViewReloadPending);
    EXPECT_EQ(Field(2, Field::SwapNames), "1") << "the swap flag is not the whole library's";
}

TEST_F(ArtistAlbumEditTest, RenamingInTrackArtistModeKeepsTheOldNameAsTrackArtist) {
    db_.State().TrackArtistMode = true;
    ASSERT_TRUE(Load(kBo));
    // Set after loading, so row 4 has a track artist of its own while row 3 gets the old album
    // artist "Bo".
    db_.SetRecordField(4, "Guest", Field::TrackArtist);
    AASummary edited = edit_.LoadedSummary();
    edited.artist = "Bob";
    ASSERT_TRUE(edit_.UpdateAAInfo(edited, false));
    EXPECT_EQ(Field(3, Field::AlbumArtist), "Bob");
    EXPECT_EQ(Field(3, Field::TrackArtist), "Bo");
    EXPECT_EQ(Field(4, Field::TrackArtist), "Guest");
    // Row 1, the loaded track, lies outside Bo's rows 3 and 4.
    EXPECT_TRUE(titles_shown_.isEmpty());
}

// StepNode only returns the neighbour and leaves ClickedTreeNode alone: both steps here start from
// Night. It crosses levels, from the album Night to the artist Bo, and gives -1 past either end.
TEST_F(ArtistAlbumEditTest, SteppingFollowsTheTreesFullOrder) {
    ASSERT_TRUE(Load(kNight));
    EXPECT_EQ(edit_.StepNode(1), kBo);
    EXPECT_EQ(edit_.StepNode(-1), kMorning);
    ASSERT_TRUE(Load(kAna));
    EXPECT_EQ(edit_.StepNode(-1), -1);
    // Stepping starts from the clicked node, not from the loaded group: from Ana the step would
    // give Morning.
    edit_.ClickedTreeNode = kSun;
    EXPECT_EQ(edit_.StepNode(1), -1);
    edit_.ClickedTreeNode = 9;
    EXPECT_FALSE(edit_.LoadFormData());
}

}  // namespace
