// The track editor in the running program, through the run's one owner: opened from the
// track list, an edit saved to the record and the file's tag, a rename re-keying the lists.
#include "library/EventLog.h"
#include "library/CategoryList.h"
#include "library/LibraryFilter.h"
#include "library/ModalAnswer.h"
#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "library/TextHelpers.h"
#include "library/TempMessages.h"
#include "library/audioinfo/MpegFixtures.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "library/id3v1/ID3v1Fixtures.h"
#include "library/ui/TTrackInfoForm.h"
#include "mainwindow/ProgramRun.h"
#include "mainwindow/RunFixture.h"
#include "mainwindow/RunFolders.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowFixtures.h"
#include "mainwindow/WindowTrackEditor.h"
#include "support/FakeDriveTable.h"
#include "platform/Launcher.h"
#include "platform/SystemParameters.h"
#include "platform/TextFile.h"
#include "player/PlayList.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The captions of a window's buttons and group boxes in which an "&" would mark a
// blank: those read "_" or lose their ampersand on screen.
QStringList CaptionsMarkingABlank(const QWidget& window) {
    QStringList captions;
    const auto check = [&captions](const QString& caption) {
        for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
            if (caption[i] != '&')
                continue;
            if (caption[i + 1] == ' ')
                captions << caption;
            ++i;
        }
    };
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        check(button->text());
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
        check(box->title());
    return captions;
}

class TrackEditorRunTest : public RunFixture {
protected:

    // One MP3 track with an ID3v1 tag, in the library, the play list and a saved play list.
    QString WriteLibrary() {
        QByteArray audio(4000, char(0x5A));
        fixtures::Put(audio, 0, fixtures::Mpeg1Layer3Header());
        fixtures::Put(audio, fixtures::kMpeg1Layer3FrameLength, fixtures::Mpeg1Layer3Header());
        const QString path = scratch_.write("01 Dew.mp3", audio + fixtures::ID3v1Block({"Dew", "Ana", "Morning", "1999", "", 0, 0, 1, 17}));
        key_ = MakeRecordKey(path, path);
        WriteTextLines(UserFile("Velorand.db"),
                       {"DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
                        TrackLine("Dew", key_, path, "1" + QString(31, '0'), "disk")});
        WriteTextLines(UserFile("Lists/Morning.vll"), {key_});
        return path;
    }
    std::unique_ptr<ProgramRun> MakeRun() {
        return RunFixture::MakeRun([](const SoundCard&) -> std::unique_ptr<SoundMixer> { return nullptr; });
    }
    // The main window closed as its close box does, and the power-down that follows.
    static void CloseWindow(ProgramRun& run) {
        run.Window()->close();
        Ticks(run, 5);
    }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QString key_;
};

TEST_F(TrackEditorRunTest, TheTrackListOpensTheEditorWhoseEditsReachTheRecordTheTagAndTheLists) {
    QDir().mkpath(UserFile("Lists"));
    const QString path = WriteLibrary();
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    TMainForm& window = *run->Window();
    LibraryDatabase& db = window.Database();
    ASSERT_EQ(db.Records().Count(), 1);
    window.Pane().AddAAItemToPlaylist(0, false);
    window.Pane().LoadTrackListAA(0, true);
    ASSERT_EQ(window.Pane().Tracks().Count(), 1);

    // A right click on the row opens the editor, which the timers see as showing.
    EXPECT_FALSE(run->EditorShowing());
    window.Pane().TrackRightClick(0, false);
    ASSERT_TRUE(run->EditorShowing());
    EXPECT_TRUE(QString::fromUtf8(ReadTextLines(EventLogPath).join('\n').toUtf8()).contains("Creating TrackInfoForm"));
    TTrackInfoForm& form = *run->TrackEditor()->Form();
    EXPECT_EQ(form.findChild<QLabel*>("CallerName")->text(), "Tracklist");
    EXPECT_EQ(form.Edit(EditBox::ID3Track)->text(), "Dew");

    EXPECT_EQ(CaptionsMarkingABlank(form), QStringList());
    EXPECT_EQ(CaptionShownText(form.findChild<QPushButton*>("SaveBtn")->text()), " Save DB  & File Info");

    // The title on both sides, saved: the record and the file's tag carry it.
    Type(form.Edit(EditBox::Track), "Dawn");
    Type(form.Edit(EditBox::ID3Track), "Dawn");
    EXPECT_EQ(CaptionShownText(form.findChild<QPushButton*>("CloseBtn")->text()), "Save & Close");
    EXPECT_EQ(CaptionsMarkingABlank(form), QStringList());
    form.findChild<QPushButton*>("SaveBtn")->click();
    EXPECT_EQ(db.Records().GetField(0, Field::Track), "Dawn");
    TMyMpegInfo read;
    ASSERT_TRUE(ReadFileInfo(path, read));
    EXPECT_EQ(read.Title, "Dawn");

    // A rename gives the record its new key in the play list and the saved play list.
    Type(form.Edit(EditBox::FileName), "01 Dawn.mp3");
    QTest::keyClick(form.Edit(EditBox::FileName), Qt::Key_S, Qt::ControlModifier);
    const QString new_path = scratch_.file("01 Dawn.mp3");
    ASSERT_TRUE(QFile::exists(new_path));
    const QString new_key = MakeRecordKey(new_path, new_path);
    EXPECT_EQ(db.Records().GetField(0, Field::DbKey), new_key);
    EXPECT_EQ(db.Records().GetField(0, Field::FileName), new_path);
    ASSERT_EQ(run->Player()->Session().List.Count(), 1);
    EXPECT_EQ(run->Player()->Session().List.Entries()[0].key, new_key);
    EXPECT_EQ(ReadTextLines(UserFile("Lists/Morning.vll")), QStringList{new_key});

    // A read-only file is refused, and the message says why; nothing is stored or lost.
    const QByteArray before = scratch_.read("01 Dawn.mp3");
    ASSERT_TRUE(QFile::setPermissions(new_path, QFile::ReadOwner | QFile::ReadUser));
    Type(form.Edit(EditBox::Track), "Dusk");
    Type(form.Edit(EditBox::ID3Track), "Dusk");
    form.findChild<QPushButton*>("SaveBtn")->click();
    EXPECT_EQ(form.findChild<QLabel*>("TagMsg")->text(),
              "Error 9003: Error occurred updating ID3 Tag (the file is read only)");
    EXPECT_EQ(db.Records().GetField(0, Field::Track), "Dawn");
    EXPECT_EQ(scratch_.read("01 Dawn.mp3"), before);
    // Writable again, the same edit saves.
    ASSERT_TRUE(QFile::setPermissions(new_path, QFile::ReadOwner | QFile::WriteOwner));
    form.findChild<QPushButton*>("SaveBtn")->click();
    EXPECT_EQ(db.Records().GetField(0, Field::Track), "Dusk");

    // F3 closes it.
    QTest::keyClick(form.Edit(EditBox::Track), Qt::Key_F3);
    EXPECT_FALSE(run->EditorShowing());
    CloseWindow(*run);
}

TEST_F(TrackEditorRunTest, TheEditorsBoxesRenameCategoriesAndTheBatchCommandTagsTheLibrary) {
    QDir().mkpath(UserFile("Lists"));
    const QString path = WriteLibrary();
    auto run = MakeRun();
    ASSERT_FALSE(run->Start().has_value());
    TMainForm& window = *run->Window();
    LibraryDatabase& db = window.Database();
    db.Records().SetLine(0, ReplaceField(db.Records().At(0), "1" + QString(31, '0'), Field::Categories));
    window.Pane().LoadTrackListAA(0, true);
    window.Pane().TrackRightClick(0, false);
    ASSERT_TRUE(run->EditorShowing());
    TTrackInfoForm& form = *run->TrackEditor()->Form();

    // The year box types over a full year; the track-number box takes only digits.
    QLineEdit* year = form.Edit(EditBox::Year);
    year->setFocus();
    year->setText("1999");
    year->setCursorPosition(2);
    QTest::keyClick(year, Qt::Key_8);
    EXPECT_EQ(year->text(), "1989");
    QLineEdit* number = form.Edit(EditBox::TrackNo);
    Type(number, "1a2");
    EXPECT_EQ(number->text(), "12");
    // Copy takes the whole text when nothing is selected; a pasted file name loses ".mp3".
    QLineEdit* title = form.Edit(EditBox::Track);
    title->setFocus();
    title->deselect();
    QTest::keyClick(title, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Dew");
    QApplication::clipboard()->setText("Sunrise.MP3");
    title->selectAll();
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->text(), "Sunrise");
    EXPECT_EQ(run->TrackEditor()->Editor().Box(EditBox::Track).text, "Sunrise");
    QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(title->text(), "Dew") << "undo all changes";

    // F2 on the first category box renames it through the caption editor; the categories
    // are sorted and the record's tick follows its category.
    const QString first = CategoryName(CategoryNames[0]);
    QCheckBox* box = form.CategoryBox(0);
    ASSERT_TRUE(box->isChecked());
    box->setFocus();
    ModalAnswer answer([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>("TextEdit");
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "Zydeco");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(box, Qt::Key_F2);
    ASSERT_TRUE(answer.Seen());
    const qsizetype moved = std::find_if(CategoryNames.begin(), CategoryNames.end(),
                                         [](const QString& line) { return CategoryName(line) == "Zydeco"; }) -
                            CategoryNames.begin();
    ASSERT_LT(moved, 32);
    EXPECT_GT(moved, 0) << "sorted after the other names";
    EXPECT_FALSE(CategoryNames.join('\n').contains(first + "\t")) << first.toStdString() << " was renamed";
    EXPECT_EQ(db.Records().GetField(0, Field::Categories),
              QString(int(moved), '0') + "1" + QString(31 - int(moved), '0'));
    EXPECT_TRUE(form.CategoryBox(int(moved))->isChecked());
    EXPECT_EQ(form.CategoryBox(int(moved))->text(), "Zydeco");
    EXPECT_FALSE(run->TrackEditor()->Editor().CategoriesChanged()) << "nothing left to save";

    // Ctrl+Shift+Q writes the record's values into the file's tag.
    db.Records().SetLine(0, ReplaceField(db.Records().At(0), "Noon", Field::Track));
    QTest::keyClick(title, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    TMyMpegInfo read;
    ASSERT_TRUE(ReadFileInfo(path, read));
    EXPECT_EQ(read.Title, "Noon");

    QTest::keyClick(&form, Qt::Key_F3);
    EXPECT_FALSE(run->EditorShowing());
    CloseWindow(*run);
}

} // namespace
