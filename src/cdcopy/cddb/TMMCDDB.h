#pragma once
// The CDDB client: looks up the titles of the disc in the drive on a CDDB server over one
// TCP connection (greeting, "cddb hello", "cddb query", "cddb read", "quit").
//
// A lookup runs on the event loop of the user-interface thread: Query starts it and every
// step goes on when its reply arrives, its wait times out, the connection drops or the
// owner sets Aborted. Finished reports the end, always exactly once per started lookup.
// Each wait is bounded by ConnectTimeOut; the reply timer's tick is ReplyTimeOut, which
// tests call directly. User-interface thread only.
#include "cdcopy/cddb/CddbParse.h"
#include "cdcopy/cddb/CddbReplyReader.h"
#include "cdcopy/cddb/CddbSettings.h"

#include <QObject>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

class CddbDiscReader;

class TMMCDDB : public QObject {
    Q_OBJECT
public:
    explicit TMMCDDB(QObject* parent = nullptr);
    ~TMMCDDB() override;

    // Settings. A refused value is reported through Error and the old value kept.
    int ConnectTimeOut() const { return connect_time_out_; }
    void SetConnectTimeOut(int milliseconds);  // clamped to 5000 ... 65535
    const QString& HostName() const { return host_name_; }
    void SetHostName(const QString& host_name);  // no blanks
    const QString& AppName() const { return app_name_; }
    void SetAppName(const QString& app_name);  // no blanks
    const QString& Revision() const { return revision_; }
    void SetRevision(const QString& revision);  // no blanks
    const QString& Email() const { return email_; }
    void SetEmail(const QString& email);  // no blanks; holds "@" when not empty
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    const QString& Server() const { return server_; }
    void SetServer(const QString& server) { server_ = server; }
    bool UseFirstMatch() const { return use_first_match_; }
    void SetUseFirstMatch(bool use_first) { use_first_match_ = use_first; }
    // The reader stays the caller's and must outlive its use here; null for none.
    void SetCDReader(CddbDiscReader* reader) { reader_ = reader; }

    // Set by the owner to end the current wait (at the next turn of the event loop);
    // cleared at the start of each lookup.
    bool Aborted() const { return aborted_; }
    void SetAborted(bool aborted);

    // Results of the last lookup.
    QStringList TrackTitles;
    QStringList ExtTrackData;
    QString DiscTitle;
    QString DiscAlbum;
    QString DiscArtist;
    QString DiscCategory;
    int EntryRevision = 0;
    QString DiscId;
    int TrackCount = 0;
    bool AudioOnly = false;
    QString ReadCategory;
    QString ReadDiscId;
    QString ReadTitle;
    CddbMatches Matches;

    // Starts Query with no given disc id or query text, closing the connection after.
    bool QueryAndClose();
    // Starts a lookup; false (and nothing happens) while one runs. The result that
    // Finished carries is empty, the entry summary, or one of "202 No exact match",
    // "403 Database entry Is corrupt", "409 No handshake", "431 Handshake not successful,
    // closing connection", "700 User Abort", "700 Abort", the text of a failed read, or
    // the text of a refused reply.
    bool Query(const QString& given_disc_id, const QString& given_query, bool close_after);
    bool Busy() const { return busy_; }

    // The answer to SelectMatch: an index into Matches, negative to end the lookup.
    void ChooseMatch(int index);
    bool ChoosingMatch() const { return choosing_; }

    // Computes and stores DiscId, TrackCount and AudioOnly from the reader's table.
    // Without a reader: the error "Not connected to CDReader" and false.
    bool ComputeDiscId();
    // The query line without its line end; empty without a reader.
    QString BuildQuery();

    // The reply timer's tick: switches the socket off and ends the wait as timed out.
    void ReplyTimeOut();
    // A reply is awaited.
    bool Waiting() const { return static_cast<bool>(wait_done_); }
    int ReplyTimerInterval() const { return reply_timer_.interval(); }

signals:
    void Error(const QString& message);
    void SendData(const QString& line);     // each command sent, and connection notes
    void ReceiveData(const QString& line);  // each line of each complete reply
    // Several discs match: answer with ChooseMatch. Without a receiver, the first is read.
    void SelectMatch(const CddbMatches& matches);
    void State(const QString& message);
    void Finished(const QString& result);

private:
    enum class WaitEnd { Reply, TimedOut, Aborted, Closed, Refused };
    using WaitDone = std::function<void(WaitEnd)>;

    void DoError(const QString& message);
    // Reports "No spaces allowed in <name>" and returns true when value holds a blank.
    bool RefuseBlanks(const QString& value, const char* name);
    void ClearResults();
    void ConnectServer(WaitDone done);
    void SendAndWait(const QString& command, WaitDone done);
    void BeginWait(WaitDone done);
    void EndWait(WaitEnd end);
    void CheckAbort();
    void ReceiveReply();
    void SocketLost();
    void SwitchOff();

    // The greeting came: a CDDB server's that lets us in goes on to the hello.
    void Greeted();
    void Hello();
    void SendQuery(const QString& query);
    void QueryAnswered(const QString& reply);
    void ReadEntry();
    QString ParseEntry(const QString& entry);
    void Finish(const QString& result);
    void Disconnect();
    void Complete();

    QTcpSocket socket_;
    QTimer reply_timer_;
    CddbReplyReader reader_reply_;
    CddbDiscReader* reader_ = nullptr;
    WaitDone wait_done_;
    QString reply_;
    bool aborted_ = false;
    bool connected_ = false;  // the server took the connection of this lookup
    bool busy_ = false;
    bool close_after_ = false;
    bool choosing_ = false;
    QString given_query_;
    QString result_;

    int connect_time_out_ = 30000;
    bool use_first_match_ = false;
    QString server_ = QString::fromLatin1(kCddbDefaultServer);
    int port_ = kCddbDefaultPort;
    QString host_name_;
    QString email_;
    QString app_name_;
    QString revision_ = QStringLiteral("1.0");
};
