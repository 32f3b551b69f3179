/*
 * Runs the main window on a scratch folder, once with a small library and once with nothing in it.
 * Line builds one record and Library puts three of them under a header line; the first test writes
 * that file and copies the icons before it creates the form on the folder. LoadView then fills the
 * tree, the track list and the labels, which are compared with values worked out from the records.
 * The fixture points the global event log into the same folder, where the second test looks for
 * the icon message.
 */
#include "library/EventLog.h"
#include "library/LibraryViews.h"
#include "library/RecordFields.h"
#include "library/ui/AATreeView.h"
#include "library/ui/TrackList.h"
#include "mainwindow/TMainForm.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString Line(const QString& artist, const QString& album, const QString& no, const QString& title,
             const QString& key, int art_first, int art_last, int alb_first, int alb_last) {
    // The first and last numbers are zero-based record rows, both inclusive, for the artist's and
    // the album's run of records. The view flags are 32 characters with only the first one set.
    return RecordLine({{Field::AlbumArtist, artist},
                       {Field::Album, album},
                       {Field::TrackNo, no},
                       {Field::Track, title},
                       {Field::Exists, "1"},
                       {Field::ArtFi, QString::number(art_first)},
                       {Field::ArtLi, QString::number(art_last)},
                       {Field::AlbFi, QString::number(alb_first)},
                       {Field::AlbLi, QString::number(alb_last)},
                       {Field::DbKey, key},
                       {Field::LibraryViews, "1" + QString(31, '0')},
                       {Field::Categories, QString(32, '0')},
                       {Field::PlayTime, "60000"},
                       {Field::Online, "1"},
                       {Field::EndTime, "-1"},
                       {Field::DrvType, "3"}});
}

QByteArray Library() {
    // The row ranges must match the order here: Ana has rows 0 to 1 and Bram has row 2 alone. A
    // record put in between would shift the numbers after it.
    const QStringList lines = {
        "DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
        Line("Ana", "Morning", "01", "Dew", "k0", 0, 1, 0, 1),
        Line("Ana", "Morning", "02", "Sun", "k1", 0, 1, 0, 1),
        Line("Bram", "Roots", "01", "Bark", "k2", 2, 2, 2, 2),
    };
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

class TMainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLogPath = scratch.file("EventLog.txt");
    }
    // The path is global, so it is cleared before the scratch folder goes away and later tests do
    // not log into it.
    void TearDown() override { EventLogPath.clear(); }
    ScratchDir scratch;
};

TEST_F(TMainFormTest, LoadViewShowsTheLibraryPane) {
    scratch.write("User Files/Velorand.db", Library());
    for (const QString name : {"ListIcons1.bmp", "StateIcons1.bmp"})
        ASSERT_TRUE(QFile::copy(QString(VELORAND_DATA) + "/" + name, scratch.file(name)));
    TMainForm form(scratch.path());
    form.resize(800, 600);
    form.show();
    EXPECT_EQ(form.objectName(), "MainForm");
    EXPECT_EQ(form.windowTitle(), "Velorand");
    EXPECT_EQ(form.AATree()->IconSize(), 16);

    ASSERT_TRUE(form.LoadView());
    // Node 0 is Ana and node 1 her album, which is folded away, so the second visible row is node
    // 2.
    EXPECT_EQ(form.AATree()->NodeAtRow(1), 2);  // Bram after Ana's album node
    EXPECT_EQ(form.Pane().Tracks().Rows(), QList<int>({0, 1}));
    EXPECT_EQ(form.TrackListHeader()->text(), "Ana  ----  All Tracks");
    // Three tracks of 60000 milliseconds make 180 seconds, or 0:03:00.
    EXPECT_EQ(form.LibraryStatsLabel()->text(), "2 Artists  2 Albums  3 Tracks  Time = 0:03:00");
    EXPECT_EQ(form.CurrentViewBtn()->text(), "~ New ~");
    EXPECT_EQ(form.LibraryStatusLED(), ViewLoadedLed);

    // A click on Bram lists his track and writes the header.
    QTest::mouseClick(form.AATree()->viewport(), Qt::LeftButton, {},
                      form.AATree()->RowRect(1).center());
    // The list holds record rows, so Bram's only track is 2 and not 0.
    EXPECT_EQ(form.Pane().Tracks().Rows(), QList<int>({2}));
    EXPECT_EQ(form.TrackListHeader()->text(), "Bram  ----  All Tracks");
}

TEST_F(TMainFormTest, AnEmptyLibraryLoadsNothingAndMissingIconsAreLogged) {
    TMainForm form(scratch.path());
    // With no library file the load reports false and leaves the pane empty, yet the user folder
    // exists afterwards.
    EXPECT_FALSE(form.LoadView());
    EXPECT_EQ(form.Pane().Tree().Count(), 0);
    EXPECT_EQ(form.Pane().Tracks().Count(), 0);
    EXPECT_TRUE(QDir(scratch.file("User Files")).exists());
    QFile log(EventLogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Unable to load icons from file " +
                                       scratch.file("ListIcons1.bmp").toUtf8()));
}

}  // namespace
