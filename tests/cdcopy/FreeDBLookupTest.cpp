/*
 * Runs a CDDB title lookup from the button click to the titles it sets, against a scripted server
 * at 127.0.0.1. GetCDDBBtnClick returns while the exchange is still going on, so the tests run the
 * event loop until Running() turns false and then read the outcome from the recording target and
 * from the lines the server received. Server replies have to be in place before the click. The
 * window's progress form exists while a lookup runs, so its pointer is fetched after the click and
 * dropped at the end. The last two tests need no exchange: they check the gauge and the settings.
 */
#include "cdcopy/cddb/CddbSettings.h"
#include "cdcopy/cddb/FreeDBTitleTarget.h"
#include "cdcopy/cddb/ui/FreeDBProgressWindow.h"
#include "cdcopy/cddb/ui/TFreeDBProgress.h"
#include "platform/IniFile.h"
#include "support/ScratchDir.h"
#include "CddbScriptedServer.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The CD copy window's side, recorded: two track rows and a small genre list.
class RecordingTitleTarget : public FreeDBTitleTarget {
public:
    // The starting values differ from what the scripted entry brings, so a lookup that wrote
    // something can be told from one that did not: genre 0 is Blues, while the scripted "rock"
    // selects 2.
    QString artist = QStringLiteral("Old Artist");
    QString album = QStringLiteral("Old Album");
    QStringList genres{"Blues", "Other", "Rock"};
    int genre = 0;
    QStringList titles{"Track 01", "Track 02"};
    QStringList track_artists{"Someone", "Someone"};
    bool edited = false;
    QStringList messages;

    int TrackRowCount() const override { return int(titles.size()); }
    void SetAlbumArtist(const QString& text) override { artist = text; }
    void SetAlbumTitle(const QString& text) override { album = text; }
    QStringList GenreNames() const override { return genres; }
    int SelectedGenre() const override { return genre; }
    void SelectGenre(int index) override { genre = index; }
    // Indexes the list directly, so the caller has to stay below TrackRowCount(): with two rows,
    // an entry of three titles must stop at row 1.
    void SetTrackTitle(int row, const QString& title) override { titles[row] = title; }
    void SetTrackArtist(int row, const QString& text) override { track_artists[row] = text; }
    void SetTitlesEdited() override { edited = true; }
    // Appends instead of replacing, so a missing, doubled or misplaced message shows in the
    // comparison.
    void DisplayDAEMessage(const QString& text) override { messages << text; }
};

// One lookup with everything it talks to. The window is declared last because members are built in
// declaration order and it takes the server's port, the reader and the target; it is also
// destroyed first, while those still exist.
struct FreeDBRun {
    CddbScriptedServer server;
    FixedCddbDiscReader reader;
    RecordingTitleTarget target;
    FreeDBProgressWindow window;

    FreeDBRun() : window(nullptr, CddbSettings{QStringLiteral("127.0.0.1"), server.Port(), "user@example.org"}, reader,
                         target) {
        // These defaults lead to one exact match and a full entry. A test that calls Answer again
        // for the same command before the click gets its own reply instead.
        server.Answer("cddb query", {{"200 rock 1402e803 The Band / Live\r\n"}});
        server.Answer("cddb read", {{CddbTestEntry()}});
    }
    FreeDBLookup& lookup() { return window.Lookup(); }
    // qWaitFor handles events while it waits, which the exchange needs to move on. After five
    // seconds it gives up and returns false, so callers assert the result.
    bool WaitFinished() {
        return QTest::qWaitFor([this] { return !lookup().Running(); }, 5000);
    }
    // Progress() is null when no lookup runs, so it is tested before the label is read.
    bool WaitForState(const char* text) {
        return QTest::qWaitFor(
            [&] { return window.Progress() && window.Progress()->Label1->text() == QLatin1String(text); }, 5000);
    }
    // Compares with the starting values of RecordingTitleTarget, so the two have to change
    // together. Messages are left out, since a failure adds one; the tests check those apart.
    bool Unchanged() const {
        return target.artist == "Old Artist" && target.album == "Old Album" && target.genre == 0
               && target.titles == QStringList({"Track 01", "Track 02"}) && !target.edited;
    }
};

TEST(FreeDBLookupTest, TheTitlesFoundFillTheDisc) {
    FreeDBRun run;
    run.lookup().GetCDDBBtnClick();
    // The form is already there when the click returns, before any event has been handled, so its
    // opening state can be checked here.
    TFreeDBProgress* progress = run.window.Progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "Connecting to 127.0.0.1");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(progress->height(), kFreeDBProgressRowHeight);
    EXPECT_EQ(run.lookup().FreeDB().ConnectTimeOut(), 65535);
    ASSERT_TRUE(run.WaitFinished());

    EXPECT_EQ(run.window.Progress(), nullptr);
    EXPECT_EQ(run.target.messages, QStringList{"CD Info found on FreeDB database"});
    EXPECT_EQ(run.target.artist, "The Band");
    // The double space and the one at the end belong to the expected text: the album title is not
    // trimmed on its way to the target.
    EXPECT_EQ(run.target.album, "Live  At Home ");
    EXPECT_EQ(run.target.genre, 2);
    // Two rows: the third title has no row.
    EXPECT_EQ(run.target.titles, QStringList({"Opening", "A Rather Long Title"}));
    // Both rows began as "Someone", so the empty texts show that track artists are overwritten
    // even when the entry names none.
    EXPECT_EQ(run.target.track_artists, QStringList({"", ""}));
    EXPECT_TRUE(run.target.edited);
    // The hello line carries the whole address first and then the part after "@" as the host.
    // value(0) gives an empty text if nothing was received, so the check fails instead of reading
    // past the end.
    EXPECT_EQ(run.server.Received().value(0), "cddb hello user@example.org example.org Velorand 3.24");
}

// A category is looked up in the genre list without regard to case; one that is not listed falls
// back to "Other" (index 1 here), and without an "Other" nothing is selected, which is -1.
TEST(FreeDBLookupTest, TheCategoryChoosesTheGenre) {
    const struct {
        const char* name;
        QStringList genres;
        QByteArray category;
        int genre;
    } cases[] = {
        {"listed, another case", {"Blues", "Other", "Rock"}, "rock", 2},
        {"not listed", {"Blues", "Other", "Rock"}, "newage", 1},
        {"neither listed", {"Blues", "Rock"}, "newage", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreeDBRun run;
        run.target.genres = c.genres;
        run.target.titles << "Track 03" << "Track 04";
        // The artist list grows with the titles, or SetTrackArtist for row 2 would index past its
        // end.
        run.target.track_artists << "" << "";
        // The query reply still says "rock" in each case, so the 1 and -1 expected for "newage"
        // can come only from the entry read.
        run.server.Answer("cddb read", {{CddbTestEntry(c.category)}});
        run.lookup().GetCDDBBtnClick();
        ASSERT_TRUE(run.WaitFinished());
        EXPECT_EQ(run.target.genre, c.genre);
        // A row beyond the last title keeps its title.
        EXPECT_EQ(run.target.titles, QStringList({"Opening", "A Rather Long Title", "AC DC  Cover", "Track 04"}));
    }
}

TEST(FreeDBLookupTest, SeveralDiscsAreOfferedInTheList) {
    const struct {
        const char* name;
        int row;  // the row clicked, -1: "Abort" without a choice
        const char* read;
    } cases[] = {
        {"the second row is clicked", 1, "cddb read misc 1402e804"},
        {"Abort over the list reads the first", -1, "cddb read rock 1402e803"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreeDBRun run;
        run.server.Answer("cddb query", {{CddbThreeMatches()}});
        run.lookup().GetCDDBBtnClick();
        // SelectionDone() turns false once the matches are in the list and the lookup waits for a
        // choice; until then the list is not ready to be checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !run.lookup().SelectionDone(); }, 5000));
        TFreeDBProgress* progress = run.window.Progress();
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->height(), kFreeDBProgressListHeight);
        ASSERT_EQ(progress->lvFreeDBAlbums->topLevelItemCount(), 3);
        EXPECT_EQ(progress->lvFreeDBAlbums->topLevelItem(2)->text(0), "Someone");
        EXPECT_EQ(progress->lvFreeDBAlbums->topLevelItem(2)->text(1), "Else");
        // With nothing preselected, choosing any row, the first included, is a change of selection
        // that the form can react to.
        EXPECT_TRUE(progress->lvFreeDBAlbums->selectedItems().isEmpty());
        if (c.row >= 0) {
            progress->lvFreeDBAlbums->topLevelItem(c.row)->setSelected(true);
            EXPECT_EQ(progress->height(), kFreeDBProgressRowHeight);
        } else {
            // Over the list this button does not end the lookup: it goes on with the first match,
            // and the titles still arrive.
            progress->btnCancel->click();
        }
        // Checked before events are handled again: the choice is taken at once, within the click
        // or the selection.
        EXPECT_TRUE(run.lookup().SelectionDone());
        ASSERT_TRUE(run.WaitFinished());
        EXPECT_TRUE(run.server.Received().contains(QString::fromLatin1(c.read)));
        EXPECT_EQ(run.target.messages, QStringList{"CD Info found on FreeDB database"});
        EXPECT_EQ(run.target.titles[0], "Opening");
    }

    // One disc in the list: read without asking.
    FreeDBRun run;
    // A 211 reply is a list closed by a line with a single dot, so one match arrives in the same
    // form as several. The line splits into category "jazz", disc id "1402e805" and the names.
    run.server.Answer("cddb query", {{"211 Found inexact matches\r\njazz 1402e805 Someone - Else\r\n.\r\n"}});
    run.lookup().GetCDDBBtnClick();
    ASSERT_TRUE(run.WaitFinished());
    EXPECT_TRUE(run.server.Received().contains("cddb read jazz 1402e805"));
    EXPECT_TRUE(run.target.edited);
}

// The three ways to close the form have to act alike: the lookup ends, the target keeps its titles
// and no message is shown, because the user asked for the end.
TEST(FreeDBLookupTest, AbortWhileConnectingEndsWithoutAMessage) {
    const struct {
        const char* name;
        void (*close)(TFreeDBProgress&);
    } cases[] = {
        {"Abort", [](TFreeDBProgress& form) { form.btnCancel->click(); }},
        {"Escape", [](TFreeDBProgress& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        {"close box", [](TFreeDBProgress& form) { form.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreeDBRun run;
        // An empty greeting keeps the server silent after the connection, so the lookup stays in
        // its first state long enough to be closed.
        run.server.Greeting({});
        run.lookup().GetCDDBBtnClick();
        ASSERT_TRUE(run.WaitForState("Finding Host..."));
        c.close(*run.window.Progress());
        ASSERT_TRUE(run.WaitFinished());
        EXPECT_EQ(run.target.messages, QStringList());
        EXPECT_TRUE(run.Unchanged());
        EXPECT_EQ(run.window.Progress(), nullptr);
    }
}

TEST(FreeDBLookupTest, FailuresAreShownAndChangeNothing) {
    const quint16 closed_port = ClosedLocalPort();
    const struct {
        const char* name;
        QByteArray query_reply;  // empty: the read goes unanswered until the time-out
        bool no_listener;
        QString message;
    } cases[] = {
        {"no match", "202 No match for disc ID 1402e803.\r\n", false, "CD Info not found on FreeDB database"},
        {"nobody listens", "202 x\r\n", true, "000 Failure to Connect"},
        {"read times out", {}, false, "Timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreeDBRun run;
        if (c.no_listener) {
            // A second window aimed at the closed port shares the run's reader and target, so the
            // checks after the branch hold for it too. The run's own lookup is not started here.
            FreeDBProgressWindow elsewhere(nullptr, CddbSettings{QStringLiteral("127.0.0.1"), closed_port, "a@b"},
                                           run.reader, run.target);
            elsewhere.Lookup().GetCDDBBtnClick();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !elsewhere.Lookup().Running(); }, 5000));
        } else {
            // Only the read is silenced. The query keeps its default match, so the lookup gets as
            // far as waiting for the entry.
            if (c.query_reply.isEmpty())
                run.server.Silent("cddb read");
            else
                run.server.Answer("cddb query", {{c.query_reply}});
            run.lookup().GetCDDBBtnClick();
            if (c.query_reply.isEmpty()) {
                ASSERT_TRUE(run.WaitForState("Retrieving data..."));
                // The time-out handler is called by hand to spare the test the real wait. It must
                // come after "Retrieving data...", or it would hit an earlier step.
                run.lookup().FreeDB().ReplyTimeOut();
            }
            ASSERT_TRUE(run.WaitFinished());
        }
        EXPECT_EQ(run.target.messages, QStringList({c.message}));
        EXPECT_TRUE(run.Unchanged());
    }
}

TEST(FreeDBLookupTest, ASilentServerTimesOutOnItsOwnAndALaterSuccessReplacesTheStatus) {
    FreeDBRun run;
    run.server.Greeting({});
    run.lookup().GetCDDBBtnClick();
    // Both sides are awaited: the server has counted the connection and the client is waiting for
    // a reply. The time-out then falls on a missing greeting and not on an unfinished connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.server.Connections() == 1 && run.lookup().FreeDB().Waiting(); }, 5000));
    run.lookup().FreeDB().ReplyTimeOut();
    ASSERT_TRUE(run.WaitFinished());
    EXPECT_EQ(run.target.messages, QStringList{"Timeout: the server took the connection but sent no greeting"})
        << "connected, so no failure to connect";

    // The same window is used again, which shows that a time-out leaves nothing behind that blocks
    // the next lookup.
    run.server.Greeting({{"201 ready\r\n"}});
    run.lookup().GetCDDBBtnClick();
    ASSERT_TRUE(run.WaitFinished());
    EXPECT_EQ(run.target.messages.size(), 2);
    EXPECT_EQ(run.target.messages.value(1), "CD Info found on FreeDB database");
    EXPECT_EQ(run.target.artist, "The Band");
}

TEST(FreeDBLookupTest, TheButtonNeedsTracksAndADisc) {
    // Each pass takes away one condition: true has a disc but no track rows, false has rows but no
    // disc.
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready);
        FreeDBRun run;
        run.reader.ready = ready;
        if (ready) {
            run.target.titles.clear();
            run.target.track_artists.clear();
        }
        run.lookup().GetCDDBBtnClick();
        EXPECT_FALSE(run.lookup().Running());
        EXPECT_EQ(run.window.Progress(), nullptr);
        // A connection begun by mistake would be counted only once events are handled, so they get
        // a chance before the zero is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(run.server.Connections(), 0);
    }
}

TEST(FreeDBLookupTest, TheGaugeRunsRoundAsAnActivitySign) {
    FreeDBRun run;
    TFreeDBProgress form(nullptr, run.lookup());
    QList<int> values;
    // Each tick adds 5, so the 20th (index 19) reaches 100 and the 21st starts again at 5. The
    // handler is called directly, without the timer.
    for (int tick = 0; tick < 22; ++tick) {
        form.TimerTimer();
        values << form.Gauge->value();
    }
    EXPECT_EQ(values.first(), 5);
    EXPECT_EQ(values[19], 100);
    EXPECT_EQ(values[20], 5);
    EXPECT_EQ(values[21], 10);
    form.show();
    // The timer follows the form's visibility. At 50 ms a tick, the 20 ticks of one round take a
    // second.
    EXPECT_TRUE(form.Timer.isActive());
    EXPECT_EQ(form.Timer.interval(), 50);
    form.hide();
    EXPECT_FALSE(form.Timer.isActive());
}

TEST(FreeDBLookupTest, TheServerAndAddressAreSettings) {
    ScratchDir dir;
    IniFile ini(dir.file("Velorand.ini"));
    CddbSettings settings = ReadCddbSettings(ini);
    EXPECT_EQ(settings.server, "gnudb.gnudb.org");
    EXPECT_EQ(settings.port, 8880);
    EXPECT_EQ(settings.email, "velorand@localhost");

    ini.WriteString("DAE_CDReader", "FreeDBServer", "cddb.example.org");
    ini.WriteString("DAE_CDReader", "FreeDBEmail", "me@example.org");
    ini.WriteInteger("DAE_CDReader", "FreeDBPort", 8000);
    settings = ReadCddbSettings(ini);
    EXPECT_EQ(settings.server, "cddb.example.org");
    EXPECT_EQ(settings.port, 8000);
    EXPECT_EQ(settings.email, "me@example.org");
    // The nearest values outside the valid ports 1 to 65535. Either gives the default, not the
    // 8000 stored before.
    for (const int bad : {0, 65536}) {
        SCOPED_TRACE(bad);
        ini.WriteInteger("DAE_CDReader", "FreeDBPort", bad);
        EXPECT_EQ(ReadCddbSettings(ini).port, 8880);
    }

    // Texts without an "@", the empty one included, are replaced by the default address.
    for (const char* bad : {"no address", "nobody", ""}) {
        SCOPED_TRACE(bad);
        ini.WriteString("DAE_CDReader", "FreeDBEmail", bad);
        EXPECT_EQ(ReadCddbSettings(ini).email, "velorand@localhost");
    }
}

} // namespace
