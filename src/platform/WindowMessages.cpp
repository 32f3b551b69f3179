#include "platform/WindowMessages.h"

#include "platform/RuntimeFolder.h"
#include "platform/WindowMessageFrame.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;

// The windows of this process by socket path, so a SendMessage to one on the calling
// thread can be handled directly instead of waiting on its own event loop.
QMutex& LocalWindowsLock() {
    static QMutex lock;
    return lock;
}
QHash<QString, MessageWindow*>& LocalWindows() {
    static QHash<QString, MessageWindow*> windows;
    return windows;
}

// The peer of an accepted connection runs as this process's user. The folder's mode keeps
// others out already; this holds even where that mode is lost (a copied or shared folder).
bool PeerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    return credentials.uid == ::geteuid();
}

bool FitsSocketAddress(const QString& path) {
    return QFile::encodeName(path).size() < static_cast<qsizetype>(sizeof(sockaddr_un::sun_path));
}

// Connects to a window's socket; false when no program listens there.
bool Connect(QLocalSocket& socket, const QString& path, int timeout_ms) {
    if (path.isEmpty() || !FitsSocketAddress(path))
        return false;
    socket.connectToServer(path, QIODevice::ReadWrite);
    return socket.waitForConnected(timeout_ms);
}

bool WriteAll(QLocalSocket& socket, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    if (socket.write(bytes) != bytes.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    return true;
}

QByteArray SenderName(const MessageWindow* from) {
    if (!from || from->Handle().IsNull())
        return {};
    return QFile::encodeName(QFileInfo(from->Handle().SocketPath()).fileName());
}

bool Deliver(const WindowHandle& window, const WindowMessageFrame& frame, int timeout_ms) {
    if (window.IsNull())
        return false;
    QDeadlineTimer deadline(std::max(timeout_ms, 1));
    QLocalSocket socket;
    if (!Connect(socket, window.SocketPath(), static_cast<int>(deadline.remainingTime())))
        return false;
    if (!WriteAll(socket, EncodeWindowMessageFrame(frame), deadline))
        return false;
    if (frame.wants_reply) {
        while (socket.bytesAvailable() < 1) {
            if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
                return false;
        }
        char reply = 0;
        if (!socket.getChar(&reply) || reply != kWindowMessageReply)
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

}  // namespace

QString WindowSocketName(const QString& window_class, const QString& title) {
    // Dots never come out of RuntimeFileName, so the one between the parts is unambiguous.
    return "win-" + RuntimeFileName(window_class.toLower()) + "." + RuntimeFileName(title.toLower());
}

MessageWindow::MessageWindow(QObject* parent) : QObject(parent) {
    static const int registered = qRegisterMetaType<WindowMessage>();
    Q_UNUSED(registered);
    stall_timer_.setSingleShot(true);
    connect(&stall_timer_, &QTimer::timeout, this, &MessageWindow::DropStalledPeers);
}

MessageWindow::~MessageWindow() {
    Unregister();
}

void MessageWindow::SetStalledPeerTimeout(int timeout_ms) {
    stall_timeout_ms_ = std::max(timeout_ms, 1);
    ArmStallTimer();
}

void MessageWindow::SetSteadyClock(std::function<qint64()> now_ms) {
    now_ms_ = std::move(now_ms);
}

qint64 MessageWindow::NowMs() const {
    if (now_ms_)
        return now_ms_();
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

bool MessageWindow::Register(const QString& window_class, const QString& title) {
    Unregister();
    error_.clear();
    QString path;
    try {
        path = RuntimeFolder() + "/" + WindowSocketName(window_class, title);
    } catch (const RuntimeFolderError& e) {
        error_ = QString::fromLocal8Bit(e.what());
        return false;
    }
    if (!FitsSocketAddress(path)) {
        error_ = "The window's socket path is too long: " + path;
        return false;
    }
    auto* server = new QLocalServer(this);
    server->setMaxPendingConnections(kMaxPeers);
    bool listening = server->listen(path);
    if (!listening && server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        if (Connect(probe, path, kConnectTimeoutMs)) {
            probe.abort();
            error_ = "A window \"" + title + "\" of class " + window_class + " is already registered";
            delete server;
            return false;
        }
        // Nobody listens: the socket of a program that ended without removing it.
        QLocalServer::removeServer(path);
        listening = server->listen(path);
    }
    if (!listening) {
        error_ = "Cannot make the window's socket " + path + ": " + server->errorString();
        delete server;
        return false;
    }
    server_ = server;
    socket_path_ = path;
    connect(server_, &QLocalServer::newConnection, this, &MessageWindow::OnNewConnection);
    QMutexLocker locker(&LocalWindowsLock());
    LocalWindows().insert(socket_path_, this);
    return true;
}

void MessageWindow::Unregister() {
    if (!server_)
        return;
    {
        QMutexLocker locker(&LocalWindowsLock());
        LocalWindows().remove(socket_path_);
    }
    stall_timer_.stop();
    incoming_.clear();
    server_->close();  // removes the socket file
    delete server_;    // and with it every open connection
    server_ = nullptr;
    socket_path_.clear();
}

WindowHandle MessageWindow::Handle() const {
    return server_ ? WindowHandle(socket_path_) : WindowHandle();
}

void MessageWindow::OnNewConnection() {
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (incoming_.size() >= kMaxPeers) {
            socket->abort();  // full: a flood must not grow without bound
            socket->deleteLater();
            continue;
        }
        if (!PeerIsThisUser(*socket)) {
            qWarning("window messages: a connection from another user to %s was refused",
                     qUtf8Printable(socket_path_));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kWindowMessageFrameMax);  // one frame is all a connection may bring
        incoming_.append(Incoming{socket, {}, NowMs()});
        connect(socket, &QLocalSocket::readyRead, this, &MessageWindow::Drain);
        connect(socket, &QLocalSocket::disconnected, this, &MessageWindow::Drain);
    }
    Drain();
}

void MessageWindow::Drop(qsizetype index) {
    const QPointer<QLocalSocket> socket = incoming_.takeAt(index).socket;
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

// Done with its frame: nothing more is read from it; a reply byte still goes out first.
void MessageWindow::Finish(QLocalSocket* socket) {
    socket->disconnect(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QLocalSocket::ConnectedState)
        socket->disconnectFromServer();
    else
        socket->deleteLater();
}

void MessageWindow::Drain() {
    // A look below may report a socket's bytes or its end at once; the loop that looked
    // takes them itself.
    if (polling_)
        return;
    const QPointer<MessageWindow> self(this);
    using Status = WindowMessageFrameDecode::Status;
    for (qsizetype i = 0; i < incoming_.size();) {
        Incoming& in = incoming_[i];
        if (!in.socket) {
            incoming_.removeAt(i);
            continue;
        }
        // An older connection's bytes may be waiting unread while a newer one is handled:
        // look, without waiting, so that its frame still comes first.
        if (in.socket->bytesAvailable() == 0 && in.socket->state() == QLocalSocket::ConnectedState) {
            polling_ = true;
            in.socket->waitForReadyRead(0);
            polling_ = false;
        }
        const QByteArray got = in.socket->read(kWindowMessageFrameMax - in.bytes.size());
        if (!got.isEmpty()) {
            in.bytes += got;
            in.last_byte_ms = NowMs();
        }
        const WindowMessageFrameDecode decoded = DecodeWindowMessageFrame(in.bytes);
        if (decoded.status == Status::Incomplete && in.socket->state() == QLocalSocket::ConnectedState) {
            ++i;
            continue;
        }
        if (decoded.status != Status::Complete) {
            if (decoded.status == Status::Bad)
                qWarning("window messages: a malformed message to %s was dropped", qUtf8Printable(socket_path_));
            Drop(i);  // garbage, or closed before its frame was whole
            continue;
        }
        const QPointer<QLocalSocket> socket = incoming_.takeAt(i).socket;
        WindowMessage message;
        message.message = decoded.frame.message;
        message.wParam = decoded.frame.wParam;
        message.lParam = decoded.frame.lParam;
        if (!decoded.frame.sender.isEmpty())
            message.sender =
                WindowHandle(QFileInfo(socket_path_).absolutePath() + "/" + QFile::decodeName(decoded.frame.sender));
        emit MessageReceived(message);
        if (!self)
            return;
        if (socket) {
            if (decoded.frame.wants_reply && socket->state() == QLocalSocket::ConnectedState) {
                socket->putChar(kWindowMessageReply);
                socket->flush();  // out now: the slot may have ended the program's loop
            }
            Finish(socket);
        }
        i = 0;  // a slot may have run the event loop: look again from the oldest
    }
    ArmStallTimer();
}

void MessageWindow::DropStalledPeers() {
    // Bytes that came but were not read yet still count.
    const QPointer<MessageWindow> self(this);
    Drain();
    if (!self)
        return;
    const qint64 now = NowMs();
    for (qsizetype i = 0; i < incoming_.size();) {
        if (now - incoming_[i].last_byte_ms > stall_timeout_ms_)
            Drop(i);
        else
            ++i;
    }
    ArmStallTimer();
}

void MessageWindow::ArmStallTimer() {
    if (incoming_.isEmpty()) {
        stall_timer_.stop();
        return;
    }
    qint64 oldest = incoming_.first().last_byte_ms;
    for (const Incoming& in : incoming_)
        oldest = std::min(oldest, in.last_byte_ms);
    const qint64 due = oldest + stall_timeout_ms_ + 1 - NowMs();
    stall_timer_.start(static_cast<int>(std::clamp<qint64>(due, 1, stall_timeout_ms_ + 1)));
}

WindowHandle FindWindow(const QString& window_class, const QString& title) {
    QString path;
    try {
        path = RuntimeFolder() + "/" + WindowSocketName(window_class, title);
    } catch (const RuntimeFolderError&) {
        return {};
    }
    if (!QFileInfo::exists(path))
        return {};
    QLocalSocket probe;
    if (!Connect(probe, path, kConnectTimeoutMs))
        return {};
    probe.abort();
    return WindowHandle(path);
}

bool PostMessage(const WindowHandle& window, quint32 message, quint32 wParam, qint32 lParam,
                 const MessageWindow* from) {
    return Deliver(window, {message, wParam, lParam, false, SenderName(from)}, kConnectTimeoutMs);
}

bool SendMessage(const WindowHandle& window, quint32 message, quint32 wParam, qint32 lParam, int timeout_ms,
                 const MessageWindow* from) {
    if (window.IsNull())
        return false;
    QPointer<MessageWindow> local;
    {
        QMutexLocker locker(&LocalWindowsLock());
        MessageWindow* found = LocalWindows().value(window.SocketPath());
        if (found && found->thread() == QThread::currentThread())
            local = found;
    }
    if (local) {
        emit local->MessageReceived({message, wParam, lParam, from ? from->Handle() : WindowHandle()});
        return true;
    }
    return Deliver(window, {message, wParam, lParam, true, SenderName(from)}, timeout_ms);
}
