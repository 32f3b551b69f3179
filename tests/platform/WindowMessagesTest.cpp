/*
 * Exercises the passing of window messages between programs over local sockets. A MessageWindow
 * registers a class and title, which together name a socket file in the fixture's folder;
 * FindWindow turns that pair into a handle, and PostMessage or SendMessage delivers through it.
 * The tests register windows, send frames and watch MessageReceived with spies. Most windows live
 * on the test's own thread, so posted messages arrive only while a helper runs the event loop. Raw
 * peers, stale socket files and a window on a second thread play the other programs.
 */
#include "platform/WindowMessageFrame.h"
#include "platform/WindowMessages.h"
#include "ScopedRuntimeFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <vector>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Waits (at most 5 s for each) until the spy holds count signals.
bool WaitForCount(QSignalSpy& spy, int count) {
    // The size is checked before waiting, because wait() returns only for a new signal: a spy that
    // is already full passes at once. More than count passes too, so a test that cares checks the
    // exact size afterwards.
    while (spy.size() < count) {
        if (!spy.wait(5000))
            return false;
    }
    return true;
}

// The index must be below the spy's size, so callers wait for the count first.
WindowMessage MessageAt(const QSignalSpy& spy, int index) {
    return spy.at(index).at(0).value<WindowMessage>();
}

// Gives the path a window would use without registering one, so a test can put something else
// there or talk to it directly.
QString SocketPathFor(const QString& folder, const QString& window_class, const QString& title) {
    return folder + "/" + WindowSocketName(window_class, title);
}

// What a program that died leaves: a socket file that no one listens on.
void MakeStaleSocket(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // A plain system socket, since QLocalServer would remove its file when it closes.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the closing zero, which the zeroed struct already holds. A
    // failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_LT(static_cast<size_t>(native.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), native.size());
    // bind() creates the file, but listen() is never called, so a connection to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    // Closing the descriptor does not remove the file; that is what makes it stale.
    ASSERT_TRUE(QFileInfo::exists(path));
}

// A peer that writes raw bytes to a window and then stays connected.
std::unique_ptr<QLocalSocket> RawPeer(const WindowHandle& window, const QByteArray& bytes) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(window.SocketPath());
    EXPECT_TRUE(socket->waitForConnected(5000));
    socket->write(bytes);
    // Hands the bytes to the system without running the event loop, so a window on this thread has
    // not read them yet when the helper returns.
    EXPECT_TRUE(socket->waitForBytesWritten(5000));
    return socket;
}

// A peer that connects and never sends a byte.
std::unique_ptr<QLocalSocket> IdlePeer(const WindowHandle& window) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(window.SocketPath());
    // The system completes the connection before the window accepts it. The peer therefore shows
    // in PendingPeerCount() only after the event loop has run.
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
}

class WindowMessagesTest : public ::testing::Test {
protected:
    // Built before each test body and destroyed after it, so the windows local to a test are gone
    // before their folder is.
    ScopedRuntimeFolder folder_;
};

TEST_F(WindowMessagesTest, PostedMessagesArriveInOrderAndTheAnswerFindsTheSender) {
    MessageWindow main_window, remote;
    ASSERT_TRUE(main_window.Register("TApplication", "Velorand")) << main_window.ErrorString().toStdString();
    ASSERT_TRUE(remote.Register("TForm1", "VelRemote")) << remote.ErrorString().toStdString();
    QSignalSpy to_main(&main_window, &MessageWindow::MessageReceived);
    QSignalSpy to_remote(&remote, &MessageWindow::MessageReceived);

    const WindowHandle found = FindWindow("TApplication", "Velorand");
    EXPECT_EQ(found, main_window.Handle());
    EXPECT_EQ(FindWindow("tapplication", "VELORAND"), found) << "window lookups ignore case";
    EXPECT_TRUE(FindWindow("TMainForm", "Velorand").IsNull());

    // Passing &remote puts its handle into the message as the sender; the answer further down is
    // posted to exactly that handle. The posts without this argument arrive with a null sender.
    ASSERT_TRUE(PostMessage(found, WM_COMMAND, 41060, 0, &remote));
    // Sends 41101 to 41109, all different, so a swapped or lost message shows at its index.
    for (quint32 digit = 1; digit <= 9; ++digit)
        ASSERT_TRUE(PostMessage(found, WM_COMMAND, 41100 + digit, 0));
    ASSERT_TRUE(PostMessage(found, WM_KEYDOWN, 0x77, 0));

    // One registration, nine digits and one key press make 11.
    ASSERT_TRUE(WaitForCount(to_main, 11));
    const WindowMessage registration = MessageAt(to_main, 0);
    EXPECT_EQ(registration.message, WM_COMMAND);
    EXPECT_EQ(registration.wParam, 41060u);
    EXPECT_EQ(registration.lParam, 0);
    EXPECT_EQ(registration.sender, remote.Handle());
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        // The registration holds index 0, so index i carries digit i: index 3 must hold 41103.
        EXPECT_EQ(MessageAt(to_main, i).wParam, 41100u + i);
        EXPECT_TRUE(MessageAt(to_main, i).sender.IsNull());
    }
    EXPECT_EQ(MessageAt(to_main, 10).message, WM_KEYDOWN);
    EXPECT_EQ(MessageAt(to_main, 10).wParam, 0x77u);

    // The volume report goes back to the window that registered.
    ASSERT_TRUE(PostMessage(registration.sender, WM_COMMAND, 57, 37305));
    ASSERT_TRUE(WaitForCount(to_remote, 1));
    EXPECT_EQ(MessageAt(to_remote, 0).wParam, 57u);
    EXPECT_EQ(MessageAt(to_remote, 0).lParam, 37305);
    // Waiting for the remote ran the loop for both windows, and the main window must not have
    // received the report as well.
    EXPECT_EQ(to_main.size(), 11);
}

TEST_F(WindowMessagesTest, NothingIsFoundOrDeliveredWhereNoWindowListens) {
    const QString path = SocketPathFor(folder_.path(), "TForm1", "VelRemote");
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. The window comes as a
        // reference to its owner, so that a case can destroy it.
        void (*make)(const QString& path, std::unique_ptr<MessageWindow>& window);
    };
    const Case cases[] = {
        {"never registered", [](const QString&, std::unique_ptr<MessageWindow>&) {}},
        {"unregistered",
         [](const QString&, std::unique_ptr<MessageWindow>& w) {
             ASSERT_TRUE(w->Register("TForm1", "VelRemote"));
             w->Unregister();
         }},
        {"destroyed",
         [](const QString&, std::unique_ptr<MessageWindow>& w) {
             ASSERT_TRUE(w->Register("TForm1", "VelRemote"));
             w.reset();
         }},
        {"died, socket left", [](const QString& p, std::unique_ptr<MessageWindow>&) { MakeStaleSocket(p); }},
        {"a plain file", [](const QString& p, std::unique_ptr<MessageWindow>&) {
             // The file is closed when f goes out of scope and stays behind, empty, at the
             // socket's path.
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<MessageWindow>();
        c.make(path, window);
        // The "destroyed" case has reset the pointer.
        if (window) {
            EXPECT_TRUE(window->Handle().IsNull());
        }
        EXPECT_TRUE(FindWindow("TForm1", "VelRemote").IsNull());
        // A handle built straight from the path bypasses FindWindow, so sending has to notice by
        // itself that no one listens.
        EXPECT_FALSE(PostMessage(WindowHandle(path), WM_COMMAND, 57, 37305));
        EXPECT_FALSE(SendMessage(WindowHandle(path), WM_CLOSE, 0, 0, 1000));
        // Frees the path for the next case. Cases that left no file make this return false, which
        // does not matter.
        QFile::remove(path);
    }
    EXPECT_FALSE(PostMessage(WindowHandle(), WM_COMMAND, 41001, 0));
}

TEST_F(WindowMessagesTest, RegisteringReplacesADeadProgramsSocketButNeverALiveWindow) {
    const QString path = SocketPathFor(folder_.path(), "TApplication", "Velorand");
    // bind() fails on a path that already exists, so Register has to deal with the dead file to
    // succeed.
    MakeStaleSocket(path);
    MessageWindow window;
    ASSERT_TRUE(window.Register("TApplication", "Velorand")) << window.ErrorString().toStdString();
    EXPECT_EQ(window.Handle().SocketPath(), path);

    MessageWindow second;
    // Names differing only in case lead to the same socket, so this attempt meets the live window.
    EXPECT_FALSE(second.Register("TAPPLICATION", "velorand"));
    EXPECT_TRUE(second.ErrorString().contains("already registered")) << second.ErrorString().toStdString();
    EXPECT_TRUE(second.Handle().IsNull());

    QSignalSpy spy(&window, &MessageWindow::MessageReceived);
    // The refused attempt must not have taken over or removed the first window's socket: a lookup
    // by name still reaches it.
    ASSERT_TRUE(PostMessage(FindWindow("TApplication", "Velorand"), WM_COMMAND, 41008, 0));
    ASSERT_TRUE(WaitForCount(spy, 1));
    EXPECT_EQ(MessageAt(spy, 0).wParam, 41008u);

    window.Unregister();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Processes events until done() holds, at most 5 s.
template <typename Done>
bool WaitUntil(Done done) {
    // The condition is tested before the deadline, so one that already holds passes without
    // processing any event.
    for (QDeadlineTimer deadline(5000); !done();) {
        if (deadline.hasExpired())
            return false;
        // Returns as soon as nothing is pending, so the loop polls and can watch state that has no
        // signal.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST_F(WindowMessagesTest, BadAndStalledPeersNeverHoldUpTheOthers) {
    MessageWindow window;
    ASSERT_TRUE(window.Register("TApplication", "Velorand"));
    qint64 now_ms = 1000;
    // The window reads now_ms by reference, so adding to it moves the window's clock and no real
    // waiting is needed.
    window.SetSteadyClock([&now_ms] { return now_ms; });
    QSignalSpy spy(&window, &MessageWindow::MessageReceived);
    const QByteArray good = EncodeWindowMessageFrame({WM_COMMAND, 41009, 0, false, {}});

    auto garbage = RawPeer(window.Handle(), "GET / HTTP/1.0\r\n\r\n");
    auto cut_short = RawPeer(window.Handle(), good.first(7));
    cut_short->disconnectFromServer();
    auto stalled = RawPeer(window.Handle(), good.first(12));  // stays connected, sends no more
    auto silent = IdlePeer(window.Handle());
    // The window's event loop has not run since the peers connected, so none can be dropped before
    // its spy is attached.
    QSignalSpy garbage_dropped(garbage.get(), &QLocalSocket::disconnected);
    QSignalSpy stalled_dropped(stalled.get(), &QLocalSocket::disconnected);
    QSignalSpy silent_dropped(silent.get(), &QLocalSocket::disconnected);

    // The stalled peers are still connected (the clock stands still), yet later messages pass.
    for (quint32 command : {41006u, 41007u}) {
        ASSERT_TRUE(PostMessage(window.Handle(), WM_COMMAND, command, 0));
        // Command 41006 waits for 1 message in total, 41007 for 2.
        ASSERT_TRUE(WaitForCount(spy, int(command - 41005)));
    }
    EXPECT_EQ(MessageAt(spy, 0).wParam, 41006u);
    EXPECT_EQ(MessageAt(spy, 1).wParam, 41007u);
    EXPECT_TRUE(WaitForCount(garbage_dropped, 1));
    // The garbage peer and the one that hung up are gone; the stalled and the silent one remain.
    ASSERT_TRUE(WaitUntil([&] { return window.PendingPeerCount() == 2; }));
    EXPECT_EQ(stalled_dropped.size(), 0);

    // A byte restarts the stalled peer's time; 200 ms without one drops it.
    now_ms += 150;
    // The thirteenth byte follows the twelve already sent, and the frame is still incomplete.
    stalled->write(good.mid(12, 1));
    ASSERT_TRUE(stalled->waitForBytesWritten(5000));
    // The clock stands at 1150: the silent peer has waited 150 ms, and the stalled one starts anew
    // from here.
    window.DropStalledPeers();  // takes the byte
    EXPECT_EQ(window.PendingPeerCount(), 2);
    now_ms += 100;
    // At 1250 the silent peer has waited 250 ms and goes, while the stalled one has waited only
    // 100 ms and stays.
    window.DropStalledPeers();
    EXPECT_TRUE(WaitForCount(silent_dropped, 1));
    EXPECT_EQ(window.PendingPeerCount(), 1);
    now_ms += 101;
    // At 1351 the stalled peer's last byte is 201 ms old.
    window.DropStalledPeers();
    EXPECT_TRUE(WaitForCount(stalled_dropped, 1));
    EXPECT_EQ(window.PendingPeerCount(), 0);
    // Only 41006 and 41007 arrived; no partial frame was passed on as a message.
    EXPECT_EQ(spy.size(), 2);
}

TEST_F(WindowMessagesTest, AFloodOfIdleConnectionsIsBounded) {
    MessageWindow window;
    ASSERT_TRUE(window.Register("TApplication", "Velorand"));
    // With time standing still no peer can be dropped for idling, so the limit alone decides.
    window.SetSteadyClock([] { return qint64(0); });
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < MessageWindow::kMaxPeers; ++i)
        idle.push_back(IdlePeer(window.Handle()));
    ASSERT_TRUE(WaitUntil([&] { return window.PendingPeerCount() == MessageWindow::kMaxPeers; }));

    // The connection itself still succeeds; the window then closes it, which the peer sees as a
    // disconnect.
    auto one_more = IdlePeer(window.Handle());
    QSignalSpy refused(one_more.get(), &QLocalSocket::disconnected);
    EXPECT_TRUE(WaitForCount(refused, 1));
    EXPECT_EQ(window.PendingPeerCount(), MessageWindow::kMaxPeers);

    // Once they go, messages pass again.
    idle.clear();
    // Destroying the sockets closes them, but the window learns of it only through the event loop.
    ASSERT_TRUE(WaitUntil([&] { return window.PendingPeerCount() == 0; }));
    QSignalSpy spy(&window, &MessageWindow::MessageReceived);
    ASSERT_TRUE(PostMessage(window.Handle(), WM_COMMAND, 41010, 0));
    ASSERT_TRUE(WaitForCount(spy, 1));
}

TEST_F(WindowMessagesTest, AWindowMayCloseItselfOnAMessage) {
    auto window = std::make_unique<MessageWindow>();
    ASSERT_TRUE(window->Register("TForm1", "VelRemote"));
    int handled = 0;
    // The slot destroys the window from within its own signal, so the window may not touch its
    // members after emitting.
    QObject::connect(window.get(), &MessageWindow::MessageReceived, [&](const WindowMessage& message) {
        ++handled;
        if (message.message == WM_CLOSE)
            window.reset();
    });
    const WindowHandle handle = window->Handle();
    ASSERT_TRUE(PostMessage(handle, WM_CLOSE, 0, 0));
    // Both messages are posted before the loop runs, so the second is on its way when the first
    // destroys the window. A true result does not mean that the message was handled.
    ASSERT_TRUE(PostMessage(handle, WM_COMMAND, 41061, 0));
    for (int i = 0; i < 500 && window; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(window);
    // The second message was dropped with the window.
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(FindWindow("TForm1", "VelRemote").IsNull());
}

// A window on a thread of its own, as a program other than the caller would have it.
class WindowOnThread {
public:
    WindowOnThread(const QString& window_class, const QString& title) {
        // Calls invoked on context_ run on the thread it belongs to, so it is moved before any
        // call is made.
        context_.moveToThread(&thread_);
        thread_.start();
        // Blocks until the lambda has finished, which is why it may capture the arguments by
        // reference. Calling this from thread_ itself would deadlock.
        QMetaObject::invokeMethod(&context_, [&] {
            // Created here so that the window belongs to thread_ and is served there while the
            // test's thread is blocked in SendMessage.
            window_ = new MessageWindow;
            registered_ = window_->Register(window_class, title);
            QObject::connect(window_, &MessageWindow::MessageReceived, window_,
                             [this](const WindowMessage& m) { last_wparam_ = m.wParam; }, Qt::DirectConnection);
        }, Qt::BlockingQueuedConnection);
    }
    ~WindowOnThread() {
        // The window must be deleted on its own thread, and before quit(), since afterwards no
        // event loop is left to run the call.
        QMetaObject::invokeMethod(&context_, [this] { delete window_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        // A QThread must not be destroyed while it runs, so the members have to outlast the
        // thread.
        thread_.wait();
    }
    bool registered() const { return registered_; }
    quint32 last_wparam() const { return last_wparam_; }

private:
    QThread thread_;
    QObject context_;
    MessageWindow* window_ = nullptr;
    // Needs no atomic: it is written before the constructor's blocking call returns and not
    // changed later.
    bool registered_ = false;
    // Written on thread_ and read by the test.
    std::atomic<quint32> last_wparam_{0};
};

TEST_F(WindowMessagesTest, ASentMessageIsHandledBeforeTheSenderGoesOn) {
    {
        WindowOnThread other("TForm1", "VelRemote");
        ASSERT_TRUE(other.registered());
        ASSERT_TRUE(SendMessage(FindWindow("TForm1", "VelRemote"), WM_CLOSE, 7, 0, 5000));
        // Read without any wait, because SendMessage returns true only after the slot has run.
        EXPECT_EQ(other.last_wparam(), 7u);
    }
    // A window of the calling thread is handled at once, without its event loop.
    MessageWindow own;
    ASSERT_TRUE(own.Register("TMainForm", "Velorand"));
    QSignalSpy spy(&own, &MessageWindow::MessageReceived);
    ASSERT_TRUE(SendMessage(own.Handle(), WM_COMMAND, 41001, 0, 5000, &own));
    // No helper has run the event loop in between, so the message must have been delivered inside
    // SendMessage.
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(MessageAt(spy, 0).sender, own.Handle());
}

TEST_F(WindowMessagesTest, ASentMessageThatIsNeverHandledTimesOut) {
    // Listens but never answers: the caller's thread is the one that would have to.
    QLocalServer silent;
    // Listening is enough for FindWindow to succeed, so the failure below comes from the missing
    // answer.
    ASSERT_TRUE(silent.listen(SocketPathFor(folder_.path(), "TForm1", "VelRemote")));
    const WindowHandle handle = FindWindow("TForm1", "VelRemote");
    ASSERT_FALSE(handle.IsNull());
    EXPECT_FALSE(SendMessage(handle, WM_CLOSE, 0, 0, 100));
}

}  // namespace
