// The artist/album editor, database utilities and export windows offscreen on the small
// library: what their controls do beyond the models they forward to.
#include "ModalAnswer.h"
#include "library/BusyCursor.h"
#include "library/DatabaseFixture.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"
#include "library/ui/TAAEditForm.h"
#include "library/ui/TDBUtilitiesForm.h"
#include "library/ui/TExportDBForm.h"
#include "support/ScratchDir.h"
#include "support/SmallLibrary.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test its own scratch folder with the small library in it, opened before the test body
// runs. The file has to be written before OpenDatabase is called, since the database is read from
// that folder.
class LibraryFormsTest : public ::testing::Test {
protected:
    LibraryFormsTest() {
        scratch_.write("Velorand.db", SmallLibraryFile());
        file_.OpenDatabase();
        // Each pair is a level, 0 for an artist and 1 for an album, and the row of its first
        // record. A node reaches to the next one of its level or above: node 0 covers rows 0 to 2,
        // node 1 rows 0 and 1, node 2 row 2, and nodes 3 and 4 start at row 3.
        tree_.SetNodes({{0, 0}, {1, 0}, {1, 2}, {0, 3}, {1, 3}});
    }

    // Declaration order matters here: db_ is built from view_, file_ from db_, scratch_ and
    // dialog_, and tree_ from the records of db_. C++ builds members from top to bottom, so a
    // member moved above one it refers to would use it before it exists.
    ScratchDir scratch_;
    RecordingStatusView view_;
    LibraryDatabase db_{view_};
    ScriptedMessageDialog dialog_{DialogYes};
    DatabaseFile file_{db_, scratch_.path(), dialog_};
    AATreeModel tree_{db_.Records()};
};

TEST_F(LibraryFormsTest, TheEditorGreysMixedSettingsAndAGreyedBoxLeavesTheMixedStateForGood) {
    ArtistAlbumEdit edit(db_, dialog_, tree_, {});
    edit.ClickedTreeNode = 0;  // Ana: tempo s, m, f; views 1 and 3 mixed in the third
    TAAEditForm form(edit, dialog_, {});
    form.show();
    EXPECT_EQ(form.windowTitle(), "DB Info for Artist : Ana");
    EXPECT_EQ(form.ArtEdit()->text(), "Ana");
    EXPECT_EQ(form.SwapChkBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(form.ViewBox(0)->checkState(), Qt::Checked);
    QCheckBox* mixed = form.ViewBox(2);
    ASSERT_EQ(mixed->checkState(), Qt::PartiallyChecked);
    // The artist's tracks hold all three tempos, so no single button can be right: each stays
    // unchecked and shows its dot instead.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(form.TempoButton(i)->isChecked());
        EXPECT_FALSE(form.GreyDot(i)->isHidden()) << "tempo " << i << " is mixed";
    }
    EXPECT_TRUE(form.YearEdit()->styleSheet().contains("grey"));

    mixed->click();
    EXPECT_EQ(mixed->checkState(), Qt::Checked);
    // Two more clicks clear the box and set it again. A box still in Qt's three-state mode would
    // go from checked to clear to greyed, so the second of them would end on the partial state.
    mixed->click();
    mixed->click();
    EXPECT_EQ(mixed->checkState(), Qt::Checked) << "never greyed again";
    // A click on a dot counts as choosing the tempo it covers. One choice settles all three
    // buttons, which is why every dot goes and not just the clicked one.
    QTest::mouseClick(form.GreyDot(1), Qt::LeftButton);
    EXPECT_TRUE(form.TempoButton(1)->isChecked());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(form.GreyDot(i)->isHidden());
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.AAMessages()->text(), " Changes applied");
    // Rows 0 to 2 are the artist's. View 3 is the third character of the views field, hence mid(2,
    // 1), and matches ViewBox(2).
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(db_.Records().GetField(row, Field::LibraryViews).mid(2, 1), "1");
        EXPECT_EQ(db_.Records().GetField(row, Field::Tempo), "m");
    }
    EXPECT_EQ(db_.Records().GetField(3, Field::Tempo), "") << "outside the artist";

    // The same window changes over to the whole library. Quit then leads back to the artist it
    // came from and does not end the edit.
    form.Button("Show info for entire Library")->click();
    EXPECT_EQ(form.windowTitle(), "DB Info for all Tracks");
    EXPECT_FALSE(form.Button("Update ID3 Tags")->isEnabled());
    form.Button("Quit")->click();
    EXPECT_EQ(form.windowTitle(), "DB Info for Artist : Ana");
}

TEST_F(LibraryFormsTest, SteppingAppliesAndMovesToTheNextNode) {
    ArtistAlbumEdit edit(db_, dialog_, tree_, {});
    edit.ClickedTreeNode = 1;
    QList<int> selected;
    TAAEditForm::Hooks hooks;
    // The form moves on by itself but leaves the selection in the tree to its owner, so the hook
    // records which nodes it asks for.
    hooks.SelectTreeNode = [&](int node) { selected << node; };
    TAAEditForm form(edit, dialog_, hooks);
    EXPECT_EQ(form.AAlbEdit()->text(), "Morning");
    form.AAlbEdit()->setText("Dusk");
    // Page Down stores the pending album name before moving. The hook gets node 2, whose caption
    // shows the next album.
    QTest::keyClick(&form, Qt::Key_PageDown);
    EXPECT_EQ(db_.Records().GetField(1, Field::Album), "Dusk");
    EXPECT_EQ(selected, QList<int>{2});
    EXPECT_EQ(form.windowTitle(), "DB Info for Album : Night");
    // Overtype in a full year box.
    form.YearEdit()->setFocus();
    // With the cursor after the first digit, the 9 replaces the second one and the last two stay,
    // so the text keeps its four characters.
    form.YearEdit()->setCursorPosition(1);
    QTest::keyClick(form.YearEdit(), Qt::Key_9);
    EXPECT_EQ(form.YearEdit()->text(), "2903");
}

// In a Qt check box a single ampersand marks a shortcut key and a doubled one shows as a plain
// ampersand. View captions arrive already doubled and pass through, while category captions are
// doubled on loading. An empty caption becomes twelve spaces in both.
TEST(AAEditCaptions, ViewAndCategoryCaptionsFillBlanksAndEscapeAmpersands) {
    QCheckBox a, b, c;
    const QList<QCheckBox*> boxes = {&a, &b, &c};
    TAAEditForm::LoadViewCaptions(boxes, {" Rock ", "", "R&&B"});
    EXPECT_EQ(a.text(), "Rock");
    EXPECT_EQ(b.text(), QString(12, ' '));
    EXPECT_EQ(c.text(), "R&&B");
    // The number at the end is cut off, so "Rock & Roll 00" leaves "Rock & Roll". A category named
    // zzzz is shown as blank, like an empty one.
    TAAEditForm::LoadCategCaptions(boxes, {"Rock & Roll 00", "zzzz 01", ""});
    EXPECT_EQ(a.text(), "Rock && Roll");
    EXPECT_EQ(b.text(), QString(12, ' '));
    EXPECT_EQ(c.text(), QString(12, ' '));
}

TEST_F(LibraryFormsTest, TheSpreadsheetEditsOnlyThroughF2WhileAllowEditIsDown) {
    DBUtilities utilities(db_, file_, dialog_, scratch_.path(), {});
    QList<int> passed;
    TDBUtilitiesForm form(
        utilities,
        [&](QKeyEvent* event) {
            // Notes each key the form offers, taken or not, so the check further down also proves
            // which keys were kept back.
            passed << event->key();
            return event->key() == Qt::Key_F8;
        },
        {});
    form.show();
    QTableView* sheet = form.DBView();
    ASSERT_EQ(sheet->model()->rowCount(), 5);
    const QModelIndex track = sheet->model()->index(0, 7);
    const QModelIndex genre = sheet->model()->index(0, 10);
    sheet->setCurrentIndex(track);
    // An open cell editor is a QLineEdit child of the table, so finding one means a cell is being
    // edited.
    const auto editing = [sheet] { return sheet->findChild<QLineEdit*>() != nullptr; };
    QTest::keyClick(sheet, Qt::Key_F2);
    EXPECT_FALSE(editing()) << "Allow Edit is up";
    form.Button("Allow Edit")->click();
    sheet->setCurrentIndex(genre);
    QTest::keyClick(sheet, Qt::Key_F2);
    EXPECT_FALSE(editing()) << "not an editable column";
    sheet->setCurrentIndex(track);
    QTest::keyClick(sheet, Qt::Key_F2);
    EXPECT_TRUE(editing());
    auto* editor = sheet->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("First Light");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits by a queued call
    EXPECT_TRUE(form.Button("Update")->isEnabled());
    EXPECT_TRUE(form.Button("Undo")->isEnabled());

    // Keys the spreadsheet does not take go to the player's hot keys.
    QTest::keyClick(sheet, Qt::Key_F8);
    // F2 was pressed several times before this. The list holds F8 alone, so the spreadsheet kept
    // F2 for itself.
    EXPECT_EQ(passed, QList<int>{Qt::Key_F8});

    // Locked or not, no column shows narrower than its caption.
    const auto cut_captions = [&] {
        // Hidden columns are skipped because Qt gives them a width of 0, which would count each of
        // them as cut.
        QStringList cut;
        for (const QTableView* view : std::initializer_list<const QTableView*>{sheet, form.FixedView()})
            for (int column = 0; column < view->model()->columnCount(); ++column)
                if (!view->isColumnHidden(column) &&
                    view->columnWidth(column) < view->horizontalHeader()->sectionSizeHint(column))
                    cut << view->model()->headerData(column, Qt::Horizontal).toString();
        return cut;
    };
    EXPECT_EQ(cut_captions(), QStringList());
    // Locking hides the album column in the sheet and shows it in the fixed view at its own width
    // of 100. Unlocking brings it back to the sheet at 180.
    form.Button("Lock Titles")->click();
    EXPECT_FALSE(form.FixedView()->isColumnHidden(5));
    EXPECT_TRUE(sheet->isColumnHidden(5));
    EXPECT_EQ(form.FixedView()->columnWidth(5), 100);
    EXPECT_EQ(cut_captions(), QStringList());
    form.Button("Lock Titles")->click();
    EXPECT_FALSE(sheet->isColumnHidden(5));
    EXPECT_EQ(sheet->columnWidth(5), 180);
    EXPECT_EQ(cut_captions(), QStringList());

    form.Button("Update")->click();
    // The record is looked up by its key, so the check does not rest on sheet rows and record rows
    // having the same order.
    EXPECT_EQ(db_.Records().GetField(db_.FindRecordByKey("k0"), Field::Track), "First Light");
    EXPECT_FALSE(form.Button("Update")->isEnabled());
}

TEST_F(LibraryFormsTest, TabInACellEditorKeepsTheTextAndOpensTheNextOrPreviousEditableCell) {
    DBUtilities utilities(db_, file_, dialog_, scratch_.path(), {});
    TDBUtilitiesForm form(utilities, {}, {});
    form.show();
    form.Button("Allow Edit")->click();
    QTableView* sheet = form.DBView();
    QAbstractItemModel& model = *sheet->model();
    // Finds the end of a row from the model's flags. It has to lie beyond the track in column 7,
    // or the step to the next row would start from the wrong cell.
    int last_editable = -1;
    for (int column = 0; column < model.columnCount(); ++column)
        if (model.flags(model.index(0, column)) & Qt::ItemIsEditable)
            last_editable = column;
    ASSERT_GT(last_editable, 7);
    // Events are processed first because commits and new editors arrive by queued calls. Both
    // views are searched, as the cell may be in either; the result is null when no editor is open.
    const auto editor = [&]() -> QLineEdit* {
        QCoreApplication::processEvents();
        QTableView* open = nullptr;
        for (QTableView* view : {sheet, form.FixedView()})
            if (view->findChild<QLineEdit*>())
                open = view;
        return open ? open->findChild<QLineEdit*>() : nullptr;
    };
    const auto type_and_press = [&](const QString& text, Qt::Key key) {
        QLineEdit* line = editor();
        ASSERT_NE(line, nullptr);
        line->setText(text);
        QTest::keyClick(line, key);
        // Qt closes an editor with deleteLater. Until that deletion is delivered the old line edit
        // is still a child of the view, and editor() could return it in place of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    sheet->setCurrentIndex(model.index(0, 7));
    QTest::keyClick(sheet, Qt::Key_F2);
    type_and_press("First Light", Qt::Key_Backtab);
    EXPECT_EQ(model.data(model.index(0, 7)).toString(), "First Light");
    EXPECT_EQ(sheet->currentIndex(), model.index(0, 5)) << "the album column comes before the track";
    ASSERT_NE(editor(), nullptr) << "the previous cell's editor is open";
    type_and_press("Dawn Album", Qt::Key_Tab);
    EXPECT_EQ(model.data(model.index(0, 5)).toString(), "Dawn Album");
    EXPECT_EQ(sheet->currentIndex(), model.index(0, 7));
    EXPECT_TRUE(form.Button("Update")->isEnabled());
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(editor(), nullptr);

    // Past a row's last editable cell the next row's first one opens.
    sheet->setCurrentIndex(model.index(0, last_editable));
    QTest::keyClick(sheet, Qt::Key_F2);
    type_and_press("note", Qt::Key_Tab);
    EXPECT_EQ(model.data(model.index(0, last_editable)).toString(), "note");
    // Column 2 is the first editable cell of a row, so Tab from the end of row 0 lands on row 1,
    // column 2.
    EXPECT_EQ(sheet->currentIndex(), model.index(1, 2));
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Escape);
}

TEST_F(LibraryFormsTest, TheExportWindowKeepsItsChoiceAndReportsAFailedWrite) {
    TExportDBForm::Hooks hooks;
    hooks.Records = [this] { return db_.Records().Lines(); };
    {
        TExportDBForm form(scratch_.path(), scratch_.path(), dialog_, hooks);
        form.show();
        ASSERT_EQ(form.AvailableFields()->count(), 53);
        form.Button("Add >>")->click();
        EXPECT_EQ(form.ExportFields()->count(), 0) << "nothing selected";
        // Adding the same field twice gives two entries, with the newest current at row 1.
        // Removing it moves the selection to row 0.
        form.AvailableFields()->setCurrentRow(5);
        form.Button("Add >>")->click();
        form.Button("Add >>")->click();
        EXPECT_EQ(form.ExportFields()->currentRow(), 1);
        form.Button("Remove")->click();
        EXPECT_EQ(form.ExportFields()->currentRow(), 0);
        EXPECT_TRUE(form.ExportTo(scratch_.file("out.txt")));
        // A heading line comes first, then one line for each of the five records. Each value is
        // followed by a tab, the last one too, and lines end in CR LF.
        EXPECT_EQ(scratch_.read("out.txt"), "Track\t\r\nDawn\t\r\nDew\t\r\nMoon\t\r\nNoon\t\r\nRise\t\r\n");

        // The folder does not exist, so the write fails: one error message is shown, the result is
        // false and the busy cursor is gone again.
        EXPECT_FALSE(form.ExportTo(scratch_.file("missing/folder/out.txt")));
        ASSERT_EQ(dialog_.Calls().size(), 1);
        EXPECT_EQ(dialog_.Calls()[0].type, DialogError);
        EXPECT_FALSE(BusyCursorShown());
        form.Button("Close")->click();
    }
    EXPECT_EQ(scratch_.read("ExportList.vle"), "Track\t4\t\r\n");
    // A second window on the same folder reads the list the first one saved on closing.
    TExportDBForm again(scratch_.path(), scratch_.path(), dialog_, hooks);
    again.show();
    ASSERT_EQ(again.ExportFields()->count(), 1);
    again.ExportFields()->setCurrentRow(0);
    again.Button("Remove")->click();
    // With the last entry removed there is no current row. Closing then writes an empty file, so
    // the old choice does not come back.
    EXPECT_EQ(again.ExportFields()->currentRow(), -1);
    again.Button("Close")->click();
    EXPECT_EQ(scratch_.read("ExportList.vle"), "");
}

}  // namespace
