#pragma once
// A CDDB server of the tests' own on 127.0.0.1: greets, records every command line and
// answers each from a script keyed by the command's start. A command without a scripted
// answer is never answered.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "cdcopy/cddb/CddbDiscReader.h"

struct CddbScriptedReply {
    QList<QByteArray> pieces;  // written one per turn of the event loop
    bool close = false;        // close the connection after the last piece
};

class CddbScriptedServer : public QObject {
public:
    CddbScriptedServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = server_.nextPendingConnection()) {
                peer->setParent(this);
                peer_ = peer;
                ++connections_;
                connect(peer, &QTcpSocket::readyRead, this, [this, peer] { Read(peer); });
                Send(peer, greeting_);
            }
        });
        Answer("cddb hello", {{"200 Hello and welcome user@example.org running Velorand 3.24.\r\n"}});
        Answer("quit", {{"230 localhost Closing connection.  Goodbye.\r\n"}, true});
    }

    quint16 Port() const { return server_.serverPort(); }
    void Greeting(CddbScriptedReply greeting) { greeting_ = std::move(greeting); }
    void Answer(const QByteArray& command_start, CddbScriptedReply reply) { script_[command_start] = std::move(reply); }
    void Silent(const QByteArray& command_start) { script_.remove(command_start); }
    const QStringList& Received() const { return received_; }
    int Connections() const { return connections_; }

private:
    void Read(QTcpSocket* peer) {
        buffer_ += peer->readAll();
        for (qsizetype end; (end = buffer_.indexOf("\r\n")) >= 0;) {
            const QByteArray line = buffer_.left(end);
            buffer_.remove(0, end + 2);
            received_ << QString::fromUtf8(line);
            for (auto it = script_.cbegin(); it != script_.cend(); ++it) {
                if (line.startsWith(it.key())) {
                    Send(peer, it.value());
                    break;
                }
            }
        }
    }

    void Send(QTcpSocket* peer, CddbScriptedReply reply) {
        if (reply.pieces.isEmpty()) {
            if (reply.close)
                peer->disconnectFromHost();
            return;
        }
        const QPointer<QTcpSocket> guard(peer);
        peer->write(reply.pieces.takeFirst());
        peer->flush();
        QTimer::singleShot(0, this, [this, guard, reply] {
            if (guard)
                Send(guard, reply);
        });
    }

    QTcpServer server_;
    QPointer<QTcpSocket> peer_;
    CddbScriptedReply greeting_{{"201 localhost CDDBP server v1.5 ready at Thu Dec 17 01:00:00 2026\r\n"}};
    QMap<QByteArray, CddbScriptedReply> script_;
    QByteArray buffer_;
    QStringList received_;
    int connections_ = 0;
};

// A CD reader with a fixed table: three audio tracks (150, 18000, 36000; 17850, 18000,
// 20000 frames) unless the test gives another.
class FixedCddbDiscReader : public CddbDiscReader {
public:
    bool ready = true;
    bool readable = true;
    CddbToc toc{{{150, 17850, true}, {18000, 18000, true}, {36000, 20000, true}}};

    bool DeviceReady() override { return ready; }
    bool ReadToc() override { return readable; }
    CddbToc Toc() const override { return toc; }
};

// A port of 127.0.0.1 that nobody listens on.
inline quint16 ClosedLocalPort() {
    QTcpServer gone;
    gone.listen(QHostAddress::LocalHost, 0);
    return gone.serverPort();
}

// A 211 reply offering three discs.
inline QByteArray CddbThreeMatches() {
    return "211 Found inexact matches, list follows (until terminating `.')\r\n"
           "rock 1402e803 The Band / Live\r\n"
           "misc 1402e804 The Band / Live Again\r\n"
           "jazz 1402e805 Someone - Else\r\n"
           ".\r\n";
}

// The entry of the fixed disc, as a server sends it.
inline QByteArray CddbTestEntry(const QByteArray& category = "rock", const QByteArray& disc_id = "1402e803") {
    return "210 " + category + " " + disc_id + " CD database entry follows (until terminating `.')\r\n"
           "# xmcd\r\n"
           "#\r\n"
           "# Revision: 7\r\n"
           "DISCID=" + disc_id + "\r\n"
           "DTITLE=The Band / Live: At Home?\r\n"
           "DYEAR=1999\r\n"
           "DGENRE=Rock\r\n"
           "TTITLE0=Opening\r\n"
           "TTITLE1=A Rather Long\r\n"
           "TTITLE1= Title\r\n"
           "TTITLE2= AC/DC: Cover \r\n"
           "EXTD=\r\n"
           "EXTT0=\r\n"
           "EXTT1=live\r\n"
           "EXTT2=\r\n"
           "PLAYORDER=\r\n"
           ".\r\n";
}
