#include "platform/NamedMutex.h"
#include "platform/RuntimeFolder.h"
#include "ScopedRuntimeFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Another program, as the kernel sees it: a forked child that locks the mutex's file with
// bare system calls and keeps it until told to end (its pipe closes). The child ends
// without unlocking, so the parent sees what a crashed holder leaves.
class HoldingChild {
public:
    explicit HoldingChild(const QString& lock_file) {
        const QByteArray path = QFile::encodeName(lock_file);
        int ready[2], release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(2);
            char byte;
            while (::read(release[0], &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char ok = '0';
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~HoldingChild() { End(); }

    bool locked() const { return locked_; }
    // Lets the child end; does not wait for it.
    void LetEnd() {
        if (release_ >= 0)
            ::close(release_);
        release_ = -1;
    }
    void End() {
        LetEnd();
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

// Exit status of a forked child that tries to take the lock file without waiting:
// 0 it got the lock, 1 the lock was held, 2 the file would not open.
int ChildTryLockStatus(const QString& lock_file) {
    const QByteArray path = QFile::encodeName(lock_file);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0)
            ::_exit(2);
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NamedMutexTest, OneHolderAtATimeWithinAProcess) {
    ScopedRuntimeFolder folder;
    EXPECT_FALSE(NamedMutex::Exists("Velorand"));
    std::optional<NamedMutex> first = NamedMutex::TryAcquire("Velorand");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "Velorand");
    EXPECT_TRUE(NamedMutex::Exists("Velorand"));
    EXPECT_FALSE(NamedMutex::TryAcquire("Velorand"));
    EXPECT_FALSE(NamedMutex::Exists("velorand")) << "names are case-sensitive";
    EXPECT_TRUE(NamedMutex::TryAcquire("VelRemote"));

    // A move hands the hold over; only the last owner's end releases it.
    NamedMutex moved = std::move(*first);
    first.reset();
    EXPECT_TRUE(NamedMutex::Exists("Velorand"));
    {
        NamedMutex gone = std::move(moved);
    }
    EXPECT_FALSE(NamedMutex::Exists("Velorand"));
    EXPECT_TRUE(NamedMutex::TryAcquire("Velorand"));
}

TEST(NamedMutexTest, AnyNameStaysInsideTheRuntimeFolderAndDistinct) {
    ScopedRuntimeFolder folder;
    const QString names[] = {"Velorand", "MMToolsScreenSaverVelorand", "a/b", "..", "../x", "a%2Fb", "Ünï cöde", ""};
    QStringList files;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = NamedMutex::LockFilePath(name);
        EXPECT_EQ(QFileInfo(file).absolutePath(), folder.path());
        files << file;
        ASSERT_TRUE(NamedMutex::TryAcquire(name));
        EXPECT_TRUE(QFileInfo::exists(file));
    }
    files.removeDuplicates();
    EXPECT_EQ(files.size(), std::size(names));
}

TEST(NamedMutexTest, AnotherProcessHoldingItKeepsItUntilThatProcessEnds) {
    ScopedRuntimeFolder folder;
    HoldingChild child(NamedMutex::LockFilePath("Velorand"));
    ASSERT_TRUE(child.locked());
    EXPECT_TRUE(NamedMutex::Exists("Velorand"));
    EXPECT_FALSE(NamedMutex::TryAcquire("Velorand"));
    EXPECT_FALSE(NamedMutex::AcquireWithTimeout("Velorand", 120));

    // The holder ends without letting go; the wait takes the mutex once the system drops it.
    child.LetEnd();
    EXPECT_TRUE(NamedMutex::AcquireWithTimeout("Velorand", 10000));
    child.End();
}

TEST(NamedMutexTest, AHeldMutexIsRefusedToAnotherProcess) {
    ScopedRuntimeFolder folder;
    const QString file = NamedMutex::LockFilePath("VelRemote");
    std::optional<NamedMutex> held = NamedMutex::TryAcquire("VelRemote");
    ASSERT_TRUE(held);
    EXPECT_EQ(ChildTryLockStatus(file), 1);
    held.reset();
    EXPECT_EQ(ChildTryLockStatus(file), 0);
}

TEST(NamedMutexTest, AProgramStartedByTheHolderDoesNotKeepIt) {
    ScopedRuntimeFolder folder;
    std::optional<NamedMutex> held = NamedMutex::TryAcquire("Velorand");
    ASSERT_TRUE(held);
    QProcess started;  // runs until its input closes
    started.start("/bin/cat", {});
    ASSERT_TRUE(started.waitForStarted(10000));
    held.reset();
    EXPECT_FALSE(NamedMutex::Exists("Velorand"));
    EXPECT_TRUE(NamedMutex::TryAcquire("Velorand"));
    started.closeWriteChannel();
    EXPECT_TRUE(started.waitForFinished(10000));
}

TEST(NamedMutexTest, ProbingWhetherItExistsNeverMakesItLookHeld) {
    ScopedRuntimeFolder folder;
    std::atomic<bool> stop{false};
    std::thread prober([&] {
        while (!stop)
            NamedMutex::Exists("Velorand");
    });
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        if (!NamedMutex::TryAcquire("Velorand"))
            ++refused;
    }
    stop = true;
    prober.join();
    EXPECT_EQ(refused, 0);
}

TEST(NamedMutexTest, AnUnusableRuntimeFolderIsAnError) {
    ScratchDir dir;
    ::mkdir(QFile::encodeName(dir.file("open")).constData(), 0777);
    ::chmod(QFile::encodeName(dir.file("open")).constData(), 0777);
    SetRuntimeFolderOverride(dir.file("open"));
    EXPECT_THROW(NamedMutex::TryAcquire("Velorand"), RuntimeFolderError);
    EXPECT_THROW(NamedMutex::Exists("Velorand"), RuntimeFolderError);
    SetRuntimeFolderOverride(QString());
}

}  // namespace
