/*
 * Drives a CDDB client through whole lookups against a scripted local server, and checks what it
 * sends, what it reports and what it keeps. A lookup goes from greeting to hello, query, read and
 * quit, and each test changes the reply at one of these points: refused, malformed, overlong,
 * silent or cut off. CddbRun joins server, disc reader and client and records the client's
 * signals, so a test scripts the replies first, then starts the lookup and waits for its result.
 * Time-outs are triggered by hand, so no test has to sit through one.
 */
#include "cdcopy/cddb/TMMCDDB.h"
#include "CddbScriptedServer.h"

#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The states of a complete lookup in the order they are reported. The list is compared whole, so a
// state that is skipped or repeated fails the test.
const QStringList kAllStates{"Finding Host...", "Logging in...", "Querying database...", "Retrieving data...",
                             "Disconnecting..."};
const QString kLost = QStringLiteral("Connection to the server lost");
const QString kNoGreeting = QStringLiteral("Timeout: the server took the connection but sent no greeting");

// One client against one scripted server, with what the client reported.
struct CddbRun {
    CddbScriptedServer server;
    // The client keeps a pointer to this reader. Members are destroyed in reverse order, so the
    // reader, declared first, outlives the client.
    FixedCddbDiscReader reader;
    TMMCDDB client;
    QStringList states;
    QStringList errors;
    // Empty until the lookup has finished. A plain string would not do, because some lookups
    // finish with an empty text.
    std::optional<QString> result;
    // Counts the finish signals, so that a lookup reporting its end twice is noticed. Start() does
    // not reset it.
    int finished = 0;

    CddbRun() {
        client.SetServer(QStringLiteral("127.0.0.1"));
        client.SetPort(server.Port());
        // No host name is set: the greeting takes "example.org" from the part after the at sign.
        client.SetEmail(QStringLiteral("user@example.org"));
        client.SetAppName(QStringLiteral("Velorand"));
        client.SetRevision(QStringLiteral("3.24"));
        client.SetCDReader(&reader);
        QObject::connect(&client, &TMMCDDB::State, &client, [this](const QString& text) { states << text; });
        QObject::connect(&client, &TMMCDDB::Error, &client, [this](const QString& text) { errors << text; });
        QObject::connect(&client, &TMMCDDB::Finished, &client, [this](const QString& text) {
            result = text;
            ++finished;
        });
    }

    bool Start() {
        // The record is cleared before the client starts, since a signal sent during the call
        // would otherwise be wiped out. Errors and states thus belong to the latest lookup alone.
        result.reset();
        states.clear();
        errors.clear();
        return client.QueryAndClose();
    }
    bool WaitFinished() {
        // Returns at once if the result came during the start, and gives false after five seconds
        // without one.
        return QTest::qWaitFor([this] { return result.has_value(); }, 5000);
    }
    // A lookup that was refused at the start is not waited for.
    bool Run() { return Start() && WaitFinished(); }
    // Until the server has the command number n (1-based) and the client awaits its reply.
    bool WaitForCommand(int n) {
        // Both conditions are needed: the count tells that the command has arrived, and Waiting()
        // that the client is ready to be timed out or aborted.
        return QTest::qWaitFor([&] { return server.Received().size() >= n && client.Waiting(); }, 5000);
    }
};

// Names category, disc ID and a short title. The entry's own title is longer, which lets tests
// tell which of the two was used.
QByteArray ExactMatch() {
    return "200 rock 1402e803 The Band / Live\r\n";
}

TEST(CddbClientTest, AnExactMatchIsReadOnOneConnection) {
    CddbRun run;
    run.server.Answer("cddb query", {{ExactMatch()}});
    // The entry in pieces cut inside a line, inside a CR LF and before the full stop line.
    const QByteArray entry = CddbTestEntry();
    // Finds a line end past byte 100 and steps onto its LF, so that the cut falls between CR and
    // LF.
    const qsizetype crlf = entry.indexOf("\r\n", 100) + 1;
    // The four pieces have 7, crlf - 7, size - 3 - crlf and 3 bytes, which add up to the whole
    // entry. The last is the full stop line that ends it. The client must join the pieces before
    // it looks for lines.
    run.server.Answer("cddb read", {{entry.left(7), entry.mid(7, crlf - 7), entry.mid(crlf, entry.size() - 3 - crlf),
                                     entry.right(3)}});
    ASSERT_TRUE(run.Run());

    EXPECT_EQ(run.errors, QStringList());
    EXPECT_EQ(run.states, kAllStates);
    // The disc ID follows from the table: the starts are seconds 2, 240 and 480, whose digits add
    // up to 2 + 6 + 12 = 20 (hex 14), the length of 744 seconds is hex 2E8, and there are 3
    // tracks. The read command repeats the ID in lower case, as the server's reply spelled it.
    EXPECT_EQ(run.server.Received(), QStringList({"cddb hello user@example.org example.org Velorand 3.24",
                                                  "cddb query 1402E803 3 150 18000 36000 744",
                                                  "cddb read rock 1402e803", "quit"}));
    EXPECT_EQ(run.server.Connections(), 1);
    EXPECT_EQ(run.client.HostName(), "example.org");
    EXPECT_EQ(run.client.DiscId, "1402E803");
    EXPECT_EQ(run.client.TrackCount, 3);
    EXPECT_EQ(run.client.DiscCategory, "rock");
    EXPECT_EQ(run.client.DiscArtist, "The Band");
    // The colon and the question mark of "Live: At Home?" have become spaces. The result text
    // checked below still has them.
    EXPECT_EQ(run.client.DiscAlbum, "Live  At Home ");
    EXPECT_EQ(run.client.EntryRevision, 7);
    // The client leaves the outer spaces of a title in place.
    EXPECT_EQ(run.client.TrackTitles, QStringList({"Opening", "A Rather Long Title", " AC DC  Cover "}));
    EXPECT_TRUE(run.result->startsWith("The Band / Live: At Home?\r\n3\r\nOpening"));
    EXPECT_FALSE(run.client.Busy());
    EXPECT_EQ(run.finished, 1);
}

// Each case ends the lookup at the query or at the read. Some codes are reported in the client's
// own words, such as "202 No exact match", while others pass on the server's line, such as "500
// Command syntax error". An empty match list gives a result but no error.
TEST(CddbClientTest, EveryOtherReplyEndsTheLookupAndIsReported) {
    // Both limits share one message. The replies that trigger it have 5000 bytes in a line and no
    // line end, so the client must give up on the length alone instead of waiting for the rest.
    const QString overlong =
        QStringLiteral("The server's reply has a line longer than 4096 bytes or is longer than 1048576 bytes");
    const struct {
        const char* name;
        QByteArray query_reply;
        QByteArray read_reply;
        QStringList errors;
        QString result;
    } cases[] = {
        {"no match", "202 No match for disc ID 1402e803.\r\n", {}, {"202 No exact match"}, "202 No exact match"},
        {"corrupt", "403 Database entry is corrupt.\r\n", {}, {"403 Database entry Is corrupt"},
         "403 Database entry Is corrupt"},
        {"no handshake", "409 No handshake.\r\n", {}, {"409 No handshake"}, "409 No handshake"},
        {"an empty match list", "211 Found inexact matches\r\n.\r\n", {}, {}, "202 No exact match"},
        {"an unknown code", "500 Command syntax error\r\n", {}, {"500 Command syntax error"},
         "500 Command syntax error"},
        {"an exact match naming no disc", "200\r\n", {}, {"200"}, "200"},
        {"an overlong query reply", QByteArray(5000, 'x'), {}, {overlong}, ""},
        {"a query reply of no protocol, shown escaped", "\x7f\x01garbage\xff\r\n", {},
         {"Reply of the server not understood: \\x7f\\x01garbage\\xff"},
         "Reply of the server not understood: \\x7f\\x01garbage\\xff"},
        {"an entry without titles", ExactMatch(), "210 rock 1402e803 entry follows\r\n%%%\x02\r\n.\r\n",
         {"Disc entry of the server not understood: it holds no titles"},
         "Disc entry of the server not understood: it holds no titles"},
        {"an entry reply of no protocol", ExactMatch(), "<html>\r\n", {"Reply of the server not understood: <html>"},
         "Reply of the server not understood: <html>"},
        {"entry not found", ExactMatch(), "401 rock 1402e803 No such CD entry in database.\r\n",
         {"401 rock 1402e803 No such CD entry in database."}, "401 rock 1402e803 No such CD entry in database."},
        {"corrupt entry", ExactMatch(), "403 Database entry is corrupt.\r\n", {"403 Database entry Is corrupt"},
         "403 Database entry Is corrupt"},
        {"an entry with an overlong line", ExactMatch(), "210 rock 1402e803\r\nDTITLE=" + QByteArray(5000, 'y'),
         {overlong}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CddbRun run;
        run.server.Answer("cddb query", {{c.query_reply}});
        // Without a read reply the case is meant to end at the query.
        if (!c.read_reply.isEmpty())
            run.server.Answer("cddb read", {{c.read_reply}});
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(*run.result, c.result);
        // A failed lookup must leave no titles behind that could be taken for the disc's.
        EXPECT_TRUE(run.client.TrackTitles.isEmpty());
    }
}

// The greeting is judged before anything is sent. A line that is no CDDB greeting is quoted after
// a prefix, with unprintable bytes escaped and long text cut to 60 characters, while a refusal by
// a CDDB server is reported as it came.
TEST(CddbClientTest, AGreetingThatLetsNoClientInEndsTheLookupBeforeTheHello) {
    const QString not_cddb = QStringLiteral("Not a CDDB server, its greeting: ");
    const struct {
        const char* name;
        QByteArray greeting;
        QString error;
    } cases[] = {
        {"garbage bytes, shown escaped", "\x01\xff\xfeHELLO\r\n", not_cddb + "\\x01\\xff\\xfeHELLO"},
        {"another protocol", "HTTP/1.1 400 Bad Request\r\n", not_cddb + "HTTP/1.1 400 Bad Request"},
        {"a code no CDDB server greets with", "500 Internal error\r\n", not_cddb + "500 Internal error"},
        {"a long line, cut short", QByteArray(300, 'A') + "\r\n", not_cddb + QString(60, 'A') + "..."},
        {"a CDDB server that turns us away", "433 No connections allowed: too many users\r\n",
         "433 No connections allowed: too many users"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CddbRun run;
        run.server.Greeting({{c.greeting}});
        // The query has a good answer ready, so a client that went past the bad greeting would
        // find a match and fail the checks.
        run.server.Answer("cddb query", {{ExactMatch()}});
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.errors, QStringList{c.error});
        EXPECT_EQ(*run.result, c.error);
        EXPECT_EQ(run.server.Received(), QStringList()) << "no hello, no query";
        EXPECT_TRUE(run.client.TrackTitles.isEmpty());
    }
}

// An owner is asked only if it has connected to SelectMatch and the first match is not wanted. The
// client then holds the connection until ChooseMatch is called with an index from 0, or with -1
// for none.
TEST(CddbClientTest, SeveralMatchesAreChosenAmong) {
    const struct {
        const char* name;
        bool use_first;
        bool handler;
        int choice;
        const char* read;  // the read command sent, empty for none
    } cases[] = {
        {"the owner picks the second", false, true, 1, "cddb read misc 1402e804"},
        {"no handler takes the first", false, false, 0, "cddb read rock 1402e803"},
        {"first match wanted", true, true, 2, "cddb read rock 1402e803"},
        {"the owner picks none", false, true, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CddbRun run;
        run.server.Answer("cddb query", {{CddbThreeMatches()}});
        // The same entry is sent whichever match is read, so the command received shows the
        // choice, not the titles.
        run.server.Answer("cddb read", {{CddbTestEntry("misc", "1402e804")}});
        run.client.SetUseFirstMatch(c.use_first);
        CddbMatches offered;
        if (c.handler)
            QObject::connect(&run.client, &TMMCDDB::SelectMatch, &run.client,
                             [&](const CddbMatches& matches) { offered = matches; });
        ASSERT_TRUE(run.Start());
        // In the "first match wanted" case a handler is connected but must not hold up the lookup,
        // and its choice of 2 is never passed on.
        if (c.handler && !c.use_first) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return run.client.ChoosingMatch(); }, 5000));
            // The size is asserted first because the next lines index into the list.
            ASSERT_EQ(offered.size(), 3);
            EXPECT_EQ(offered[1].artist, "The Band");
            EXPECT_EQ(offered[1].album, "Live Again");
            run.client.ChooseMatch(c.choice);
        }
        ASSERT_TRUE(run.WaitFinished());
        EXPECT_EQ(run.errors, QStringList());
        EXPECT_EQ(run.server.Received().last(), "quit");
        // An empty command string marks the case where nothing is chosen.
        if (*c.read) {
            EXPECT_TRUE(run.server.Received().contains(QString::fromLatin1(c.read)));
            EXPECT_EQ(run.client.TrackTitles.size(), 3);
            EXPECT_TRUE(run.client.Matches.isEmpty());
        } else {
            // Hello, query and quit: the connection is still ended properly, without a read in
            // between.
            EXPECT_EQ(run.server.Received().size(), 3);
            EXPECT_EQ(*run.result, "");
        }
    }
}

// The reply that never comes: which command goes unanswered, and what the time-out gives.
struct Stall {
    const char* name;
    QByteArray silent;  // the command without an answer; empty: the greeting
    int commands;       // what the server has received by then
    QStringList errors;
    // Only the beginning of the result is compared, so the long text of a read entry need not be
    // repeated. An empty start accepts any result.
    QString result_start;
};

// The order follows the lookup, and the abort test uses the first four by index, so a new stall
// has to keep the two lists in step. The command count includes the unanswered one: silence at the
// read means hello, query and read, so 3. At quit the entry is already read, so the time-out is no
// error.
const Stall kStalls[] = {
    {"greeting", {}, 0, {kNoGreeting}, ""},
    {"hello", "cddb hello", 1, {"431 Handshake not successful, closing connection"},
     "431 Handshake not successful, closing connection"},
    {"query", "cddb query", 2, {"Timeout"}, ""},
    {"read", "cddb read", 3, {"Timeout"}, "600 Timeout"},
    {"quit", "quit", 4, {}, "The Band / Live: At Home?"},
};

// The good answers are scripted first, so that the silence set afterwards takes the place of the
// one for the same command.
void SetUpStall(CddbRun& run, const Stall& stall) {
    run.server.Answer("cddb query", {{ExactMatch()}});
    run.server.Answer("cddb read", {{CddbTestEntry()}});
    if (stall.silent.isEmpty())
        run.server.Greeting({});
    else
        run.server.Silent(stall.silent);
}

bool WaitForStall(CddbRun& run, const Stall& stall) {
    // Before the greeting the client has sent nothing, so there is no command to count and the
    // connection itself is waited for.
    if (stall.silent.isEmpty())
        return QTest::qWaitFor([&] { return run.server.Connections() == 1 && run.client.Waiting(); }, 5000);
    return run.WaitForCommand(stall.commands);
}

TEST(CddbClientTest, AServerThatNeverAnswersTimesOut) {
    for (const Stall& stall : kStalls) {
        SCOPED_TRACE(stall.name);
        CddbRun run;
        SetUpStall(run, stall);
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(WaitForStall(run, stall));
        // The wait for a reply runs on the time-out set for the client.
        EXPECT_EQ(run.client.ReplyTimerInterval(), run.client.ConnectTimeOut());
        EXPECT_FALSE(run.result.has_value());
        // Called in place of the timer, once the client is known to be waiting.
        run.client.ReplyTimeOut();
        ASSERT_TRUE(run.WaitFinished());
        EXPECT_EQ(run.errors, stall.errors);
        EXPECT_EQ(run.result->left(stall.result_start.size()), stall.result_start);
        // After a time-out nothing more is sent, not even a quit: a stall at the query leaves the
        // count at 2.
        EXPECT_EQ(run.server.Received().size(), stall.commands);
        EXPECT_FALSE(run.client.Waiting());
    }
}

TEST(CddbClientTest, AbortEndsTheWaitAndTheNextLookupStartsAfresh) {
    // One result for each of the first four stalls, in their order: greeting, hello, query, read.
    // The texts for hello and read differ. An abort is the user's own wish, so it is never
    // reported as an error.
    const QString aborted[] = {"", "700 User Abort", "", "700 Abort"};
    for (int i = 0; i < 4; ++i) {
        const Stall& stall = kStalls[i];
        SCOPED_TRACE(stall.name);
        CddbRun run;
        SetUpStall(run, stall);
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(WaitForStall(run, stall));
        // Setting the flag ends the wait by itself, with no time-out needed.
        run.client.SetAborted(true);
        ASSERT_TRUE(run.WaitFinished());
        EXPECT_EQ(run.errors, QStringList());
        EXPECT_EQ(*run.result, aborted[i]);
        EXPECT_TRUE(run.client.TrackTitles.isEmpty());

        // Everything answered now: the next lookup greets anew and reads the disc.
        run.server.Greeting({{"201 ready\r\n"}});
        // Replaces the silence scripted for the stalled command; the same client and server are
        // used again.
        run.server.Answer("cddb hello", {{"200 Hello\r\n"}});
        run.server.Answer("cddb query", {{ExactMatch()}});
        run.server.Answer("cddb read", {{CddbTestEntry()}});
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.errors, QStringList());
        EXPECT_EQ(run.client.TrackTitles.size(), 3);
        // The new lookup has cleared the flag; otherwise one abort would stop the lookups after it
        // too.
        EXPECT_FALSE(run.client.Aborted());
        // One connection was aborted and one is new: the old one is not used again.
        EXPECT_EQ(run.server.Connections(), 2);
    }
}

// The error depends on how far the lookup got: no connection, no reply to the hello, or a
// connection lost anywhere else. Half a reply counts as none, so "200 rock" without its line end
// is not taken for a match.
TEST(CddbClientTest, AServerThatClosesEarlyIsReportedAtOnce) {
    const quint16 closed_port = ClosedLocalPort();
    const struct {
        const char* name;
        QByteArray closing;  // the command answered by closing; empty: the greeting
        // The second value of a reply tells the server to close after sending the pieces, of which
        // there may be none.
        CddbScriptedReply reply;
        bool no_listener;
        QStringList errors;
    } cases[] = {
        {"nobody listens", {}, {}, true, {"000 Failure to Connect"}},
        {"closed in place of the greeting", {}, {{}, true}, false, {kLost}},
        {"closed at the greeting", "cddb hello", {{}, true}, false,
         {"431 Handshake not successful, closing connection"}},
        {"closed at the query", "cddb query", {{"200 rock"}, true}, false, {kLost}},
        {"closed inside the entry", "cddb read", {{"210 rock 1402e803 x\r\nDTITLE=A / B\r\n"}, true}, false, {kLost}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CddbRun run;
        run.server.Answer("cddb query", {{ExactMatch()}});
        // The scripted server keeps running, but the client is sent to a port where nobody
        // listens.
        if (c.no_listener)
            run.client.SetPort(closed_port);
        else if (c.closing.isEmpty())
            run.server.Greeting(c.reply);
        else
            run.server.Answer(c.closing, c.reply);
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.errors, c.errors);
        // In the last case a title line has already arrived when the connection closes, and still
        // no titles may be kept.
        EXPECT_TRUE(run.client.TrackTitles.isEmpty());
        EXPECT_FALSE(run.client.Waiting());
    }
}

// Time-outs out of range are moved to the nearest limit, while texts that are refused raise an
// error and leave the old value in place.
TEST(CddbClientTest, SettingsAreCheckedAsTheyAreSet) {
    TMMCDDB client;
    QStringList errors;
    QObject::connect(&client, &TMMCDDB::Error, &client, [&](const QString& text) { errors << text; });
    const struct {
        int set;
        int stored;
    } time_outs[] = {{240000, 65535}, {1000, 5000}, {20000, 20000}};
    for (const auto& t : time_outs) {
        SCOPED_TRACE(t.set);
        client.SetConnectTimeOut(t.set);
        EXPECT_EQ(client.ConnectTimeOut(), t.stored);
        EXPECT_EQ(client.ReplyTimerInterval(), t.stored);
    }

    // Two good values come first, so that the checks below can show they survive the bad ones.
    client.SetEmail(QStringLiteral("a@b"));
    client.SetHostName(QStringLiteral("host"));
    client.SetEmail(QStringLiteral("a b@c"));
    client.SetEmail(QStringLiteral("nobody"));
    client.SetHostName(QStringLiteral("my host"));
    client.SetAppName(QStringLiteral("Velo rand"));
    client.SetRevision(QStringLiteral("3 24"));
    EXPECT_EQ(errors, QStringList({"No spaces allowed in Email", "Invalid Email address", "No spaces allowed in HostName",
                                   "No spaces allowed in AppName", "No spaces allowed in Revision"}));
    EXPECT_EQ(client.Email(), "a@b");
    EXPECT_EQ(client.HostName(), "host");
    // The app name, the revision and the port have had no valid value set, so these are the
    // client's defaults.
    EXPECT_EQ(client.AppName(), "");
    EXPECT_EQ(client.Revision(), "1.0");
    EXPECT_EQ(client.Port(), 8880);
}

TEST(CddbClientTest, AGreetingNeedsAnAddressAndALookupNeedsAReader) {
    CddbRun run;
    run.client.SetEmail(QString());
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.errors, QStringList({"Need an email address"}));
    // The missing address is found before the hello, so nothing is sent.
    EXPECT_EQ(run.server.Received(), QStringList());

    // A given host name is kept in the greeting.
    run.client.SetEmail(QStringLiteral("me@example.org"));
    // Replaces the name taken from the address: the greeting says "box" instead of "example.org".
    run.client.SetHostName(QStringLiteral("box"));
    run.server.Answer("cddb query", {{"202 none\r\n"}});
    ASSERT_TRUE(run.Run());
    // The lookup before sent no command, so the first one on record belongs to this lookup.
    EXPECT_EQ(run.server.Received().value(0), "cddb hello me@example.org box Velorand 3.24");

    run.client.SetCDReader(nullptr);
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.errors, QStringList({"Not connected to CDReader"}));
    // Three lookups have run by now but only two connections were made, so one of them ended
    // without connecting.
    EXPECT_EQ(run.server.Connections(), 2);

    // A drive that is not ready is reported, and the table as last read still looked up.
    run.client.SetCDReader(&run.reader);
    // The reader still gives its table, so the query is the same as with a ready drive. The second
    // error is the server's "202" reply scripted above, which still stands.
    run.reader.ready = false;
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.errors, QStringList({"Device is not ready", "202 No exact match"}));
    EXPECT_EQ(run.server.Received().last(), "cddb query 1402E803 3 150 18000 36000 744");
}

} // namespace
