#include "platform/Mpg123FileInfo.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <mpg123.h>
#include <mutex>

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

Mpg123FileInfo QueryMpg123FileInfo(const QString& path) noexcept {
    Mpg123FileInfo result;
    static std::once_flag init_once;
    std::call_once(init_once, [] { mpg123_init(); });

    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle)
        return result;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    const QByteArray native_path = QFile::encodeName(path);
    if (mpg123_open(handle.get(), native_path.constData()) != MPG123_OK)
        return result;
    if (mpg123_scan(handle.get()) != MPG123_OK)
        return result;
    mpg123_frameinfo info{};
    if (mpg123_info(handle.get(), &info) != MPG123_OK || info.rate <= 0)
        return result;
    const off_t samples = mpg123_length(handle.get());
    if (samples <= 0)
        return result;

    const int64_t play_time = static_cast<int64_t>(samples) * 1000 / info.rate;
    if (play_time <= 0)
        return result;
    int64_t bit_rate = info.bitrate;
    if (info.vbr == MPG123_ABR && info.abr_rate > 0) {
        bit_rate = info.abr_rate;
    } else if (info.vbr == MPG123_VBR) {
        // The frame info describes one frame only; bits per millisecond is kbit/s.
        bit_rate = QFileInfo(path).size() * 8 / play_time;
    }
    result.PlayTime = ClampToInt(play_time);
    result.BitRate = ClampToInt(bit_rate);
    result.SampleRate = ClampToInt(info.rate);
    result.ChannelMode = std::clamp(static_cast<int>(info.mode), 0, 3);
    result.Success = true;
    return result;
}
