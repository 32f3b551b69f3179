#pragma once
// Window messages between programs of this user. A window that takes messages listens on
// a local socket in the runtime folder named after its class and title; finding a window
// is finding a live socket of that name, and posting a message is one connection that
// carries one small frame (WindowMessageFrame.h).
//
// Access check: the runtime folder is open to its owner only (mode 0700), so no other
// user can reach a socket in it; a window also refuses every connection whose peer runs
// as another user. Frames are still checked byte by byte, and a bad one is dropped with
// a warning.
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QLocalServer;
class QLocalSocket;

constexpr quint32 WM_CLOSE = 0x0010;
constexpr quint32 WM_KEYDOWN = 0x0100;
constexpr quint32 WM_COMMAND = 0x0111;

// A window, as the path of its socket; null (default) for none.
class WindowHandle {
public:
    WindowHandle() = default;
    explicit WindowHandle(QString socket_path) : socket_path_(std::move(socket_path)) {}
    bool IsNull() const { return socket_path_.isEmpty(); }
    const QString& SocketPath() const { return socket_path_; }
    bool operator==(const WindowHandle&) const = default;

private:
    QString socket_path_;
};

struct WindowMessage {
    quint32 message = 0;
    quint32 wParam = 0;
    qint32 lParam = 0;
    // The window the sender posted from (where an answer goes); null when it gave none.
    WindowHandle sender;
};
Q_DECLARE_METATYPE(WindowMessage)

// A window that other programs find by class and title and post messages to.
// Lives on one thread, which needs an event loop for messages to arrive.
class MessageWindow : public QObject {
    Q_OBJECT
public:
    explicit MessageWindow(QObject* parent = nullptr);
    ~MessageWindow() override;

    // Makes the window reachable as (window class, title); both compare ignoring case, as
    // window lookups always have. A socket left by a program that died is removed first.
    // False, with ErrorString(), when a live window already has that class and title, the
    // runtime folder is unusable or the socket cannot be made. Registering again first
    // unregisters the old identity.
    bool Register(const QString& window_class, const QString& title);
    // Stops taking messages and removes the socket. Also done by the destructor.
    void Unregister();

    // Null while not registered.
    WindowHandle Handle() const;
    QString ErrorString() const { return error_; }

    // Each connection is read on its own: a message is taken as soon as its frame is whole,
    // so a peer that stalls never holds up the others. Frames that are whole together are
    // taken in the order their connections were made, so one sender's posts arrive in the
    // order it posted them. A connection that brings no byte for this long (ms, default
    // 200) before its frame is whole is dropped.
    void SetStalledPeerTimeout(int timeout_ms);
    // Milliseconds of a steady clock for the stall test; tests install their own. An empty
    // function restores the process's steady clock.
    void SetSteadyClock(std::function<qint64()> now_ms);
    // Drops the connections stalled by now; the window's timer calls it.
    void DropStalledPeers();
    // Connections open but not yet done with their frame. At most kMaxPeers: a further
    // connection is closed at once.
    int PendingPeerCount() const { return int(incoming_.size()); }
    static constexpr int kMaxPeers = 32;

signals:
    // One per message received, emitted on the window's thread as the message arrives.
    // A slot may delete the window.
    void MessageReceived(const WindowMessage& message);

private:
    struct Incoming {
        QPointer<QLocalSocket> socket;
        QByteArray bytes;
        qint64 last_byte_ms = 0;  // when it last brought a byte (or connected)
    };

    void OnNewConnection();
    // Reads every pending connection, oldest first, and takes each whole frame.
    void Drain();
    void Drop(qsizetype index);
    void Finish(QLocalSocket* socket);
    void ArmStallTimer();
    qint64 NowMs() const;

    QLocalServer* server_ = nullptr;
    QString socket_path_;
    QString error_;
    QList<Incoming> incoming_;  // accepted connections without a whole frame, oldest first
    QTimer stall_timer_;
    int stall_timeout_ms_ = 200;
    bool polling_ = false;
    std::function<qint64()> now_ms_;
};

// The socket file name for a class and title (no folder).
QString WindowSocketName(const QString& window_class, const QString& title);

// The window registered as (window class, title) whose program still runs; null when none.
// Any thread; blocks at most a moment (one local connection).
WindowHandle FindWindow(const QString& window_class, const QString& title);

// Delivers the message to the window's socket and returns without waiting for it to be
// handled. from, when given and registered, names the sender's window to the receiver.
// False when the message was not delivered: null or gone window, unusable runtime folder.
// Any thread; blocks at most about a second.
bool PostMessage(const WindowHandle& window, quint32 message, quint32 wParam, qint32 lParam,
                 const MessageWindow* from = nullptr);

// Delivers the message and waits until the receiver has emitted it (its slots ran), at
// most timeout_ms milliseconds. A window of this process on the calling thread gets the
// message at once, without a socket. False when not delivered or not handled in time.
// Blocks the calling thread.
bool SendMessage(const WindowHandle& window, quint32 message, quint32 wParam, qint32 lParam, int timeout_ms,
                 const MessageWindow* from = nullptr);
