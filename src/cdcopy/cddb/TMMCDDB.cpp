/*
 * Runs a CDDB lookup over a TCP socket as a chain of waits: greeting, hello, query, read and quit.
 * BeginWait stores what to do next; a complete reply, the timer, a lost socket or an abort ends
 * the wait through EndWait, which runs that continuation with the reason. A step that cannot go on
 * calls Finish, which says quit if asked to and still connected, and Complete then frees busy_ and
 * emits Finished. DoError reports and drops the connection but does not end the lookup by itself.
 */
#include "cdcopy/cddb/TMMCDDB.h"

#include "cdcopy/cddb/CddbDiscReader.h"
#include "platform/TextFile.h"

#include <QMetaMethod>
#include <QSignalBlocker>

namespace {

// Bounds in milliseconds: SetConnectTimeOut turns 1000 into 5000 and 240000 into 65535.
constexpr int kMinTimeOut = 5000;
constexpr int kMaxTimeOut = 65535;
constexpr qsizetype kMaxReportedChars = 60;

const QString kLost = QStringLiteral("Connection to the server lost");
// FreeDBLookup recognises this message by its leading "202", so the number has to stay in front.
const QString kNoExactMatch = QStringLiteral("202 No exact match");
const QString kCorrupt = QStringLiteral("403 Database entry Is corrupt");
const QString kNoHandshake = QStringLiteral("409 No handshake");
const QString kFailureToConnect = QStringLiteral("000 Failure to Connect");
const QString kNoGreeting = QStringLiteral("Timeout: the server took the connection but sent no greeting");
const QString kNotCddb = QStringLiteral("Not a CDDB server, its greeting: ");
const QString kNotUnderstood = QStringLiteral("Reply of the server not understood: ");
const QString kEntryUnreadable = QStringLiteral("Disc entry of the server not understood: it holds no titles");

// The status line of a reply as a message: server bytes, so shown escaped and cut short.
QString StatusLine(const QByteArray& reply) {
    QByteArray line = reply.left(reply.indexOf('\n') < 0 ? reply.size() : reply.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    return EscapedLogText(line, kMaxReportedChars).trimmed();
}

// A reply whose status line starts with a three-digit code and, after it, a blank or
// nothing: any other text is not the protocol's.
bool HasStatusLine(const QString& reply) {
    // A code other than 0 proves three characters, and the size test covers exactly three, so
    // reply[3] exists where it is read. "200 ok" passes, "2000 ok" does not.
    return CddbReplyCode(reply) != 0 && (reply.size() == 3 || reply[3] == QLatin1Char(' ') ||
                                         reply[3] == QLatin1Char('\r') || reply[3] == QLatin1Char('\n'));
}

// The greetings of a CDDB server: 200 and 201 let the client in, 432 to 434 turn it away.
bool IsCddbGreeting(int code) {
    return code == 200 || code == 201 || (code >= 432 && code <= 434);
}

} // namespace

TMMCDDB::TMMCDDB(QObject* parent) : QObject(parent) {
    // One timer serves all waits. BeginWait starts it, and arriving bytes do not extend it, so the
    // limit covers a whole reply and not the gap between two pieces.
    reply_timer_.setSingleShot(true);
    reply_timer_.setInterval(connect_time_out_);
    connect(&reply_timer_, &QTimer::timeout, this, &TMMCDDB::ReplyTimeOut);
    connect(&socket_, &QTcpSocket::readyRead, this, &TMMCDDB::ReceiveReply);
    // Remembers that the connection was made, even after the socket has dropped, so that a lost
    // connection and a failed connect get different messages.
    connect(&socket_, &QTcpSocket::connected, this, [this] { connected_ = true; });
    // A close by the server raises errorOccurred as well as disconnected; EndWait ignores the
    // second when no wait is left.
    connect(&socket_, &QTcpSocket::disconnected, this, &TMMCDDB::SocketLost);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TMMCDDB::SocketLost);
}

TMMCDDB::~TMMCDDB() {
    // Timer and socket are silenced first, so neither can run a continuation while the client is
    // being destroyed.
    reply_timer_.stop();
    SwitchOff();
}

void TMMCDDB::SetConnectTimeOut(int milliseconds) {
    const int clamped = qBound(kMinTimeOut, milliseconds, kMaxTimeOut);
    if (clamped == connect_time_out_)
        return;
    connect_time_out_ = clamped;
    reply_timer_.setInterval(clamped);
}

// Returns true when the value was refused. The words of the hello line are separated by blanks, so
// a blank inside one would shift those after it. The refusal goes through DoError and so also
// drops an open connection.
bool TMMCDDB::RefuseBlanks(const QString& value, const char* name) {
    if (!value.contains(QLatin1Char(' ')))
        return false;
    DoError(QStringLiteral("No spaces allowed in ") + QLatin1String(name));
    return true;
}

void TMMCDDB::SetHostName(const QString& host_name) {
    if (!RefuseBlanks(host_name, "HostName"))
        host_name_ = host_name;
}

void TMMCDDB::SetAppName(const QString& app_name) {
    if (!RefuseBlanks(app_name, "AppName"))
        app_name_ = app_name;
}

void TMMCDDB::SetRevision(const QString& revision) {
    if (!RefuseBlanks(revision, "Revision"))
        revision_ = revision;
}

void TMMCDDB::SetEmail(const QString& email) {
    if (RefuseBlanks(email, "Email"))
        return;
    // An empty address is accepted here; Hello refuses it when a lookup needs it.
    if (!email.isEmpty() && !email.contains(QLatin1Char('@')))
        DoError(QStringLiteral("Invalid Email address"));
    else
        email_ = email;
}

void TMMCDDB::SetAborted(bool aborted) {
    aborted_ = aborted;
    // The wait is ended from the event loop and not here, so the caller, such as a window's close
    // handler, has returned before Finished is emitted.
    if (aborted && wait_done_)
        QTimer::singleShot(0, this, &TMMCDDB::CheckAbort);
}

void TMMCDDB::CheckAbort() {
    // Tested again, because the wait may have ended or the flag been cleared since the call was
    // queued.
    if (aborted_ && wait_done_)
        EndWait(WaitEnd::Aborted);
}

// Leaves the socket closed, so a Finish that follows sends no quit and completes at once.
void TMMCDDB::DoError(const QString& message) {
    emit Error(message);
    SwitchOff();
}

void TMMCDDB::SwitchOff() {
    // Quietly: the wait that the socket served is ended by whoever switched it off.
    const QSignalBlocker blocker(socket_);
    socket_.abort();
}

void TMMCDDB::ClearResults() {
    TrackTitles.clear();
    Matches.clear();
    ExtTrackData.clear();
    DiscTitle.clear();
    DiscAlbum.clear();
    DiscArtist.clear();
    DiscCategory.clear();
}

bool TMMCDDB::ComputeDiscId() {
    if (!reader_) {
        DoError(QStringLiteral("Not connected to CDReader"));
        return false;
    }
    // Only a missing reader makes this method fail. When the drive is not ready or the read fails,
    // the error is reported and the id is computed from the table the reader still holds.
    if (!reader_->DeviceReady())
        DoError(QStringLiteral("Device is not ready"));
    else if (!reader_->ReadToc())
        DoError(QStringLiteral("Unable to read CD directory"));
    const CddbDiscIdResult id = ComputeCddbDiscId(reader_->Toc());
    DiscId = id.disc_id;
    TrackCount = id.track_count;
    AudioOnly = id.audio_only;
    return true;
}

// An empty result makes SendQuery end the lookup without sending anything.
QString TMMCDDB::BuildQuery() {
    if (!reader_)
        return {};
    if (DiscId.isEmpty() && !ComputeDiscId())
        return {};
    return BuildCddbQuery(reader_->Toc(), DiscId, TrackCount);
}

// --- waits ---

void TMMCDDB::BeginWait(WaitDone done) {
    // The reply reader ignores bytes once a reply is complete, so it has to be reset before the
    // next one can arrive.
    reader_reply_.Reset();
    reply_.clear();
    wait_done_ = std::move(done);
    reply_timer_.start();
    // Catches an abort set while no wait was running, for example between two steps.
    if (aborted_)
        QTimer::singleShot(0, this, &TMMCDDB::CheckAbort);
}

// The first cause to arrive ends the wait; a later one finds wait_done_ empty and does nothing.
void TMMCDDB::EndWait(WaitEnd end) {
    if (!wait_done_)
        return;
    reply_timer_.stop();
    // Taken out before it is called, because the continuation may start the next wait and store
    // its own in wait_done_.
    const WaitDone done = std::move(wait_done_);
    // A moved-from object need not be empty, and the tests of wait_done_ depend on it being so.
    wait_done_ = nullptr;
    // After a reply the connection stays open for the next command. For TimedOut and Refused,
    // ReplyTimeOut and DoError have closed it already.
    if (end == WaitEnd::Aborted || end == WaitEnd::Closed)
        SwitchOff();
    done(end);
}

void TMMCDDB::ReplyTimeOut() {
    if (!wait_done_)
        return;
    // Closed before the continuation runs, so a late answer cannot be taken for the reply to a
    // later command.
    SwitchOff();
    EndWait(WaitEnd::TimedOut);
}

void TMMCDDB::ReceiveReply() {
    // Read even when no wait runs, so that stray bytes do not stay in the socket and become the
    // start of the next reply.
    const QByteArray bytes = socket_.readAll();
    if (!wait_done_)
        return;  // nothing was asked: not a reply
    switch (reader_reply_.Feed(bytes)) {
    case CddbReplyReader::Status::Incomplete:
        return;
    case CddbReplyReader::Status::Overlong:
        DoError(QStringLiteral("The server's reply has a line longer than %1 bytes or is longer than %2 bytes")
                    .arg(kCddbMaxLineBytes)
                    .arg(kCddbMaxReplyBytes));
        // DoError has already given the message, so the continuations stay silent on Refused.
        EndWait(WaitEnd::Refused);
        return;
    case CddbReplyReader::Status::Complete:
        break;
    }
    reply_ = DecodeText(reader_reply_.Reply());
    QStringList lines = reply_.split(QLatin1Char('\n'));
    lines.removeLast();  // behind the last line end
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        emit ReceiveData(line);
    }
    EndWait(WaitEnd::Reply);
}

void TMMCDDB::SocketLost() {
    // A server may answer and close at once, so bytes still buffered are used first. If they
    // complete the reply, its continuation may start another wait, and the EndWait below then ends
    // that one as Closed.
    if (socket_.bytesAvailable() > 0)
        ReceiveReply();
    EndWait(WaitEnd::Closed);
}

// The reply waited for is the server's greeting; nothing is sent before it arrives.
void TMMCDDB::ConnectServer(WaitDone done) {
    emit State(QStringLiteral("Finding Host..."));
    if (server_.isEmpty())
        server_ = QString::fromLatin1(kCddbDefaultServer);
    if (port_ == 0)
        port_ = kCddbDefaultPort;
    emit SendData(QStringLiteral("Connecting to: %1 Port: %2").arg(server_).arg(port_));
    connected_ = false;
    // Begun before connectToHost, so that a failure signalled during that call already finds a
    // wait to end.
    BeginWait(std::move(done));
    socket_.connectToHost(server_, quint16(port_));
}

void TMMCDDB::SendAndWait(const QString& command, WaitDone done) {
    // Without a connection the continuation runs right here, before this method returns, and no
    // wait or timer is started.
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        done(WaitEnd::Closed);
        return;
    }
    BeginWait(std::move(done));
    emit SendData(command.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0));
    socket_.write(command.toUtf8() + "\r\n");
}

// --- the lookup ---

bool TMMCDDB::QueryAndClose() {
    return Query(QString(), QString(), true);
}

// Returns false when a lookup is already running. True means that this one was started; it may
// even have finished before the return.
bool TMMCDDB::Query(const QString& given_disc_id, const QString& given_query, bool close_after) {
    if (busy_)
        return false;
    busy_ = true;
    close_after_ = close_after;
    given_query_ = given_query;
    result_.clear();
    // An abort left over from an earlier lookup would otherwise end the first wait of this one.
    aborted_ = false;
    ClearResults();
    if (!given_disc_id.isEmpty())
        DiscId = given_disc_id;
    else if (!ComputeDiscId()) {
        Finish(QString());
        return true;
    }
    // A connection kept open by an earlier lookup is past its greeting and hello, so the query
    // goes out directly.
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        SendQuery(given_query_.isEmpty() ? BuildQuery() : given_query_);
        return true;
    }
    ConnectServer([this](WaitEnd end) {
        switch (end) {
        case WaitEnd::Reply:
            Greeted();
            return;
        case WaitEnd::TimedOut:
            // A server that took the connection and stays silent is no failure to connect.
            DoError(connected_ ? kNoGreeting : kFailureToConnect);
            break;
        case WaitEnd::Closed:
            DoError(connected_ ? kLost : kFailureToConnect);
            break;
        // No message here: an abort was asked for, and an overlong reply has been reported by
        // ReceiveReply.
        case WaitEnd::Aborted:
        case WaitEnd::Refused:
            break;
        }
        SwitchOff();
        Finish(QString());
    });
    return true;
}

void TMMCDDB::Greeted() {
    // Code 0 stands for text that is no status line. "220 ready" has one, but its code is no CDDB
    // greeting, so it is reported with the kNotCddb text, while a 432 is passed on in the server's
    // own words.
    const int code = HasStatusLine(reply_) ? CddbReplyCode(reply_) : 0;
    if (code == 200 || code == 201) {
        Hello();
        return;
    }
    // No hello and no query to what is no CDDB server, nor to one that turns us away.
    const QString refused = IsCddbGreeting(code) ? StatusLine(reader_reply_.Reply())
                                                 : kNotCddb + StatusLine(reader_reply_.Reply());
    DoError(refused);
    Finish(refused);
}

void TMMCDDB::Hello() {
    if (email_.isEmpty()) {
        DoError(QStringLiteral("Need an email address"));
        Finish(QString());
        return;
    }
    if (!email_.contains(QLatin1Char('@'))) {
        DoError(QStringLiteral("Invalid email address"));
        Finish(QString());
        return;
    }
    emit State(QStringLiteral("Logging in..."));
    // "velorand@localhost" gives "localhost". The derived name is stored and so also serves later
    // lookups.
    if (host_name_.isEmpty())
        host_name_ = email_.mid(email_.indexOf(QLatin1Char('@')) + 1);
    const QString hello = QStringLiteral("cddb hello %1 %2 %3 %4").arg(email_, host_name_, app_name_, revision_);
    SendAndWait(hello, [this](WaitEnd end) {
        switch (end) {
        case WaitEnd::Reply:
            // Any complete reply leads on to the query; its code is not looked at here.
            // QueryAnswered handles a 409 for a missing handshake.
            SendQuery(given_query_.isEmpty() ? BuildQuery() : given_query_);
            return;
        case WaitEnd::Refused:
            Finish(QString());
            return;
        default:
            break;
        }
        // TimedOut, Closed and Aborted arrive here; an abort gets its own result and no error
        // message.
        if (aborted_) {
            Finish(QStringLiteral("700 User Abort"));
            return;
        }
        const QString failed = QStringLiteral("431 Handshake not successful, closing connection");
        DoError(failed);
        Finish(failed);
    });
}

void TMMCDDB::SendQuery(const QString& query) {
    if (query.isEmpty()) {
        Finish(QString());
        return;
    }
    emit State(QStringLiteral("Querying database..."));
    SendAndWait(query, [this](WaitEnd end) {
        switch (end) {
        case WaitEnd::Reply:
            QueryAnswered(reply_);
            return;
        case WaitEnd::TimedOut:
            DoError(QStringLiteral("Timeout"));
            break;
        case WaitEnd::Closed:
            DoError(kLost);
            break;
        case WaitEnd::Aborted:
        case WaitEnd::Refused:
            break;
        }
        Finish(QString());
    });
}

// Picks the next step by the reply's code: 200 and a filled 211 list lead to reading an entry, the
// rest end the lookup. A break leads to the report at the end, which shows the server's status
// line.
void TMMCDDB::QueryAnswered(const QString& reply) {
    switch (CddbReplyCode(reply)) {
    case 200: {
        const CddbExactMatch match = ParseCddbExactMatch(reply);
        ReadCategory = match.category;
        ReadDiscId = match.disc_id;
        ReadTitle = match.title;
        if (ReadCategory.isEmpty() && ReadDiscId.isEmpty())
            break;  // names no disc to read
        ReadEntry();
        return;
    }
    case 202:
        DoError(kNoExactMatch);
        Finish(kNoExactMatch);
        return;
    case 211:
        Matches = ParseCddbMatches(reply);
        if (Matches.isEmpty()) {
            Finish(kNoExactMatch);
            return;
        }
        // With a listener the lookup pauses here: no wait and no timer run, and busy_ stays true
        // until ChooseMatch is called.
        if (!use_first_match_ && isSignalConnected(QMetaMethod::fromSignal(&TMMCDDB::SelectMatch))) {
            // Set before the signal, so that a slot may call ChooseMatch from within it.
            choosing_ = true;
            emit SelectMatch(Matches);
            return;
        }
        choosing_ = true;
        ChooseMatch(0);
        return;
    case 403:
        DoError(kCorrupt);
        Finish(kCorrupt);
        return;
    case 409:
        DoError(kNoHandshake);
        Finish(kNoHandshake);
        return;
    default:
        break;
    }
    // Taken from the raw bytes and not from the decoded reply, so that StatusLine can escape them.
    const QString raw = StatusLine(reader_reply_.Reply());
    const QString refused = HasStatusLine(reply) ? raw : kNotUnderstood + raw;
    DoError(refused);
    Finish(refused);
}

// Works once for an offered list, as choosing_ is cleared first. An index outside the list, such
// as -1, ends the lookup with an empty result and no error.
void TMMCDDB::ChooseMatch(int index) {
    if (!choosing_)
        return;
    choosing_ = false;
    if (index < 0 || index >= Matches.size()) {
        Finish(QString());
        return;
    }
    const CddbMatch match = Matches[index];
    ReadDiscId = match.disc_id;
    ReadCategory = match.category;
    ReadTitle = match.title;
    Matches.clear();
    ReadEntry();
}

void TMMCDDB::ReadEntry() {
    emit State(QStringLiteral("Retrieving data..."));
    // Asks with the category and id the server named, since the id of an inexact match can differ
    // from DiscId.
    SendAndWait(QStringLiteral("cddb read %1 %2").arg(ReadCategory, ReadDiscId), [this](WaitEnd end) {
        switch (end) {
        case WaitEnd::Reply:
            break;
        case WaitEnd::TimedOut:
            DoError(QStringLiteral("Timeout"));
            Finish(QStringLiteral("600 Timeout"));
            return;
        case WaitEnd::Aborted:
            Finish(QStringLiteral("700 Abort"));
            return;
        case WaitEnd::Closed:
            DoError(kLost);
            Finish(kLost);
            return;
        case WaitEnd::Refused:
            Finish(QString());
            return;
        }
        const int code = HasStatusLine(reply_) ? CddbReplyCode(reply_) : 0;
        if (code == 210) {
            const QString summary = ParseEntry(reply_);
            // One title, of the disc or of a track, is enough; an entry with neither counts as an
            // error in spite of its 210.
            if (DiscTitle.isEmpty() && TrackTitles.isEmpty()) {
                DoError(kEntryUnreadable);
                Finish(kEntryUnreadable);
                return;
            }
            Finish(summary);
            return;
        }
        // A single-line error in place of the entry.
        const QString raw = StatusLine(reader_reply_.Reply());
        // The first test that holds decides: 403 and 409 have fixed texts, a 401 passes on the
        // server's own line, and text without a status line gets the kNotUnderstood prefix.
        const QString failed = code == 403 ? kCorrupt
                               : code == 409 ? kNoHandshake
                               : code != 0   ? raw
                                             : kNotUnderstood + raw;
        DoError(failed);
        Finish(failed);
    });
}

// Fills the result fields before Finished is emitted, because its listeners read them there, as
// FreeDBLookup does. The returned summary becomes the result of the lookup.
QString TMMCDDB::ParseEntry(const QString& entry) {
    CddbEntry parsed = ParseCddbEntry(entry);
    DiscCategory = parsed.category;
    EntryRevision = parsed.revision;
    DiscTitle = parsed.disc_title;
    DiscArtist = parsed.disc_artist;
    DiscAlbum = parsed.disc_album;
    TrackTitles = parsed.track_titles;
    ExtTrackData = parsed.ext_track_data;
    return CddbEntrySummary(parsed);
}

void TMMCDDB::Finish(const QString& result) {
    // Kept in a member because the quit exchange may come before Finished is emitted.
    result_ = result;
    if (close_after_ && socket_.state() == QAbstractSocket::ConnectedState)
        Disconnect();
    else
        Complete();
}

void TMMCDDB::Disconnect() {
    emit State(QStringLiteral("Disconnecting..."));
    // Whatever ends this wait, a reply, a timeout or an abort, leads to the same close, so a
    // silent server can delay Finished but not prevent it.
    SendAndWait(QStringLiteral("quit"), [this](WaitEnd) {
        reply_.clear();
        SwitchOff();
        Complete();
    });
}

void TMMCDDB::Complete() {
    // Cleared before the signal, so that a slot of Finished can start the next Query.
    busy_ = false;
    emit Finished(result_);
}
