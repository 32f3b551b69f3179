// The search-paths window over generated music trees on fake drives: its list, its
// title sources and the search that adds, updates and reconciles records.
#include "library/ui/TSearchPathsForm.h"

#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "audioinfo/MpegFixtures.h"
#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/LibraryFilter.h"
#include "library/LibraryScanServices.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"
#include "library/TitleSourceRows.h"
#include "library/ui/WidgetHelpers.h"
#include "support/FakeDriveTable.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The mean colour of a widget's inner part as drawn.
QColor DrawnColour(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    // Three pixels are cut from each side so that the border does not weigh in the mean.
    const QRect inner = image.rect().adjusted(3, 3, -3, -3);
    qint64 sums[3] = {0, 0, 0};
    qint64 count = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sums[0] += qRed(pixel);
            sums[1] += qGreen(pixel);
            sums[2] += qBlue(pixel);
            ++count;
        }
    // An image of six pixels or fewer in width or height has no inner pixels; an invalid colour
    // comes back then instead of a division by zero.
    return count == 0 ? QColor() : QColor(int(sums[0] / count), int(sums[1] / count), int(sums[2] / count));
}

// The largest difference of one colour channel.
int ColourDistance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

void SetFileTime(const QString& path, const QDateTime& when) {
    QFile file(path);
    // setFileTime needs an open file, and Append opens it for writing without cutting its
    // contents. A failed assertion returns from this helper alone, so the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::Append) && file.setFileTime(when, QFileDevice::FileModificationTime));
}

// The program's services; a test may act when a file is read.
class HookedServices : public LibraryScanServices {
public:
    using LibraryScanServices::LibraryScanServices;
    std::function<void()> on_read;
    // The hook runs before the real read and inside the search's own call, so a test can press a
    // button or take a drive away while the search is under way.
    bool ReadFileInfo(const QString& path, TMyMpegInfo& info) override {
        if (on_read)
            on_read();
        return LibraryScanServices::ReadFileInfo(path, info);
    }
};

// "Music" is the fixed drive MUSIC, "Stick" the removable drive STICK; the window
// over a fresh library.
class SearchPathsWindowTest : public ::testing::Test {
protected:
    SearchPathsWindowTest() {
        // The drives, the log path and the open flag are set before MakeForm, so the form starts
        // with them in place.
        drives.Add(scratch.file("Music"), DriveType::Fixed, "MUSIC");
        drives.Add(scratch.file("Stick"), DriveType::Removable, "STICK");
        EventLogPath = scratch.file("EventLog.txt");
        db.State().DatabaseOpen = true;
        MakeForm();
    }
    ~SearchPathsWindowTest() override {
        // The form goes first because its hooks capture this fixture. The log path, the filter and
        // the wait hook are global and would otherwise carry over into the next test.
        form.reset();
        EventLogPath.clear();
        LibraryFilter = LibraryFilterSettings();
        SetWaitStepHook({});
    }

    void MakeForm() {
        // Without this reset the new form would be built while the old one still stands, as the
        // assignment below destroys the old one last. Two forms would then share one database and
        // one path file.
        form.reset();
        TSearchPathsForm::Hooks hooks;
        // Flips the shared setting as well as counting, so a test can tell that the form switched
        // the filter off and did so just once.
        hooks.FilterOnOffBtnClick = [this] {
            LibraryFilter.FilterOn = !LibraryFilter.FilterOn;
            ++filter_switches;
        };
        hooks.LoadView = [this] { ++view_loads; };
        hooks.PlayerKeyDown = [this](int key, Qt::KeyboardModifiers) {
            player_keys.append(key);
            return key == Qt::Key_F8;
        };
        form = std::make_unique<TSearchPathsForm>(db, services, volumes, sources, dialog,
                                                  scratch.file("SearchPaths.txt"), std::move(hooks));
        form->show();
    }

    // Writes a file into the scratch tree and gives it the fixed time, so that a later change of
    // the time is a known difference. Names begin with Music/ or Stick/, which puts the file on
    // one of the two fake drives.
    QString Music(const QString& name, const QByteArray& bytes = Mp3Frames()) {
        const QString path = scratch.write(name, bytes);
        SetFileTime(path, when);
        return path;
    }
    // Works through the tree and the button as a user would. The folder must not be in the list
    // yet, because the button is disabled for a path that is already there.
    void AddFolder(const QString& path) {
        ASSERT_TRUE(form->SelectFolder(path)) << path.toStdString();
        ASSERT_TRUE(form->AddBtn->isEnabled());
        form->AddBtn->click();
    }
    // Compares the full path exactly and gives -1 when no record has it. A search can add and
    // remove records, so the tests look a row up again instead of keeping its number.
    int Row(const QString& path) const {
        for (int row = 0; row < db.Records().Count(); ++row)
            if (db.Records().GetField(row, Field::FileName) == path)
                return row;
        return -1;
    }
    QString Log() const { return QString::fromUtf8(scratch.read("EventLog.txt")); }

    // The order of these members matters: the drive table is in force before the database and the
    // volumes are built, and services takes volumes and categories, which must exist by then.
    // Destruction runs backwards, so the scratch folder goes last.
    ScratchDir scratch;
    FakeDriveTable drives;
    ScopedDriveTable scoped{drives};
    RecordingStatusView view;
    LibraryDatabase db{view};
    LibraryVolumes volumes{db};
    QStringList categories = DefaultCategoryNames();
    HookedServices services{volumes, categories};
    // Album artist, track artist, album title and track title take parts 2, 6, 3 and 4; the two
    // delimiters follow. The first search below finds the same values in the log.
    TitleSources sources{2, 6, 3, 4, "-", "@"};
    ScriptedMessageDialog dialog{DialogYes};
    std::unique_ptr<TSearchPathsForm> form;
    int filter_switches = 0;
    int view_loads = 0;
    QList<int> player_keys;
    const QDateTime when{QDate(2004, 5, 6), QTime(7, 8, 10)};
};

TEST_F(SearchPathsWindowTest, ASearchAddsUpdatesAndReconcilesTheRecordsOfTheTickedPaths) {
    const QString song = Music("Music/Band/Album/01 Song - Band.mp3");
    const QString live = Music("Music/Band/Album/02 Live.wav", SilentWav());
    Music("Music/Other/Skipped/03 Not ticked.mp3");
    AddFolder(scratch.file("Music/Band"));
    AddFolder(scratch.file("Music/Other"));
    // The unticked path stays in the list and is saved with a 0, but its file is not taken into
    // the library. That is why two records are expected although three files were written.
    form->SearchPaths->item(1)->setCheckState(Qt::Unchecked);
    LibraryFilter.FilterOn = true;

    ASSERT_TRUE(form->SearchBtn->isEnabled());
    form->SearchBtn->click();
    EXPECT_EQ(db.Records().Count(), 2);
    // Part 4 is the piece of the file name before the first delimiter, so "01 Song - Band" gives
    // "Song" once the number is off. The artist and the album come from the folders Band and
    // Album.
    EXPECT_EQ(db.Records().GetField(Row(song), Field::Track), "Song");
    EXPECT_EQ(db.Records().GetField(Row(song), Field::AlbumArtist), "Band");
    EXPECT_EQ(db.Records().GetField(Row(live), Field::Album), "Album");
    EXPECT_EQ(form->result(), QDialog::Accepted) << "a search that found files ends with OK";
    EXPECT_EQ(filter_switches, 1) << "the filter is switched off for the search";
    EXPECT_FALSE(LibraryFilter.FilterOn);
    EXPECT_EQ(view_loads, 1);
    EXPECT_EQ(form->StatusBar->currentMessage(), "Search completed - Press Close");
    EXPECT_EQ(form->SearchBtn->text(), "Search Selected Paths");
    EXPECT_TRUE(form->SearchPanel->isEnabled());
    // One line for each row in list order: the tick, the path and an empty last field, ended by a
    // carriage return and a line feed.
    EXPECT_EQ(QString::fromUtf8(scratch.read("SearchPaths.txt")),
              "1\t" + scratch.file("Music/Band") + "\t\r\n0\t" + scratch.file("Music/Other") + "\t\r\n");
    EXPECT_TRUE(Log().contains("\tAlbum Artist Field = 2, Track Artist Field = 6, Album Title Field = 3, "
                               "Track Title Field = 4, Delimiter 1 = <->, Delimiter 2 = <@>"));
    EXPECT_TRUE(view.events.contains("show Music file search completed. \r2 new files added to \"" +
                                     db.ViewNames().value(0) + "\" Library View"));

    // The song changed, the live file went away, a new file came: one more search.
    SetFileTime(song, when.addDays(1));
    // The record now points to a file that is gone while its volume can still be read, which is
    // the condition for removing it as an orphan.
    QFile::remove(live);
    const QString added = Music("Music/Band/Album/04 New.mp3");
    // Read before the second search, since the changed file time has to lead to a different key.
    const QString old_key = db.Records().GetField(Row(song), Field::DbKey);
    form->SearchBtn->click();
    // Still two: the live file's record went and the new file's came. The changed song was
    // updated, not added a second time.
    EXPECT_EQ(db.Records().Count(), 2);
    EXPECT_EQ(Row(live), -1) << "the orphan was removed";
    ASSERT_GE(Row(added), 0);
    EXPECT_NE(db.Records().GetField(Row(song), Field::DbKey), old_key) << "the changed file got its new key";
    EXPECT_TRUE(Log().contains("Removing orphan entries from database for MUSIC"));
}

TEST_F(SearchPathsWindowTest, AVolumeSkippedOrGoneDuringTheSearchKeepsItsRecords) {
    struct Case {
        const char* name;
        // Makes the stick's path unsearchable, before or during the search.
        std::function<void()> before, during;
    } cases[] = {
        {"drive not ready, the wait ended by Escape",
         [this] {
             drives.SetReady(scratch.file("Stick"), false);
             // The hook runs within the form's wait for the drive, so Escape arrives in the middle
             // of the search. There it ends the wait and nothing more.
             SetWaitStepHook([this](int) { QTest::keyClick(form.get(), Qt::Key_Escape); });
         },
         {}},
        {"drive gone during the search", {}, [this] { drives.TakeOffline(scratch.file("Stick")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This file is never written to disk. If the stick were reconciled like a volume that was
        // searched to the end, its record would be dropped as an orphan.
        const QString kept = scratch.file("Stick/Gone/Old.mp3");
        // The database lives on through both cases, so the records of the case before must go.
        db.Records().Lines().clear();
        db.Records().Append(ReplaceField(
            ReplaceField(ReplaceField(TrackRecord("Old", "Gone", "01", "Old", "k-old"), kept, Field::FileName), "STICK",
                         Field::VolLabel),
            "2", Field::DrvType));
        Music("Stick/Band/New.mp3");
        Music("Music/Band/Here.mp3");
        AddFolder(scratch.file("Stick/Band"));
        AddFolder(scratch.file("Music/Band"));
        if (c.before)
            c.before();
        bool acted = false;
        services.on_read = [&] {
            // The first file read triggers the change; later reads of the same search leave the
            // drives alone.
            if (c.during && !acted)
                c.during();
            acted = true;
        };
        form->SearchBtn->click();
        EXPECT_GE(Row(kept), 0) << "the stick's records are kept";
        // Losing one volume must not end the search of the other.
        EXPECT_GE(Row(scratch.file("Music/Band/Here.mp3")), 0);
        EXPECT_TRUE(form->isVisible()) << "Escape during a search does not close the window";

        // The hook refers to local variables of this pass, so it must be cleared before they go
        // out of scope.
        services.on_read = {};
        SetWaitStepHook({});
        // Entering the stick again undoes what the case did to it. The saved list is deleted
        // before the new form is made, because rows left in it would keep AddFolder from adding
        // the same folders.
        drives.Add(scratch.file("Stick"), DriveType::Removable, "STICK");
        QFile::remove(scratch.file("SearchPaths.txt"));
        MakeForm();
    }
}

TEST_F(SearchPathsWindowTest, StopSearchEndsTheScanAndSkipsTheOrphanRemoval) {
    Music("Music/Band/Album/01 Song.mp3");
    Music("Music/Band/Album/02 Other.mp3");
    // The record's file does not exist on disk, so a search that ran to its end would remove it.
    db.Records().Append(ReplaceField(ReplaceField(TrackRecord("Old", "Gone", "01", "Old", "k-old"),
                                                  scratch.file("Music/Band/Gone.mp3"), Field::FileName),
                                     "MUSIC", Field::VolLabel));
    AddFolder(scratch.file("Music/Band"));
    bool pressed = false;
    services.on_read = [this, &pressed] {
        // The click below is made from inside the first click's handler and means stop. The flag
        // keeps a further read from clicking again.
        if (pressed)
            return;
        pressed = true;
        EXPECT_EQ(form->SearchBtn->text(), "Stop Search");
        EXPECT_FALSE(form->SearchPanel->isEnabled());
        form->SearchBtn->click();
    };
    form->SearchBtn->click();
    // The one record is the orphan put in above. The stop comes while the first song is being
    // read, and neither that song nor the second is added.
    EXPECT_EQ(db.Records().Count(), 1) << "nothing added, nothing removed";
    EXPECT_TRUE(Log().contains("Search stopped"));
    EXPECT_FALSE(Log().contains("Removing orphan entries"));
    // A QDialog's result is Rejected until something accepts it, so a stopped search did not end
    // with OK.
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(SearchPathsWindowTest, ADriveIsAddedOnceAfterItsQuestionAndTheListButtonsKeepTheRows) {
    const QString stick = scratch.file("Stick");
    // In other tests the drive's folder comes into being with the files written to it; here it
    // starts out empty and is made directly.
    QDir().mkpath(stick);
    ASSERT_TRUE(form->SelectFolder(stick));
    // The script holds a single answer. The second click on the button falls back on the Yes that
    // the dialog was built with.
    dialog.Script({DialogNo});
    form->AddBtn->click();
    EXPECT_TRUE(form->Paths().Rows().isEmpty()) << "No adds nothing";
    ASSERT_EQ(dialog.Calls().size(), 1);
    EXPECT_EQ(dialog.Calls()[0].text, "It is best to search only the folder(s) which contain your music.\r"
                                      "Are you sure you want to add all of drive " +
                                          stick + " to the Search List?");
    form->AddBtn->click();
    ASSERT_EQ(form->Paths().Rows().size(), 1);
    // A whole drive is stored with a slash at its end although the tree selects it without one, so
    // the check for duplicates has to match both spellings.
    EXPECT_EQ(form->Paths().Rows()[0].path, stick + "/");
    EXPECT_FALSE(form->AddBtn->isEnabled()) << "the drive is in the list in its other spelling";

    scratch.write("Stick/A/x.txt", "");
    scratch.write("Stick/B/x.txt", "");
    AddFolder(scratch.file("Stick/A"));
    AddFolder(scratch.file("Stick/B"));
    EXPECT_EQ(dialog.Calls().size(), 2) << "a folder is added without a question";
    // The rows are the drive, A and B. B is last and cannot go down; moved up, it leaves the order
    // drive, B, A.
    form->SearchPaths->setCurrentRow(2);
    EXPECT_FALSE(form->DnBtn->isEnabled());
    form->UpBtn->click();
    EXPECT_EQ(form->Paths().Rows()[1].path, scratch.file("Stick/B"));
    form->SearchPaths->item(0)->setCheckState(Qt::Unchecked);
    form->SearchPaths->item(1)->setCheckState(Qt::Unchecked);
    form->SearchPaths->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(form->SearchBtn->isEnabled()) << "unticking alone does not update the button";
    form->SearchPaths->setCurrentRow(2);
    // Removes A from row 2, which leaves two rows and moves the selection to row 1. Deleting also
    // brings the search button up to date, and with no ticked row left it turns off.
    form->DeleteBtn->click();
    EXPECT_EQ(form->SearchPaths->currentRow(), 1) << "the last row is selected";
    EXPECT_FALSE(form->SearchBtn->isEnabled());

    // Close saves the list; the window opened again shows it.
    form->CloseBtn->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(QString::fromUtf8(scratch.read("SearchPaths.txt")),
              "0\t" + stick + "/\t\r\n0\t" + scratch.file("Stick/B") + "\t\r\n");
    EXPECT_TRUE(Log().contains("Music file search panel closed"));
}

TEST_F(SearchPathsWindowTest, TheTitleSourceButtonsFollowAndSetTheSettings) {
    // Widths of the part 4, 5 and 6 buttons for the delimiters; 0: covered by the part before.
    struct Case {
        const char* d1;
        const char* d2;
        // Each part taken over adds 72 to the width: 49, 121, 193. Without the first delimiter
        // part 4 takes over part 5, without the second part 5 takes over part 6, and with neither
        // part 4 spans all three.
        std::array<int, 3> widths;
    } cases[] = {
        {"-", "@", {49, 49, 49}},
        {"", "@", {121, 0, 49}},
        {"-", "", {49, 121, 0}},
        {"", "", {193, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.d1) + "|" + c.d2);
        EXPECT_EQ(PartButtonWidths(c.d1, c.d2), c.widths);
    }

    // A stored value the row has no button for shows the default pressed.
    sources = {5, 1, 2, 6, "", ""};
    // The form works on this same sources object but has to be told to read it again. SourceButton
    // takes a row and a part: row 2 is the album title, whose stored 2 has no button, so 3 is
    // pressed and also written back into the settings.
    form->SetupForm();
    EXPECT_TRUE(form->SourceButton(2, 3)->isChecked());
    EXPECT_EQ(form->SourceButton(2, 2), nullptr);
    EXPECT_EQ(form->SourceButton(3, 3), nullptr);
    EXPECT_EQ(sources.AlbumTitleField, 3);
    // With both delimiters empty, part 4 has the full width and part 5 is hidden.
    EXPECT_EQ(form->SourceButton(0, 4)->maximumWidth(), 193);
    EXPECT_FALSE(form->SourceButton(0, 5)->isVisible());

    form->SourceButton(1, 4)->click();
    EXPECT_EQ(sources.TrackArtistField, 4);
    form->Delim1->setText("_");
    // Return stores the text of the box. A dialog normally passes Enter on to its default button,
    // so the key has to be stopped here.
    QTest::keyClick(form->Delim1, Qt::Key_Return);
    EXPECT_EQ(sources.Delimiter1, "_");
    EXPECT_TRUE(form->isVisible()) << "Enter in a delimiter box presses no button";
    // The defaults are not the values the fixture starts with: the first delimiter becomes empty,
    // not "-".
    form->DefaultsBtn->click();
    EXPECT_EQ(sources.AlbumArtistField, 2);
    EXPECT_EQ(sources.TrackArtistField, 6);
    EXPECT_EQ(sources.Delimiter1, "");
    EXPECT_EQ(sources.Delimiter2, "@");

    // Keys: the player's go on, Escape closes.
    QTest::keyClick(form->MusicPathSelect, Qt::Key_F8);
    // The key is sent to the tree, not to the form, so this also shows that the form sees keys
    // meant for the widgets inside it.
    EXPECT_TRUE(player_keys.contains(Qt::Key_F8));
    QTest::keyClick(form->MusicPathSelect, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SearchPathsWindowTest, TheTreeOffersHomeTheMediaAndTheRootAndTheLabelsReadPathsWithSlashes) {
    // Neither the RAM disk nor the fixture's two drives in the scratch folder get a top entry of
    // their own; those two are reached through the folders above them.
    drives.Add("/", DriveType::Fixed, "ROOT");
    drives.Add("/dev/shm", DriveType::RamDisk);
    drives.Add("/media/u/STICK", DriveType::Removable, "STICK");
    // Built again so that the tree is filled with the drives just entered.
    MakeForm();
    QStringList tops;
    for (int i = 0; i < form->MusicPathSelect->topLevelItemCount(); ++i)
        tops << form->MusicPathSelect->topLevelItem(i)->text(0);
    EXPECT_EQ(tops, (QStringList{QDir::homePath(), "/media/u/STICK", "/"}));

    // A drive shown below the root is still a whole drive: it is added after the question.
    const QString stick = scratch.file("Stick");
    QDir().mkpath(stick);
    ASSERT_TRUE(form->SelectFolder(stick));
    dialog.Script({DialogYes});
    form->AddBtn->click();
    EXPECT_EQ(dialog.Calls().size(), 1);
    ASSERT_EQ(form->Paths().Rows().size(), 1);
    EXPECT_EQ(form->Paths().Rows()[0].path, stick + "/");

    for (const QLabel* label : form->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_FALSE(label->text().contains('\\'));
    }
}

TEST_F(SearchPathsWindowTest, TheChosenTitleSourceStandsOutFromTheOthers) {
    form->SourceButton(0, 1)->click();
    // Lets pending style and paint events run, so that the grab shows the state after the click.
    QCoreApplication::processEvents();
    const QColor chosen = DrawnColour(form->SourceButton(0, 1));
    const QColor other = DrawnColour(form->SourceButton(0, 2));
    ASSERT_TRUE(form->SourceButton(0, 1)->isChecked());
    EXPECT_GE(ColourDistance(chosen, other), 80) << chosen.name().toStdString() << " against " << other.name().toStdString();

    // Chosen no more, it looks like the others again.
    form->SourceButton(0, 2)->click();
    QCoreApplication::processEvents();
    // The colour in other was taken while button 2 was not chosen, so it is the measure for a
    // plain button. The margin of 8 allows for small differences such as the text on the buttons.
    EXPECT_LE(ColourDistance(DrawnColour(form->SourceButton(0, 1)), other), 8);
}

} // namespace
