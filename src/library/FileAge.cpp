/*
 * Stamps a file's modification time through an open descriptor.
 */
#include "library/FileAge.h"

#include "platform/Clock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int SetFileAge(const QString& path, quint32 packed_date_time) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK); // a FIFO must not block the caller
    if (fd < 0)
        return 1;
    const qint64 secs = UnpackFileDateTime(packed_date_time).toSecsSinceEpoch();
    struct timespec times[2] = {};
    // UTIME_OMIT makes futimens leave the access time alone.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(secs);
    // errno is saved before close, which could overwrite it.
    const int result = ::futimens(fd, times) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}
