// The CD copy window offscreen on a disc image: the track list with the stored titles, the
// editing of the titles, their saving, the drive polling and the checklist that enables Copy.
#include "cdcopy/TDAEForm.h"
#include "library/QtPrinters.h"
#include "platform/IniFile.h"
#include "support/CdImageFixture.h"
#include "support/ScratchDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Three tracks of 150, 75 and 40 frames from 0:02:00: the CD player disc id 0xCA0.
const CdImageSpec kDisc{{{150, "Dew"}, {75, "Rain: Side 2"}, {40, "Sun?"}}, "Morning/Light", "Ana"};

// Gives each test its own folder, ini file and disc image. What the window reads when it opens
// (stored titles, settings, the image, further drives) has to be prepared before MakeForm.
class TDAEFormTest : public ::testing::Test {
protected:
    TDAEFormTest() {
        // The user folder is made here because WriteTitles creates CDPlayer.ini inside it and
        // makes no folders itself.
        QDir().mkpath(user_);
        cue_ = WriteCdImage(dir_.path(), "disc", kDisc);
    }
    // Opens the window and calls the startup timer's handler by hand, so the disc is loaded when
    // the form is returned and no test has to wait for the timer.
    std::unique_ptr<TDAEForm> MakeForm() {
        DAEFormSetup setup;
        setup.main_ini = &ini_;
        setup.user_folder = user_;
        setup.music_folder = music_;
        setup.program_folder = QString(VELORAND_DATA);
        setup.drives = {cue_};
        setup.drives << extra_drives_;
        // Out of alphabetical order and with a "~" name on purpose: the combo then shows Jazz,
        // Other, Rock, and indexes in the tests refer to that list, not to this one.
        setup.genre_names = {"Rock", "~Hidden", "Jazz", "Other"};
        setup.view_names = {"~ New ~", "Party"};
        setup.current_year = [] { return 2024; };
        // Reads the fixture's member at each call, so a test can change the free space after the
        // window is open. The form must not outlive the fixture, whose ini file it uses too.
        setup.free_bytes = [this](const QString&) { return free_bytes_; };
        auto form = std::make_unique<TDAEForm>(std::move(setup));
        form->show();
        form->StartupTimerTimer();
        return form;
    }
    // Replaces the whole file, so all sections a test needs go into one call. It returns void
    // because ASSERT_TRUE leaves the function with a plain return.
    void WriteTitles(const QByteArray& section) {
        QFile file(user_ + "/CDPlayer.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(section);
    }
    template <typename T>
    static T* Find(TDAEForm& form, const char* name) {
        T* widget = form.findChild<T*>(name);
        // Reports the missing name but does not stop the test; the null pointer still goes back to
        // the caller.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QStringList Column(QTreeWidget* list, int column) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }

    // Declared first, since the paths and the ini file below are built from it in declaration
    // order.
    ScratchDir dir_;
    QString user_ = dir_.file("User Files");
    QString music_ = dir_.file("Music");  // not made until a copy needs it
    QStringList extra_drives_;            // drives after the first
    IniFile ini_{dir_.file("Velorand.ini")};
    QString cue_;
    qint64 free_bytes_ = 5'000'000'000;
};

// The section stores titles for tracks 1 and 2 only, so the third shows the default "Track 03". A
// stored colon is shown as "-".
TEST_F(TDAEFormTest, TheDiscsTracksShowWithTheirStoredTitles) {
    WriteTitles("[CA0]\r\nEntryType=1\r\nNumTracks=3\r\nArtist=Ana\r\nTitle=Morning\r\nYear=1999\r\n"
                "Genre=Jazz\r\n0=Dew\r\n1=Rain: Side 2\r\n");
    auto form = MakeForm();
    EXPECT_EQ(form->windowTitle(), "Copy CD to WAV & MP3");
    EXPECT_EQ(Find<QComboBox>(*form, "DevCombo")->itemText(0), "<" + cue_ + ":>  disc.cue");
    EXPECT_EQ(Find<QComboBox>(*form, "SpeedCombo")->itemText(0), "Default");
    // The section name is the disc id written in hexadecimal.
    EXPECT_EQ(form->Disc().DiscSection(), "CA0");
    EXPECT_EQ(form->Disc().CurrentDiscId(), 0xCA0);
    auto* list = Find<QTreeWidget>(*form, "CopyList");
    EXPECT_EQ(Column(list, 0), (QStringList{"01", "02", "03"}));
    EXPECT_EQ(Column(list, 1), (QStringList{"Dew", "Rain- Side 2", "Track 03"}));
    // Frames times 2352 bytes, in units of 1048576: 150 frames are 352800 bytes, or 0.34 MB.
    EXPECT_EQ(Column(list, 3), (QStringList{"0.34 MB", "0.17 MB", "0.09 MB"}));
    // Start times count from 0:02:00 at 75 frames a second: track 2 starts at frame 150 + 150 =
    // 300, which is 4 seconds.
    EXPECT_EQ(Column(list, 4), (QStringList{"0:00:02", "0:00:04", "0:00:05"}));
    // Lengths drop the part of a second: 40 frames are about half a second and show as 0:00:00.
    EXPECT_EQ(Column(list, 5), (QStringList{"0:00:02", "0:00:01", "0:00:00"}));
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(Find<QLineEdit>(*form, "AlbumArtistEdit")->text(), "Ana");
    EXPECT_EQ(Find<QLineEdit>(*form, "AlbumEdit")->text(), "Morning");
    EXPECT_EQ(Find<QLineEdit>(*form, "YearEdit")->text(), "1999");
    auto* genre = Find<QComboBox>(*form, "comboGenre");
    EXPECT_EQ(genre->currentText(), "Jazz");
    EXPECT_EQ(genre->count(), 3) << "names beginning with ~ are left out";
    // Filling the fields from the stored section must not count as an edit.
    EXPECT_FALSE(form->Disc().TitlesEdited());

    form->PollDriveTimerTimer();
    EXPECT_EQ(Find<QLabel>(*form, "StatusPanel0")->text(), "CD Inserted");
    EXPECT_EQ(list->topLevelItemCount(), 3) << "the same disc is not read again";
}

// Without a stored section the window begins with default titles and the current year from the
// setup, 2024. Everything found in the file at the end was therefore typed or chosen here, except
// that year.
TEST_F(TDAEFormTest, TitlesEditedInTheListAreSavedToTheDiscsSection) {
    auto form = MakeForm();
    auto* list = Find<QTreeWidget>(*form, "CopyList");
    ASSERT_EQ(Column(list, 1), (QStringList{"Track 01", "Track 02", "Track 03"}));
    form->ShowPage(DAEPage::CopySetup);
    EXPECT_EQ(Find<QLineEdit>(*form, "YearEdit")->text(), "2024");

    // F2 opens the in-place editor over the title; a colon typed there becomes "-".
    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_F2);
    QLineEdit* editor = form->InPlaceEditor();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "Track 02");
    // With the old title selected, the first key typed replaces it.
    editor->selectAll();
    QTest::keyClicks(editor, "Rain: Side 2  ");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Rain- Side 2  ") << "the row follows the typing";
    // F2 again moves to the track artist of the same row.
    QTest::keyClick(editor, Qt::Key_F2);
    // The tag tells which column the one shared editor stands over; 1 is the track artist.
    EXPECT_EQ(editor->property("tag").toInt(), 1);
    QTest::keyClicks(editor, "Bo");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    // The two trailing spaces, still in the row while typing, are gone once the editing is over.
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Rain- Side 2");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "Bo");
    EXPECT_TRUE(form->Disc().TitlesEdited());

    auto* artist = Find<QLineEdit>(*form, "AlbumArtistEdit");
    artist->setFocus();
    // Typed keys pass the same cleaning as titles in the list: "*" becomes "-", while the comma
    // stays, since the swap of names depends on it.
    QTest::keyClicks(artist, "Smith, John*");
    EXPECT_EQ(artist->text(), "Smith, John-");
    artist->setText("Smith, John");
    auto* transpose = Find<QPushButton>(*form, "TransposeBtn");
    transpose->click();
    EXPECT_EQ(artist->text(), "John Smith");
    // Leaving the field names the next swap.
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(artist, &leave);
    EXPECT_EQ(transpose->text(), "Ln, Fn");
    QTest::keyClicks(Find<QLineEdit>(*form, "AlbumEdit"), "Dew");
    // Index 0 is Jazz, because the combo is sorted and leaves out "~Hidden".
    Find<QComboBox>(*form, "comboGenre")->setCurrentIndex(0);

    Find<QPushButton>(*form, "SaveTitlesBtn")->click();
    EXPECT_FALSE(form->Disc().TitlesEdited());
    // Opened after the click, so it reads what was written to the disk. Track keys count from 0:
    // "1" is the second track.
    const IniFile titles(user_ + "/CDPlayer.ini");
    EXPECT_EQ(titles.ReadString("CA0", "NumTracks", ""), "3");
    EXPECT_EQ(titles.ReadString("CA0", "Artist", ""), "John Smith");
    EXPECT_EQ(titles.ReadString("CA0", "Title", ""), "Dew");
    EXPECT_EQ(titles.ReadString("CA0", "Year", ""), "2024");
    EXPECT_EQ(titles.ReadString("CA0", "Genre", ""), "Jazz");
    EXPECT_EQ(titles.ReadString("CA0", "1", ""), "Rain- Side 2");

    // A new window shows them again.
    form.reset();
    auto again = MakeForm();
    EXPECT_EQ(Column(Find<QTreeWidget>(*again, "CopyList"), 1), (QStringList{"Track 01", "Rain- Side 2", "Track 03"}));
}

TEST_F(TDAEFormTest, TextOperationsOnRowsAndFieldsMarkTheTitlesEdited) {
    auto form = MakeForm();
    auto* list = Find<QTreeWidget>(*form, "CopyList");
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(list->selectedItems().size(), 3);
    // The third row is taken out of the selection to show that Ctrl+L changes the selected rows
    // and no others.
    list->topLevelItem(2)->setSelected(false);
    QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Column(list, 1), (QStringList{"track 01", "track 02", "Track 03"}));
    EXPECT_TRUE(form->Disc().TitlesEdited());

    form->Disc().SaveCDInfo();
    auto* album = Find<QLineEdit>(*form, "AlbumEdit");
    album->setText("the_old_mill");
    // Saving clears the edited mark. It is done again after the text is set, so that the mark
    // found below can come only from the shortcuts.
    form->Disc().SaveCDInfo();
    ASSERT_FALSE(form->Disc().TitlesEdited());
    // Ctrl+N turns underscores into spaces, and Ctrl+W then gives each word a capital.
    QTest::keyClick(album, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(album->text(), "the old mill");
    QTest::keyClick(album, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(album->text(), "The Old Mill");
    EXPECT_TRUE(form->Disc().TitlesEdited());

    // Year: a fifth digit types over the one at the cursor.
    auto* year = Find<QLineEdit>(*form, "YearEdit");
    year->setText("1999");
    // Position 1 lies behind the "1", so the 8 takes the place of the first 9: 1999 becomes 1899,
    // still four digits.
    year->setCursorPosition(1);
    QTest::keyClick(year, Qt::Key_8, Qt::NoModifier);
    EXPECT_EQ(year->text(), "1899");

    // The first heading unticks and ticks every row; another selects and deselects all.
    form->CopyListColumnClick(0);
    // The heading names what the next click will do: "All" while the rows are unticked, "Clear"
    // while they are ticked.
    EXPECT_EQ(list->headerItem()->text(0), "All");
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(form->Disc().Titles().rows[1].ticked);
    form->CopyListColumnClick(0);
    EXPECT_EQ(list->headerItem()->text(0), "Clear");
    EXPECT_TRUE(form->Disc().Titles().rows[1].ticked);
    form->CopyListColumnClick(1);
    EXPECT_EQ(list->selectedItems().size(), 3);
    form->CopyListColumnClick(1);
    EXPECT_EQ(list->selectedItems().size(), 0);
}

TEST_F(TDAEFormTest, TheChecklistEnablesCopyOnceEveryConditionOfTheRunHolds) {
    WriteTitles("[CA0]\r\nNumTracks=3\r\nArtist=Ana\r\nTitle=Morning\r\n");
    auto form = MakeForm();
    auto* copy = Find<QPushButton>(*form, "CopyBtn");
    // Going through the tracks page first matters: leaving it builds the target folder from the
    // base, the artist and the album.
    form->ShowPage(DAEPage::CopySetup);
    form->ShowPage(DAEPage::CopyEncode);
    const QString folder = music_ + "/Ana/Morning";
    EXPECT_EQ(form->TargetFolder(), folder);
    EXPECT_EQ(Find<QLineEdit>(*form, "editFullDest")->text(), folder);
    EXPECT_TRUE(form->Checklist()[CheckItem::ArtistNameOk]);
    // The path is worked out but not yet created, and that alone is enough to keep Copy disabled.
    EXPECT_FALSE(form->Checklist()[CheckItem::DestinationFolderExists]);
    EXPECT_FALSE(form->Checklist()[CheckItem::TrackTitlesEdited]);
    EXPECT_FALSE(copy->isEnabled());

    // The folder is made from the target page.
    form->ShowPage(DAEPage::TargetLocation);
    auto* create = Find<QPushButton>(*form, "CreateTargetBtn");
    ASSERT_TRUE(create->isEnabled());
    create->click();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_FALSE(create->isEnabled());
    // The folder was made on another page, so the checklist is looked at after its page is shown
    // again.
    form->ShowPage(DAEPage::CopyEncode);
    EXPECT_TRUE(form->Checklist()[CheckItem::DestinationFolderExists]);
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(*form, "CheckItem6")->isChecked()) << "Database Setup Ok";

    // A click on a box shows where its condition is settled, and changes nothing.
    Find<QCheckBox>(*form, "CheckItem6")->click();
    EXPECT_EQ(form->CurrentPage(), DAEPage::VLDatabase);
    // With no view box ticked the database condition fails. It is ticked again below, so that this
    // condition does not disturb the check of the disk space.
    Find<QCheckBox>(*form, "CheckBox33")->setChecked(false);
    form->ShowPage(DAEPage::CopyEncode);
    EXPECT_FALSE(Find<QCheckBox>(*form, "CheckItem6")->isChecked());
    EXPECT_FALSE(copy->isEnabled()) << "no view box ticked";
    Find<QCheckBox>(*form, "CheckBox33")->setChecked(true);

    // Just short of 201 million bytes. The label counts in units of 1000000 and drops the rest,
    // which gives 200, and that is too little for a copy.
    free_bytes_ = 200'999'999;
    // The new value takes effect when the form asks again, hence the folder choice and the direct
    // call of the page's handler.
    form->SelectTreeFolder(user_);
    form->tsCopyEncodeShow();
    EXPECT_FALSE(form->Checklist()[CheckItem::DiskFreeSpaceOk]);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_EQ(Find<QLabel>(*form, "WaveSpace")->text(), "  200 MBytes");
}

TEST_F(TDAEFormTest, RemovingTheDiscSavesItsEditedTitlesAndEmptiesTheList) {
    auto form = MakeForm();
    auto* list = Find<QTreeWidget>(*form, "CopyList");
    // Setting the text counts as an edit, which is what makes the removal save it; no save button
    // is pressed.
    Find<QLineEdit>(*form, "AlbumArtistEdit")->setText("Ana");
    // Renaming the cue file stands for taking the disc out: the drive's image is no longer there
    // at the next poll.
    QFile::rename(cue_, cue_ + ".out");
    form->PollDriveTimerTimer();
    EXPECT_EQ(Find<QLabel>(*form, "StatusPanel0")->text(), "No CD Inserted");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(Find<QLineEdit>(*form, "AlbumArtistEdit")->text(), "");
    EXPECT_EQ(Find<QComboBox>(*form, "comboGenre")->currentIndex(), -1);
    // With no disc the id is -1. The titles had to be saved before this reset, while the section
    // CA0 was still known.
    EXPECT_EQ(form->Disc().CurrentDiscId(), -1);
    EXPECT_EQ(IniFile(user_ + "/CDPlayer.ini").ReadString("CA0", "Artist", ""), "Ana");

    // The disc back in the drive shows again at the next tick.
    QFile::rename(cue_ + ".out", cue_);
    form->PollDriveTimerTimer();
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(Find<QLineEdit>(*form, "AlbumArtistEdit")->text(), "Ana");
}

TEST_F(TDAEFormTest, CdTextTitlesAreCleanedLikeEveryOtherTitle) {
    // Written before the window opens, because the disc is read within MakeForm.
    ini_.WriteBool("DAE_CDReader", "UseCDText", true);
    auto form = MakeForm();
    EXPECT_TRUE(form->Disc().CDTextRead());
    // No section is stored for the disc, so these are the image's own texts. Colon, question mark
    // and slash each become "-": "Sun?" gives "Sun-".
    EXPECT_EQ(Column(Find<QTreeWidget>(*form, "CopyList"), 1), (QStringList{"Dew", "Rain- Side 2", "Sun-"}));
    EXPECT_EQ(Find<QLineEdit>(*form, "AlbumEdit")->text(), "Morning-Light");
}

TEST_F(TDAEFormTest, TitlesFromTheLookupAreShownKeptAndMarkedEdited) {
    auto form = MakeForm();
    // Works through the interface the lookup sees. Each call has to reach both the widgets and the
    // disc's titles, or a later save would lose what the window shows.
    FreeDBTitleTarget& target = *form;
    EXPECT_EQ(target.TrackRowCount(), 3);
    EXPECT_EQ(target.GenreNames(), (QStringList{"Jazz", "Other", "Rock"}));
    target.SetAlbumArtist("AC-DC");
    target.SetAlbumTitle("Back in Black");
    // Index 2 counts in the list GenreNames() returned, so it is Rock.
    target.SelectGenre(2);
    EXPECT_EQ(target.SelectedGenre(), 2);
    target.SetTrackTitle(0, "Hells Bells");
    target.SetTrackArtist(1, "Bon");
    // One row past the last: the call is ignored, and the three titles checked below stay as they
    // are.
    target.SetTrackTitle(3, "No such row");
    target.SetTitlesEdited();
    EXPECT_TRUE(form->Disc().TitlesEdited());
    EXPECT_EQ(Find<QLineEdit>(*form, "AlbumArtistEdit")->text(), "AC-DC");
    EXPECT_EQ(form->Disc().Titles().album, "Back in Black");
    EXPECT_EQ(form->Disc().Titles().genre, "Rock");
    auto* list = Find<QTreeWidget>(*form, "CopyList");
    EXPECT_EQ(Column(list, 1), (QStringList{"Hells Bells", "Track 02", "Track 03"}));
    EXPECT_EQ(Column(list, 2), (QStringList{"", "Bon", ""}));
    EXPECT_EQ(form->Disc().Titles().rows[0].title, "Hells Bells");
    // The lookup passes -1 when no genre fits; the stored genre is then emptied, not left at Rock.
    target.SelectGenre(-1);
    EXPECT_EQ(form->Disc().Titles().genre, "");
}

TEST_F(TDAEFormTest, ADataTrackIsMarkedInTheListAndNeverCopied) {
    // Replaces the fixture's image before the window opens. The first track is data; the second,
    // 1500 frames of 2352 bytes, comes to 3.36 MB.
    cue_ = WriteCdImage(dir_.path(), "disc", {{{300, "", true}, {1500, ""}}, "", ""});
    auto form = MakeForm();
    auto* list = Find<QTreeWidget>(*form, "CopyList");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(Column(list, 3), (QStringList{"Data track", "3.36 MB"}));
    EXPECT_FALSE(form->Disc().Titles().rows[0].audio);
    form->Disc().SetAllTicked(false);
    // The data track is the only one ticked, so nothing is left to copy once it is skipped.
    form->Disc().SetRowTicked(0, true);
    // The handler is called directly, so the refusal is tested whether or not the button is
    // enabled.
    form->CopyBtnClick();
    EXPECT_FALSE(form->Copying());
    auto* messages = Find<QListWidget>(*form, "Messages");
    ASSERT_GT(messages->count(), 0);
    EXPECT_EQ(messages->item(messages->count() - 1)->text(), "The tracks selected are data tracks: nothing to copy");
}

TEST_F(TDAEFormTest, EachDiscsFoldersAreMadeUnderTheBaseTheUserChose) {
    // CA0 is the fixture's disc and 35F the one-track disc in the second drive. Different artists
    // and albums keep the two destinations apart.
    WriteTitles("[CA0]\r\nNumTracks=3\r\nArtist=Ana\r\nTitle=Morning\r\n"
                "[35F]\r\nNumTracks=1\r\nArtist=Bo\r\nTitle=Night\r\n");
    // The next disc waits in a second drive.
    QDir().mkpath(dir_.file("second"));
    // Both images are called "disc", so the second gets a folder of its own and does not overwrite
    // the first.
    extra_drives_ << WriteCdImage(dir_.file("second"), "disc", {{{200, ""}}, "", ""});
    auto form = MakeForm();
    EXPECT_EQ(form->TargetLocation(), music_) << "no destination stored: the user's music folder";
    auto* field = Find<QLineEdit>(*form, "TargetFolderName");
    auto* create = Find<QPushButton>(*form, "CreateTargetBtn");
    // Leaving the tracks page builds the disc's destination.
    const auto destination = [&form] {
        form->ShowPage(DAEPage::CopySetup);
        form->ShowPage(DAEPage::TargetLocation);
        return form->TargetFolder();
    };
    ASSERT_EQ(destination(), music_ + "/Ana/Morning");
    create->click();
    EXPECT_TRUE(QDir(music_ + "/Ana/Morning").exists());

    // The next disc in the same window: its folders go under the base, not the last album.
    Find<QComboBox>(*form, "DevCombo")->setCurrentIndex(1);
    // The poll brings in the newly chosen drive's disc, and with it the titles the next
    // destination is built from.
    form->PollDriveTimerTimer();
    ASSERT_EQ(Find<QLineEdit>(*form, "AlbumArtistEdit")->text(), "Bo");
    // Had Ana/Morning become the base when it was created, this would be Ana/Morning/Bo/Night.
    EXPECT_EQ(destination(), music_ + "/Bo/Night");

    // The field takes a typed path, and the folders made there become the base.
    field->clear();
    const QString typed = dir_.file("typed/base: one");
    QTest::keyClicks(field, typed);
    // Unlike the title fields, this one leaves slash and colon alone, since both can belong to a
    // path.
    EXPECT_EQ(field->text(), typed);
    create->click();
    EXPECT_TRUE(QDir(typed).exists());
    EXPECT_EQ(destination(), typed + "/Bo/Night");

    // A relative path lies under the base the user sees, never under the current folder.
    field->setText("more");
    create->click();
    // The base is still the typed folder, although the destination last built from it was the
    // longer Bo/Night path.
    EXPECT_TRUE(QDir(typed + "/more").exists());

    // A folder that cannot be made (below a regular file, so not for root either) says so.
    const QString plain = dir_.write("plain", "x");
    field->setText(plain + "/sub");
    create->click();
    auto* messages = Find<QListWidget>(*form, "Messages");
    ASSERT_GT(messages->count(), 0);
    EXPECT_EQ(messages->item(messages->count() - 1)->text(), "Cannot create folder " + plain + "/sub");
    // The button stays usable, so another path can be tried after the failure.
    EXPECT_TRUE(create->isEnabled());
}

TEST_F(TDAEFormTest, TheSettingsAreKeptWhenTheWindowClosesAndTheLockHoldsItOpen) {
    ini_.WriteString("DAE_CDReader", "TargetLocation", dir_.file("gone"));
    auto form = MakeForm();
    EXPECT_EQ(form->TargetLocation(), music_) << "a folder that is gone gives the music folder";
    EXPECT_TRUE(form->Polling());
    // While locked, the drive is not polled and cannot be changed, so the disc under a running
    // copy stays the same one. Unlocking starts the polling again.
    form->LockForCopy(true);
    EXPECT_FALSE(form->Polling());
    EXPECT_FALSE(Find<QPushButton>(*form, "CloseDAEBtn")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(*form, "DevCombo")->isEnabled());
    EXPECT_FALSE(form->close()) << "a copy under way keeps the window open";
    form->LockForCopy(false);
    EXPECT_TRUE(form->Polling());

    // The box and the stored key are opposites: ticked is saved as IgnoreSpeed = false.
    Find<QCheckBox>(*form, "cbSpeedCheck")->setChecked(true);
    Find<QComboBox>(*form, "comboCopyMode")->setCurrentIndex(1);
    Find<QComboBox>(*form, "comboDeviceType")->setCurrentIndex(19);
    form->DisplayDAEMessage("Detecting drive speeds");
    EXPECT_EQ(Find<QLabel>(*form, "StatusPanel1")->text(), " Detecting drive speeds");
    EXPECT_TRUE(form->close());
    // Each default given here differs from the value expected, so a key that was not written fails
    // the check.
    EXPECT_FALSE(ini_.ReadBool("DAE_CDReader", "IgnoreSpeed", true));
    EXPECT_EQ(ini_.ReadInteger("DAE_CDReader", "CopyMode", 0), 1);
    EXPECT_EQ(ini_.ReadInteger("DAE_CDReader", "DeviceType0", 0), 19);
    // The fallback replaces the stored folder that was gone.
    EXPECT_EQ(ini_.ReadString("DAE_CDReader", "TargetLocation", ""), music_);
    // Not touched in this test: closing also writes the settings the user left alone.
    EXPECT_EQ(ini_.ReadInteger("DAE_CDReader", "BlockCount", 0), 10);
    EXPECT_TRUE(ini_.ReadBool("DAE_CDReader", "EnableMP3", false));
}

}  // namespace
