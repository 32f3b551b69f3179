#include "platform/WindowMessages.h"

#include "platform/RuntimeFolder.h"
#include "platform/WindowMessageFrame.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <sys/un.h>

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
    stall_timer_.setInterval(2000);
    connect(&stall_timer_, &QTimer::timeout, this, [this] {
        DropHead();
        Drain();
    });
}

MessageWindow::~MessageWindow() {
    Unregister();
}

void MessageWindow::SetStalledPeerTimeout(int timeout_ms) {
    stall_timer_.setInterval(std::max(timeout_ms, 1));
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

bool MessageWindow::IsQueued(const QLocalSocket* socket) const {
    return std::any_of(incoming_.begin(), incoming_.end(),
                       [socket](const Incoming& in) { return in.socket == socket; });
}

void MessageWindow::OnNewConnection() {
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        socket->setReadBufferSize(kWindowMessageFrameMax);  // one frame is all a connection may bring
        incoming_.append(Incoming{socket, {}});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (IsQueued(socket))
                Drain();
            else
                socket->readAll();  // past its frame: ignored
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { OnDisconnected(socket); });
    }
    Drain();
}

void MessageWindow::OnDisconnected(QLocalSocket* socket) {
    // A queued connection keeps its socket (and the bytes read into it) until its turn.
    if (IsQueued(socket))
        Drain();
    else
        socket->deleteLater();
}

void MessageWindow::DropHead() {
    if (incoming_.isEmpty())
        return;
    const QPointer<QLocalSocket> socket = incoming_.takeFirst().socket;
    stall_timer_.stop();
    if (socket) {
        socket->abort();
        socket->deleteLater();
    }
}

// Takes frames in the order the connections came. A good sender has written its whole
// frame before it makes its next connection, so waiting on the oldest never waits long.
void MessageWindow::Drain() {
    const QPointer<MessageWindow> self(this);
    using Status = WindowMessageFrameDecode::Status;
    while (!incoming_.isEmpty()) {
        Incoming& head = incoming_.first();
        if (!head.socket) {
            DropHead();
            continue;
        }
        head.bytes.append(head.socket->read(kWindowMessageFrameMax - head.bytes.size()));
        const WindowMessageFrameDecode decoded = DecodeWindowMessageFrame(head.bytes);
        if (decoded.status == Status::Incomplete && head.socket->state() == QLocalSocket::ConnectedState) {
            if (!stall_timer_.isActive())
                stall_timer_.start();
            return;
        }
        if (decoded.status != Status::Complete) {
            DropHead();  // garbage, or closed before its frame was whole
            continue;
        }
        const QPointer<QLocalSocket> socket = incoming_.takeFirst().socket;
        stall_timer_.stop();
        if (socket->state() != QLocalSocket::ConnectedState)
            socket->deleteLater();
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
        if (socket && decoded.frame.wants_reply && socket->state() == QLocalSocket::ConnectedState) {
            socket->putChar(kWindowMessageReply);
            socket->flush();
        }
    }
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
