// The library filter window: what its boxes store, and so select, and its buttons.
#include "library/ui/TFilterForm.h"

#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/CategoryList.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"
#include "support/ScratchDir.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A category mask has 33 characters: one leading character, then one for each of the 32
// categories. With no category ticked, or with all of them ticked, the settings hold this mask.
const QString kAllCategories(33, '1');

QString Only(int category) {
    // The leading character is '0' when single categories are chosen, and category n sits at index
    // n + 1. Only(0) is therefore "01" followed by 31 zeros.
    QString mask = "0" + QString(32, '0');
    mask[category + 1] = '1';
    return mask;
}

// An online record of view 0 with a title, a category, a tempo letter and a year.
QString Track(const QString& title, int category, const QString& tempo, const QString& year) {
    // A record's own category field has 32 characters and no leading one, so category n sits at
    // index n here, one place before its position in the filter's mask.
    QString categories(32, '0');
    categories[category] = '1';
    return RecordLine({{Field::AlbumArtist, "Ana"},
                       {Field::Track, title},
                       {Field::Exists, "1"},
                       {Field::LibraryViews, "1" + QString(31, '0')},
                       {Field::Categories, categories},
                       {Field::Tempo, tempo},
                       {Field::Loud, "m"},
                       {Field::Online, "1"},
                       {Field::Year, year}});
}

// Every case goes through two stages: the boxes are turned into settings, which are compared field
// by field, and those settings are then run against three records. "Glove", "Lover" and "Love
// Song" hold "love" at a word's end, at its start and as a whole word, so each placing of the star
// passes a different set.
TEST(FilterBoxesTest, TheBoxesBecomeTheSettingsThatSelectTheTracks) {
    RecordingStatusView status;
    LibraryDatabase db{status};
    db.Records().Append(Track("Glove", 0, "s", "1975"));
    db.Records().Append(Track("Lover", 5, "f", "1999"));
    db.Records().Append(Track("Love Song", 0, "m", "2001"));
    struct Case {
        const char* name;
        std::function<void(FilterBoxes&)> set;
        QStringList passes;
        QString words;
        bool start_wild, end_wild;
        QString year, categories, tempo;
    } cases[] = {
        {"leading star", [](FilterBoxes& b) { b.words = "*love"; }, {"Glove", "Love Song"}, "LOVE", true, false, "",
         kAllCategories, "1111"},
        {"trailing star", [](FilterBoxes& b) { b.words = "love*"; }, {"Lover", "Love Song"}, "LOVE", false, true,
         "", kAllCategories, "1111"},
        {"both stars", [](FilterBoxes& b) { b.words = " *Love* "; }, {"Glove", "Lover", "Love Song"}, "LOVE", true,
         true, "", kAllCategories, "1111"},
        {"no star", [](FilterBoxes& b) { b.words = " love "; }, {"Love Song"}, "LOVE", false, false, "",
         kAllCategories, "1111"},
        {"words without a field to look in",
         [](FilterBoxes& b) {
             // The words are still stored, but with the title box off there is no field left to
             // search, so they hold nothing back and all three tracks pass.
             b.words = "glove";
             b.tracks = false;
         },
         {"Glove", "Lover", "Love Song"}, "GLOVE", false, false, "", kAllCategories, "1111"},
        {"one category", [](FilterBoxes& b) { b.categories[0] = true; }, {"Glove", "Love Song"}, "", false, false,
         "", Only(0), "1111"},
        {"every category", [](FilterBoxes& b) { b.categories.fill(true); }, {"Glove", "Lover", "Love Song"}, "",
         false, false, "", kAllCategories, "1111"},
        {"slow and fast",
         [](FilterBoxes& b) {
             // Tempo box i lands at index i + 1 of a four-character mask whose first character is
             // '0' once a box is ticked. Boxes 0 and 2 give "0101", which lets "s" and "f" through
             // and stops the "m" of "Love Song".
             b.tempo[0] = true;
             b.tempo[2] = true;
         },
         {"Glove", "Lover"}, "", false, false, "", kAllCategories, "0101"},
        {"year with question marks",
         [](FilterBoxes& b) {
             b.year_on = true;
             b.year = "19??";
         },
         {"Glove", "Lover"}, "", false, false, "19", kAllCategories, "1111"},
        {"year with stars",
         [](FilterBoxes& b) {
             b.year_on = true;
             b.year = " 19** ";
         },
         {"Glove", "Lover"}, "", false, false, "19", kAllCategories, "1111"},
        {"select none", [](FilterBoxes& b) { b.select_none = true; }, {}, "", false, false, "", kAllCategories,
         "1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterBoxes boxes;
        c.set(boxes);
        LibraryFilterSettings filter = FilterSettingsFromBoxes(boxes, LibraryFilterSettings());
        // Turning boxes into settings must leave the switch alone, because the window flips it
        // through a separate hook. The test sets it by hand below, before it runs the records.
        EXPECT_FALSE(filter.FilterOn) << "the filter switch turns it on";
        EXPECT_EQ(filter.FilterWords, c.words);
        EXPECT_EQ(filter.WordStartWild, c.start_wild);
        EXPECT_EQ(filter.WordEndWild, c.end_wild);
        EXPECT_EQ(filter.FilterYear, c.year);
        EXPECT_EQ(filter.CategoryFilter, c.categories);
        EXPECT_EQ(filter.TempoFilter, c.tempo);
        EXPECT_EQ(filter.LoudnessFilter, "1111");
        filter.FilterOn = true;
        QStringList passes;
        // Rows are tried in the order they were appended, so the expected titles must be listed in
        // that order too.
        for (int row = 0; row < db.Records().Count(); ++row)
            if (TestTrack(db, row, 0, filter) == TrackPasses)
                passes.append(db.Records().GetField(row, Field::Track));
        EXPECT_EQ(passes, c.passes);
    }
}

// The window works on the fixture's own filter, memory and names, so a test can read what it
// stored after it has closed, or build a second window over the same state.
class FilterWindowTest : public ::testing::Test {
protected:
    FilterWindowTest() { MakeForm(); }

    // Replaces any earlier window with a new one. What carries over is just what the filter, the
    // memory and the names hold, which is how the tests tell stored values from mere box states.
    void MakeForm() {
        TFilterForm::Hooks hooks;
        // The hook toggles and does not set, so a second call would switch the filter off again;
        // the counter lets a test demand exactly one call.
        hooks.FilterOnOffBtnClick = [this] {
            filter.FilterOn = !filter.FilterOn;
            ++switches;
        };
        // Stands in for the caption editor: it notes the caption offered and returns the prepared
        // answer, which is empty unless a test sets it.
        hooks.EditCaption = [this](int, int width, int, const QFont&, const QString& text) {
            edited.append(text);
            EXPECT_GT(width, 0);
            return caption_answer;
        };
        hooks.SortCategories = [this] { return SortCategories(names, db, scratch.path()); };
        form = std::make_unique<TFilterForm>(filter, memory, names, dialog, std::move(hooks));
        form->show();
    }

    ScratchDir scratch;
    RecordingStatusView status;
    LibraryDatabase db{status};
    LibraryFilterSettings filter;
    FilterWindowMemory memory;
    QStringList names = DefaultCategoryNames();
    ScriptedMessageDialog dialog{DialogYes};
    QStringList edited;
    QString caption_answer;
    int switches = 0;
    // Declared last, so it is destroyed before the filter, memory, names and dialog it was built
    // on.
    std::unique_ptr<TFilterForm> form;
};

TEST_F(FilterWindowTest, FilterViewStoresTheBoxesSwitchesTheFilterOnAndIsShownAgain) {
    EXPECT_EQ(form->CategoryBoxes[0]->text(), CategoryCaption(names[0]));
    EXPECT_TRUE(form->EntireLibraryRB->isChecked());
    QTest::keyClicks(form->Words, "*glove");
    form->CategoryBoxes[3]->setChecked(true);
    form->TempoBoxes[1]->setChecked(true);
    form->Year->setText("2001");
    // Return in the words box acts as the view button: it stores the boxes, flips the switch once
    // and hides the window.
    QTest::keyClick(form->Words, Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(switches, 1);
    EXPECT_TRUE(filter.FilterOn);
    EXPECT_EQ(filter.FilterWords, "GLOVE");
    EXPECT_TRUE(filter.WordStartWild);
    EXPECT_EQ(filter.CategoryFilter, Only(3));
    EXPECT_EQ(filter.TempoFilter, "0010");
    EXPECT_EQ(filter.FilterYear, "2001");

    // Shown again: the words as typed, the kept ticks, the rest from the settings.
    MakeForm();
    // The text with its star has to come from the memory, since the filter holds it split up, as
    // "GLOVE" plus the WordStartWild flag.
    EXPECT_EQ(form->Words->text(), "*glove");
    EXPECT_EQ(form->Year->text(), "2001");
    EXPECT_TRUE(form->CategoryBoxes[3]->isChecked());
    EXPECT_TRUE(form->TempoBoxes[1]->isChecked());
    EXPECT_TRUE(form->Tracks->isChecked());

    // Close keeps the words as typed, not the ticks.
    form->Words->setText("changed");
    form->CategoryBoxes[4]->setChecked(true);
    QTest::keyClick(form->Words, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    // Escape keeps the changed words in the memory but drops the new tick on box 4, and the switch
    // count stays at 1 because no filter was applied.
    EXPECT_EQ(memory.words_text, "changed");
    EXPECT_FALSE(memory.categories[4]);
    EXPECT_EQ(switches, 1);
}

TEST_F(FilterWindowTest, ClearFilterChangesOnlyTheBoxes) {
    filter.CategoryFilter = Only(2);
    form->Words->setText("x");
    form->Year->setText("1999");
    form->YearCB->setChecked(true);
    form->Artists->setChecked(true);
    form->OnlineCB->setChecked(false);
    form->SelectAllCB->setChecked(true);
    form->CategoryBoxes[2]->setChecked(true);
    form->LoudnessBoxes[0]->setChecked(true);
    // A copy is needed, as the window writes to this same filter object and a later comparison
    // with itself would prove nothing.
    const LibraryFilterSettings before = filter;
    form->ClearBtn->click();
    // Clearing does not end in a default FilterBoxes: Artists stays ticked as set above, and
    // entire_library ends up off although the window opens with that choice on.
    FilterBoxes expected;
    expected.artists = true;
    expected.entire_library = false;
    EXPECT_EQ(form->Boxes(), expected);
    EXPECT_EQ(filter.CategoryFilter, before.CategoryFilter);
    EXPECT_EQ(filter.FilterYear, before.FilterYear);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FilterWindowTest, ReplaceAndAddToViewAskFirstAndTheOverridesExcludeEachOther) {
    struct Case {
        // A pointer to member lets one table drive different buttons. It is resolved against the
        // current form at the click, because every round builds a new one.
        QPushButton* TFilterForm::*button;
        int answer;
        bool replace, add;
    } cases[] = {
        {&TFilterForm::ReplaceViewBtn, DialogNo, false, false},
        {&TFilterForm::ReplaceViewBtn, DialogYes, true, false},
        {&TFilterForm::AddToViewBtn, DialogYes, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replace ? "replace" : c.add ? "add" : "no");
        // The settings, the counter and the window are all reset, since a Yes in an earlier round
        // leaves flags set and the window hidden.
        filter = LibraryFilterSettings();
        switches = 0;
        MakeForm();
        // Both overrides are clicked in turn; the second click must untick the first, so that
        // Select None alone is in force when the button is pressed.
        QTest::mouseClick(form->SelectAllCB, Qt::LeftButton);
        QTest::mouseClick(form->SelectNoneCB, Qt::LeftButton);
        EXPECT_FALSE(form->SelectAllCB->isChecked());
        // The answer has to be queued before the click, because the question is asked and answered
        // inside it.
        dialog.Script({c.answer});
        (form.get()->*c.button)->click();
        EXPECT_EQ(dialog.Calls().last().text, "You are about to modify the current Library View.\r"
                                              "This can only be undone by restoring the database\r"
                                              "from a backup copy.\r\rContinue ?");
        EXPECT_EQ(filter.ReplaceView, c.replace);
        EXPECT_EQ(filter.AddToView, c.add);
        const bool yes = c.answer == DialogYes;
        // No leaves the window open with nothing stored, not even the ticked Select None. Yes
        // stores the boxes, hides the window and flips the switch once.
        EXPECT_EQ(form->isVisible(), !yes);
        EXPECT_EQ(switches, yes ? 1 : 0);
        EXPECT_EQ(filter.SelectNoTracks, yes);
    }
}

TEST_F(FilterWindowTest, ARenamedCategoryIsSortedAndTakesItsTicksAndFilterAlong) {
    // Category 0 ("Ballad") becomes "Zydeco", which sorts after the last name in use.
    db.Records().Append(Track("Glove", 0, "s", "1975"));
    // Counting the names in use and subtracting 1 gives the index of the last of them, as the free
    // names come after them. With 20 in use it would be 19. Renaming category 0 does not change
    // the count, so "Zydeco" must land on this index.
    const int last_used = int(std::count_if(names.begin(), names.end(), [](const QString& line) {
                              return CategoryName(line) != FreeCategoryName;
                          })) - 1;
    // Category 0 is now marked in the box, the memory, the filter mask and the record. A sort that
    // moved the names but missed one of these would leave that mark on a different category.
    form->CategoryBoxes[0]->setChecked(true);
    memory.categories[0] = true;
    filter.CategoryFilter = Only(0);
    caption_answer = "Zydeco";
    QTest::mouseClick(form->CategoryBoxes[0], Qt::RightButton);
    // The expected caption comes from a fresh default list, because the names themselves have been
    // re-sorted by now. The assertion also stops the test if the editor was not opened exactly
    // once.
    ASSERT_EQ(edited, QStringList{CategoryCaption(DefaultCategoryNames()[0])});
    EXPECT_EQ(CategoryName(names[last_used]), "Zydeco");
    EXPECT_EQ(form->CategoryBoxes[last_used]->text(), "Zydeco");
    EXPECT_TRUE(form->CategoryBoxes[last_used]->isChecked());
    // Index 0 now belongs to another category, so its box must be clear: the tick is moved, not
    // copied.
    EXPECT_FALSE(form->CategoryBoxes[0]->isChecked());
    EXPECT_TRUE(memory.categories[size_t(last_used)]);
    EXPECT_EQ(filter.CategoryFilter, Only(last_used));
    EXPECT_EQ(db.Records().GetField(0, Field::Categories)[last_used], '1') << "the records' categories moved too";

    // F2 opens the editor too; an empty answer changes nothing.
    caption_answer.clear();
    const QStringList before = names;
    form->CategoryBoxes[1]->setFocus();
    QTest::keyClick(form->CategoryBoxes[1], Qt::Key_F2);
    // The second entry proves that F2 did reach the editor, so the unchanged names below are due
    // to the empty answer.
    EXPECT_EQ(edited.size(), 2);
    EXPECT_EQ(names, before);
}

} // namespace
