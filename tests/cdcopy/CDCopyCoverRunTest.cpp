// The album cover in the running program: the CD copy window opened from AudioCapBtn
// saves a pasted or loaded picture as "Cover.jpg" of the album folder, opens a listed
// web page through the run's launcher, and renames a view through the main window.
#include "cdcopy/CDCopyRunFixture.h"
#include "library/LibraryDatabase.h"
#include "library/QtPrinters.h"
#include "support/CdImageFixture.h"
#include "support/SaneTestBackend.h"
#include "library/ModalAnswer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts the program on a small disc image, opens the copy window and works on its
// database page, where the cover controls and view boxes are. The disc's entry in "CDPlayer.ini"
// supplies artist and title, from which the album folder Ana/Morning is named.
class CDCopyCoverRunTest : public CDCopyRunFixture {
protected:
    CDCopyCoverRunTest() { UseSaneTestBackend(); }
    std::unique_ptr<ProgramRun> StartRun() {
        const QString cue = WriteCdImage(scratch_.path(), "disc", {{{150, ""}, {75, ""}, {40, ""}}, "", ""});
        WriteUserFile("CDPlayer.ini", "[CA0]\r\nNumTracks=3\r\nArtist=Ana\r\nTitle=Morning\r\n0=Dew\r\n");
        return StartCopyRun(cue);
    }
    static TDAEForm* OpenWindow(ProgramRun& run) {
        // A window that did not open is handed on as null, and each test asserts on it before
        // using the form.
        TDAEForm* form = OpenCopyWindow(run);
        if (!form)
            return nullptr;
        // Leaving the tracks page sets the album folder in the path field.
        form->ShowPage(DAEPage::CopySetup);
        form->ShowPage(DAEPage::VLDatabase);
        return form;
    }
};

TEST_F(CDCopyCoverRunTest, APastedOrLoadedPictureBecomesTheAlbumsCover) {
    auto run = StartRun();
    TDAEForm* form = OpenWindow(*run);
    ASSERT_NE(form, nullptr);
    const QString album = form->findChild<QLineEdit*>("TargetFolderName")->text();
    EXPECT_EQ(album, MusicFolder() + "/Ana/Morning");
    auto* save = form->findChild<QPushButton*>("SaveCoverBtn");
    // The disabled state matters for the first save: click() on a disabled button does nothing, so
    // the handler is called directly there. The second save goes through the button itself.
    EXPECT_FALSE(save->isEnabled()) << "the album folder is not there yet";

    QImage picture(300, 200, QImage::Format_RGB888);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    form->findChild<QPushButton*>("PasteCoverBtn")->click();
    // Saving makes the folder.
    form->DatabasePage().Cover().SaveCoverBtnClick();
    QImage cover;
    ASSERT_TRUE(cover.load(album + "/Cover.jpg", "JPEG"));
    // The 300 x 200 picture is saved as a 450 x 450 square. Colours are checked at its centre,
    // with limits instead of exact values because JPEG is lossy.
    EXPECT_EQ(cover.size(), QSize(450, 450));
    EXPECT_GT(qRed(cover.pixel(225, 225)), 240) << "red, as pasted";
    EXPECT_LT(qBlue(cover.pixel(225, 225)), 15);

    // A bitmap file chosen in the file dialog replaces it.
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(scratch_.file("front.bmp"), "BMP"));
    // The album folder exists since the first save. Leaving the database page and coming back
    // precedes the check that the save button is now enabled.
    form->ShowPage(DAEPage::CopySetup);
    form->ShowPage(DAEPage::VLDatabase);
    ASSERT_TRUE(save->isEnabled());
    form->findChild<QPushButton*>("FromFileCoverBtn")->click();
    auto* dialog = form->findChild<QFileDialog*>("CoverFileDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(scratch_.file("front.bmp"));
    // accept() is protected in QFileDialog but public in QDialog, hence the cast.
    static_cast<QDialog*>(dialog)->accept();  // OK in the dialog
    save->click();
    ASSERT_TRUE(cover.load(album + "/Cover.jpg", "JPEG"));
    EXPECT_GT(qBlue(cover.pixel(225, 225)), 240);
    EXPECT_LT(qRed(cover.pixel(225, 225)), 15);
    EXPECT_EQ(form->DatabasePage().Cover().CoverSaved(), 1);
    EndRun(*run);
}

TEST_F(CDCopyCoverRunTest, F2OnAViewBoxRenamesTheViewInTheLibrary) {
    auto run = StartRun();
    TDAEForm* form = OpenWindow(*run);
    ASSERT_NE(form, nullptr);
    QCheckBox* box = form->DatabasePage().ViewBox(5);
    // Set up before the key press, because the rename dialog is modal and the key click returns
    // only after it has closed. Seen() then proves that a dialog came up at all.
    ModalAnswer answer([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>("TextEdit");
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "Road Trip");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(box, Qt::Key_F2);
    EXPECT_TRUE(answer.Seen());
    EXPECT_EQ(box->text(), "Road Trip");
    // Box 5 and view name 5 share one index, so the new name must show in the box and in the
    // library alike.
    EXPECT_EQ(run->Window()->Database().ViewNames()[5], "Road Trip");
    EXPECT_TRUE(run->Window()->Database().State().ViewNamesChanged);
    EndRun(*run);
}

TEST_F(CDCopyCoverRunTest, ListedWebPagesOpenThroughTheRunsLauncher) {
    // The list is in place before the run starts. Its line ends with CR LF, which must not be part
    // of the address that is opened.
    QFile list(program_ + "/CDCoverURLs.txt");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("http://127.0.0.1:8080/covers\r\n");
    list.close();
    auto run = StartRun();
    TDAEForm* form = OpenWindow(*run);
    ASSERT_NE(form, nullptr);
    form->findChild<QPushButton*>("InternetCoverBtn")->click();
    form->DatabasePage().Cover().lvCDCoversSelectItem(0);
    // The fixture's launcher records the pages, which lets the test compare them.
    EXPECT_EQ(launcher_.opened_pages, QStringList{"http://127.0.0.1:8080/covers"});
    EndRun(*run);
}

}  // namespace
