// The "Database Settings" page of the CD copy window offscreen: the cover from a file,
// the clipboard, the scanner (the scanner library's test backend) and the web-page list,
// the crop editor, "Save" as "Cover.jpg", and renaming a category from the page.
#include "cdcopy/TDAEForm.h"
#include "library/QtPrinters.h"
#include "platform/IniFile.h"
#include "platform/SaneScanner.h"
#include "support/CdImageFixture.h"
#include "support/SaneTestBackend.h"
#include "support/ScratchDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that runs the real copy window against scratch folders, a disc image in place of a
// drive, and callbacks that record what the window asks for. The callbacks hold a pointer to the
// fixture, so a form must not outlive its test. They read typed_caption_, sort_places_ and
// sorted_lines_ when called, so a test may change these after MakeForm; no_scanners_ and
// setup_categories_ have to be set before it.
class CoverPanelTest : public ::testing::Test {
protected:
    // The scanner backend is chosen before a form can ask for devices. The user folder must exist
    // because MakeForm also uses it as the music destination; the program folder is not created,
    // so a test that puts a file there makes it first.
    CoverPanelTest() {
        UseSaneTestBackend();
        QDir().mkpath(user_);
        cue_ = WriteCdImage(dir_.path(), "disc", {{{150, "Dew"}}, "", ""});
    }
    // Builds the window and brings it to the database page. The startup handler is called
    // directly, so no test has to wait for the timer.
    std::unique_ptr<TDAEForm> MakeForm() {
        DAEFormSetup setup;
        setup.user_folder = user_;
        setup.music_folder = user_;  // an existing destination
        setup.program_folder = program_;
        setup.drives = {cue_};
        setup.view_names = {"~ New ~", "Party"};
        setup.category_names = setup_categories_;
        // A fixed year and a fixed amount of free space keep the results independent of the day
        // and the machine.
        setup.current_year = [] { return 2024; };
        setup.free_bytes = [](const QString&) { return qint64{5'000'000'000}; };
        // Records the address and reports success, so no browser is started.
        setup.open_page = [this](const QUrl& page) {
            opened_ << page.toString();
            return true;
        };
        // The std::function around Devices gives both branches a common type, to which the lambda
        // can convert. The choice is made once, while the form is being built.
        setup.scanner_devices = no_scanners_ ? [] { return QStringList(); } : std::function<QStringList()>(sane_scanner::Devices);
        setup.scan = sane_scanner::Scan;
        // Stands in for the caption editor and returns at once; an empty typed_caption_ acts as an
        // editor closed without a text.
        setup.edit_caption = [this](int, int, int, const QFont&, const QString&) { return typed_caption_; };
        setup.categories_renamed = [this](const QStringList& lines) {
            renamed_lines_ = lines;
            ++renames_;
            return sort_places_;
        };
        // Before the first rename the page sees the names it started with, afterwards the list the
        // test prepared as the sorted result.
        setup.current_category_names = [this] { return renames_ > 0 ? sorted_lines_ : setup_categories_; };
        auto form = std::make_unique<TDAEForm>(std::move(setup));
        form->show();
        form->StartupTimerTimer();
        form->ShowPage(DAEPage::VLDatabase);
        return form;
    }
    template <typename T>
    static T* Find(TDAEForm& form, const char* name) {
        // The check is EXPECT and not ASSERT because a fatal assertion cannot be used in a
        // function that returns a value. A wrong name therefore still returns null to the caller.
        T* widget = form.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QImage Picture(int width, int height, QColor colour) {
        QImage picture(width, height, QImage::Format_RGB888);
        picture.fill(colour);
        return picture;
    }
    // Runs the file dialog as a user would. click() returns with the dialog open, so the dialog
    // can be filled in from here without a nested event loop.
    static void ChooseFile(TDAEForm& form, const QString& path) {
        Find<QPushButton>(form, "FromFileCoverBtn")->click();
        auto* dialog = Find<QFileDialog>(form, "CoverFileDialog");
        ASSERT_TRUE(dialog->isVisible());
        dialog->selectFile(path);
        // QFileDialog declares accept() protected, whereas it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();  // OK in the dialog
    }
    static QString Folder(TDAEForm& form) { return Find<QLineEdit>(form, "TargetFolderName")->text(); }

    // Has to stay the first member: user_ and program_ call dir_.file() in their initialisers, and
    // members are initialised in the order of declaration.
    ScratchDir dir_;
    QString user_ = dir_.file("User Files");
    QString program_ = dir_.file("Program");
    QString cue_;
    QStringList opened_;
    QString typed_caption_;
    QStringList renamed_lines_;
    QList<int> sort_places_;
    QStringList sorted_lines_;
    QStringList setup_categories_{"Blues\t00", "Jazz\t01", "Rock\t02"};
    bool no_scanners_ = false;
    int renames_ = 0;
};

TEST_F(CoverPanelTest, APictureFileIsSavedAsTheStretchedCoverOfTheAlbumFolder) {
    auto form = MakeForm();
    CoverPanel& cover = form->DatabasePage().Cover();
    auto* save = Find<QPushButton>(*form, "SaveCoverBtn");
    EXPECT_EQ(Find<QLineEdit>(*form, "CoverDest")->text(), Folder(*form));
    EXPECT_TRUE(save->isEnabled()) << "the folder exists";

    // The ending decides, not the content: valid JPEG data named .jpeg is refused while the same
    // format named .jpg loads. Upper case endings are accepted, as scan.BMP shows.
    const struct {
        const char* name;
        const char* format;
        bool loads;
    } files[] = {{"front.jpeg", "JPEG", false}, {"front.png", "PNG", false}, {"scan.BMP", "BMP", true},
                 {"front.jpg", "JPEG", true}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(Picture(176, 100, Qt::red).save(dir_.file(file.name), file.format));
        // Emptied in every round, so that a picture found there afterwards can only come from the
        // file just chosen.
        QApplication::clipboard()->clear();
        ChooseFile(*form, dir_.file(file.name));
        EXPECT_EQ(cover.Preview().size(), file.loads ? QSize(176, 100) : QSize(0, 0)) << "the preview is emptied first";
        // A JPEG goes through the clipboard, which keeps it.
        EXPECT_EQ(!QApplication::clipboard()->image().isNull(), QString(file.name).endsWith(".jpg"));
    }

    QFile::remove(dir_.file("scan.BMP"));
    save->click();
    const QString path = Folder(*form) + "/Cover.jpg";
    QImage written;
    ASSERT_TRUE(written.load(path, "JPEG"));
    // The picture was 176 x 100; both sides become 450, and the preview takes over the stretched
    // picture too.
    EXPECT_EQ(written.size(), QSize(450, 450)) << "stretched, proportions not kept";
    EXPECT_EQ(cover.Preview().size(), QSize(450, 450));
    EXPECT_EQ(cover.CoverSaved(), 1);
    form->ShowPage(DAEPage::CopyEncode);
    EXPECT_TRUE(form->Checklist()[CheckItem::AlbumCoverSaved]);
    EXPECT_TRUE(Find<QCheckBox>(*form, "CheckItem7")->isChecked()) << "Album Cover Saved";
}

TEST_F(CoverPanelTest, SavingNeedsATargetAndAPicture) {
    auto form = MakeForm();
    auto* save = Find<QPushButton>(*form, "SaveCoverBtn");
    auto* messages = Find<QListWidget>(*form, "Messages");
    // Nothing in the preview: an existing cover is not replaced by a blank one.
    ASSERT_TRUE(QFile(Folder(*form) + "/Cover.jpg").open(QIODevice::WriteOnly));
    save->click();
    EXPECT_EQ(QFileInfo(Folder(*form) + "/Cover.jpg").size(), 0);
    EXPECT_EQ(messages->item(messages->count() - 1)->text(), "There is no cover picture to save");

    QApplication::clipboard()->setImage(Picture(30, 20, Qt::green));
    Find<QPushButton>(*form, "PasteCoverBtn")->click();
    EXPECT_EQ(form->DatabasePage().Cover().Preview().size(), QSize(30, 20));
    QApplication::clipboard()->setText("no picture");
    Find<QPushButton>(*form, "PasteCoverBtn")->click();
    EXPECT_EQ(form->DatabasePage().Cover().Preview().size(), QSize(30, 20)) << "text on the clipboard is ignored";

    // The destination field leads to the page where it is chosen.
    QTest::mouseClick(Find<QLineEdit>(*form, "CoverDest"), Qt::LeftButton);
    EXPECT_EQ(form->CurrentPage(), DAEPage::TargetLocation);
    form->ShowPage(DAEPage::VLDatabase);

    // With the target cleared, saving stops even though the preview now holds a picture, and the
    // window moves to the page where a target is chosen.
    Find<QLineEdit>(*form, "TargetFolderName")->clear();
    save->click();
    EXPECT_EQ(messages->item(messages->count() - 1)->text(), "No target location has been selected !");
    EXPECT_EQ(form->CurrentPage(), DAEPage::TargetLocation);
    // Neither refused attempt may count as a saved cover.
    EXPECT_EQ(form->DatabasePage().Cover().CoverSaved(), 0);
}

TEST_F(CoverPanelTest, TheEditorTrimsBetweenTheBladesAndDoneTakesThePicture) {
    auto form = MakeForm();
    CoverPanel& cover = form->DatabasePage().Cover();
    // The editor's scale runs from 0 to 450 on each side, so a picture of 900 x 900 makes one step
    // exactly two pixels.
    QApplication::clipboard()->setImage(Picture(900, 900, Qt::blue));
    Find<QPushButton>(*form, "PasteCoverBtn")->click();
    Find<QPushButton>(*form, "EditCoverBtn")->click();
    auto* editor = Find<QWidget>(*form, "CoverEditPnl");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(cover.EditorPicture().size(), QSize(900, 900));
    EXPECT_EQ(Find<QLabel>(*form, "RPos")->text(), "450");
    EXPECT_EQ(Find<QLabel>(*form, "BPos")->text(), "450");

    Find<QSlider>(*form, "SlideL")->setValue(30);
    // The right slider rests at 214, so 184 is 30 steps inwards and the blade stands at 450 - 30 =
    // 420. The vertical sliders use negative values: -45 puts the top blade at 45, and -169 is 45
    // steps from the bottom's rest, giving 405.
    Find<QSlider>(*form, "SlideR")->setValue(184);
    Find<QSlider>(*form, "SlideT")->setValue(-45);
    Find<QSlider>(*form, "SlideB")->setValue(-169);
    EXPECT_EQ(Find<QLabel>(*form, "LPos")->text(), "30");
    EXPECT_EQ(Find<QLabel>(*form, "RPos")->text(), "420");
    EXPECT_EQ(Find<QLabel>(*form, "TPos")->text(), "45");
    EXPECT_EQ(Find<QLabel>(*form, "BPos")->text(), "405");
    // The blades are placed relative to the picture's corner in the editor, at 15 across and 30
    // down.
    EXPECT_EQ(Find<QWidget>(*form, "BladeL")->x(), 15 + 30);
    EXPECT_EQ(Find<QWidget>(*form, "BladeB")->y(), 30 + 405);
    Find<QPushButton>(*form, "TrimBtn")->click();
    // Between the blades lie 420 - 30 = 390 steps across and 405 - 45 = 360 down, at two pixels
    // each.
    EXPECT_EQ(cover.EditorPicture().size(), QSize(780, 720));
    EXPECT_EQ(Find<QSlider>(*form, "SlideR")->value(), 214) << "the sliders go back";
    EXPECT_EQ(Find<QLabel>(*form, "LPos")->text(), "0");

    // "Copy to" and "Paste from" go through the clipboard; Cancel drops the editor's picture.
    Find<QPushButton>(*form, "Button1")->click();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(780, 720));
    QApplication::clipboard()->setImage(Picture(100, 50, Qt::red));
    Find<QPushButton>(*form, "Button2")->click();
    EXPECT_EQ(cover.EditorPicture().size(), QSize(100, 50));
    Find<QPushButton>(*form, "CancelEditBtn")->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(cover.Preview().size(), QSize(900, 900));

    // After Cancel the editor starts again from the untouched preview of 900 x 900. The left blade
    // at 214 cuts off 428 pixels, and Done hands the remaining 472 to the preview.
    Find<QPushButton>(*form, "EditCoverBtn")->click();
    Find<QSlider>(*form, "SlideL")->setValue(214);
    Find<QPushButton>(*form, "TrimBtn")->click();
    Find<QPushButton>(*form, "DoneEditBtn")->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(cover.Preview().size(), QSize(900 - 428, 900));
}

TEST_F(CoverPanelTest, TheScannerDeliversTheCoverAtThreeHundredDotsPerInch) {
    auto form = MakeForm();
    CoverPanel& cover = form->DatabasePage().Cover();
    auto* selected = Find<QLineEdit>(*form, "SelectedScanner");
    EXPECT_EQ(selected->text(), "") << "the test backend lists its devices";
    auto* scan = Find<QPushButton>(*form, "ScanCoverBtn");

    // No source chosen: nothing scans.
    scan->click();
    auto* sources = Find<QInputDialog>(*form, "ScannerSourceDialog");
    ASSERT_TRUE(sources->isVisible());
    sources->reject();
    EXPECT_EQ(selected->text(), "No Scanner selected");
    EXPECT_FALSE(cover.Scanning());

    // Saves a cover first, so that CoverSaved is 1 and its return to 0 at the start of the scan
    // can be seen.
    QApplication::clipboard()->setImage(Picture(30, 20, Qt::green));
    Find<QPushButton>(*form, "PasteCoverBtn")->click();
    Find<QPushButton>(*form, "SaveCoverBtn")->click();
    ASSERT_EQ(cover.CoverSaved(), 1);

    scan->click();
    // The pointer from the first click is used again, so the page has to keep one dialog and show
    // it anew instead of creating another.
    ASSERT_TRUE(sources->isVisible());
    EXPECT_TRUE(sources->comboBoxItems().contains("test:1"));
    sources->setTextValue("test:1");
    sources->accept();
    EXPECT_EQ(selected->text(), "test:1 selected");
    EXPECT_EQ(cover.CoverSaved(), 0) << "a scan starts anew";
    EXPECT_TRUE(cover.Preview().isNull()) << "the preview is emptied";
    // The scan goes on while the event loop runs, so the test waits for its end, for at most 20
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cover.Scanning(); }, 20000));
    // 80 / 25.4 * 300 is 944.9; one pixel either way is allowed for rounding.
    EXPECT_NEAR(cover.Preview().width(), 945, 1) << "80 mm at 300 dpi";
    EXPECT_EQ(cover.Preview().pixel(10, 10), qRgb(0, 0, 0));

    // The source is known now: the next scan starts at once.
    scan->click();
    EXPECT_TRUE(cover.Scanning());
    EXPECT_FALSE(sources->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cover.Scanning(); }, 20000));
    EXPECT_FALSE(cover.Preview().isNull());
}

TEST_F(CoverPanelTest, WithoutScannersThePageSaysSo) {
    // Must come before MakeForm, which picks the device list while building the form.
    no_scanners_ = true;
    auto owned = MakeForm();
    TDAEForm& form = *owned;
    EXPECT_EQ(Find<QLineEdit>(form, "SelectedScanner")->text(), "No TWAIN driver installed");
    Find<QPushButton>(form, "ScanCoverBtn")->click();
    EXPECT_EQ(Find<QLineEdit>(form, "SelectedScanner")->text(), "No Scanner selected");
    // Uses findChild directly, since Find would record a failure for the missing dialog that is
    // expected here.
    EXPECT_EQ(form.findChild<QInputDialog*>("ScannerSourceDialog"), nullptr);
}

TEST_F(CoverPanelTest, WebPagesOfTheListOpenInTheBrowserOnlyForHttpAddresses) {
    QDir().mkpath(program_);
    QFile list(program_ + "/CDCoverURLs.txt");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("https://covers.example.com/search\r\nfile:///etc/passwd\r\n");
    list.close();
    auto form = MakeForm();
    Find<QPushButton>(*form, "InternetCoverBtn")->click();
    auto* panel = Find<QWidget>(*form, "CDCoverUrlPnl");
    EXPECT_TRUE(panel->isVisible());
    auto* pages = Find<QListWidget>(*form, "lvCDCovers");
    ASSERT_EQ(pages->count(), 2);

    // Calls the handler with the row number. The file address is refused before open_page is
    // reached, a message names it, and the list stays open for another choice.
    form->DatabasePage().Cover().lvCDCoversSelectItem(1);
    EXPECT_TRUE(opened_.isEmpty());
    auto* messages = Find<QListWidget>(*form, "Messages");
    EXPECT_EQ(messages->item(messages->count() - 1)->text(),
              "Only web pages (http or https) can be opened: file:///etc/passwd");
    EXPECT_TRUE(panel->isVisible());

    form->DatabasePage().Cover().lvCDCoversSelectItem(0);
    // One entry in opened_ also confirms that the refused address never got there. A page that
    // opens closes the list.
    EXPECT_EQ(opened_, QStringList{"https://covers.example.com/search"});
    EXPECT_FALSE(panel->isVisible());
    Find<QPushButton>(*form, "InternetCoverBtn")->click();
    Find<QPushButton>(*form, "CloseInternetBtn")->click();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(CoverPanelTest, ARenamedCategoryIsSortedAndKeepsItsTick) {
    // "Jazz" (1) becomes "Acid Jazz", which the sort puts first.
    sort_places_ = {1, 0, 2};
    sorted_lines_ = {"Acid Jazz\t00", "Blues\t01", "Rock\t02"};
    auto form = MakeForm();
    VLDatabasePage& page = form->DatabasePage();
    page.CategoryBox(1)->setChecked(true);
    form->activateWindow();
    // A widget has the keyboard focus only in an active window, so the focus check below depends
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    typed_caption_ = "Acid Jazz";
    QTest::keyClick(page.CategoryBox(1), Qt::Key_F2);
    EXPECT_EQ(renames_, 1);
    // The page hands over all 32 places although three names were set up; unused ones go out as
    // "zzzz" with their two-digit number. The lines are still in the old order here, as sorting is
    // left to the receiver.
    ASSERT_EQ(renamed_lines_.size(), 32);
    EXPECT_EQ(renamed_lines_.mid(0, 3), (QStringList{"Blues\t00", "Acid Jazz\t01", "Rock\t02"}));
    EXPECT_EQ(renamed_lines_[3], "zzzz\t03");
    EXPECT_EQ(page.CategoryBox(0)->text(), "Acid Jazz");
    EXPECT_TRUE(page.CategoryBox(0)->isChecked()) << "the tick moves with the category";
    EXPECT_FALSE(page.CategoryBox(1)->isChecked());
    // The focus follows the renamed category to its new box, like the tick.
    EXPECT_TRUE(page.CategoryBox(0)->hasFocus());

    // The caption editor closed without a text: nothing changes.
    typed_caption_.clear();
    // Cleared so that a call of the rename callback would show by filling it again.
    renamed_lines_.clear();
    QTest::mousePress(page.CategoryBox(2), Qt::RightButton);
    EXPECT_TRUE(renamed_lines_.isEmpty());
    EXPECT_EQ(page.CategoryBox(2)->text(), "Rock");
}

}  // namespace
