/*
 * Drives the converter window through its real widgets and checks what it writes back into the
 * caller's settings. The settings object and the play list line count belong to the test and are
 * changed between clicks, so the tests see both directions: edits reach the settings, and later
 * changes to the count reach the form. Destinations are folders in a scratch directory, made or
 * left out as the case needs.
 */
#include "library/ModalAnswer.h"
#include "player/ui/TMp3ToWavForm.h"
#include "support/ScratchDir.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

TEST(Mp3ToWavFormTest, ShowsAndStoresTheDestinationAndPrefix) {
    ScratchDir scratch;
    QDir(scratch.path()).mkpath("Burn");
    MainSettings::MP3ToWaveKeys settings;
    settings.WavePath = scratch.path();
    settings.PrefixWave = false;
    int lines = 0;
    TMp3ToWavForm form(settings, [&] { return lines; });
    form.show();
    EXPECT_EQ(form.windowTitle(), "MP3 To WAV File Converter");
    EXPECT_FALSE(form.PrefixWavCB->isChecked());
    EXPECT_EQ(form.WavDest->text(), scratch.path());
    EXPECT_TRUE(form.FreeSpaceLbl->text().endsWith(" MBytes"));

    form.PrefixWavCB->click();
    EXPECT_TRUE(settings.PrefixWave);

    auto* model = static_cast<QFileSystemModel*>(form.WaveDirectory->model());
    form.WaveDirectory->setCurrentIndex(model->index(scratch.file("Burn")));
    EXPECT_EQ(settings.WavePath, scratch.file("Burn"));
    EXPECT_EQ(form.WavDest->text(), scratch.file("Burn"));

    form.MakeWavBtn->click();
    EXPECT_EQ(form.result(), QDialog::Rejected) << "an empty play list makes nothing";
    // The form was given a lambda that reads this variable by reference, so the new count reaches
    // the window already built.
    lines = 2;
    form.show();
    form.MakeWavBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(Mp3ToWavFormTest, AMissingDestinationIsRefusedWithAMessage) {
    ScratchDir scratch;
    MainSettings::MP3ToWaveKeys settings;
    // The folder is named but not made, so the first click is refused; making it below lets the
    // same form accept the second click.
    settings.WavePath = scratch.file("Desktop");
    TMp3ToWavForm form(settings, [] { return 2; });
    form.show();
    QString text;
    // Set up before the click that brings up the message box, so that the box is read and closed
    // from here.
    ModalAnswer answer([&](QWidget* window) {
        text = qobject_cast<QMessageBox*>(window)->text();
        window->close();
    });
    form.MakeWavBtn->click();
    EXPECT_TRUE(answer.Seen());
    EXPECT_TRUE(text.contains(scratch.file("Desktop"))) << text.toStdString();
    EXPECT_TRUE(form.isVisible()) << "the window stays open for another choice";

    QDir(scratch.path()).mkpath("Desktop");
    form.MakeWavBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(Mp3ToWavFormTest, FreeSpaceInMillionsOfBytes) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A million bytes make one MByte and the rest is cut off: 1234567890123 gives 1,234,567, and
    // 999999 gives 0 instead of rounding up to 1. The commas come from the default locale, which
    // is therefore fixed first and put back afterwards.
    EXPECT_EQ(TMp3ToWavForm::FreeSpaceText(1234567890123), "1,234,567 MBytes");
    EXPECT_EQ(TMp3ToWavForm::FreeSpaceText(999999), "0 MBytes");
    QLocale::setDefault(before);
}

} // namespace
