#include "platform/Mpg123FileInfo.h"

#include "platform/Mpg123Handle.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <mpg123.h>

namespace {

int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

// The file's bytes from the first audio frame on, without an ID3v1 block at the
// end: tags (cover pictures above all) are not audio.
int64_t AudioBytes(const QString& path, int64_t first_frame) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int64_t end = file.size();
    if (end - first_frame >= 128 && file.seek(end - 128) && file.read(3) == "TAG")
        end -= 128;
    return std::max<int64_t>(end - first_frame, 0);
}

} // namespace

Mpg123FileInfo QueryMpg123FileInfo(const QString& path) noexcept {
    Mpg123FileInfo result;
    const Mpg123Handle handle = NewMpg123Handle();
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
    // The info above parsed the first frame: where the audio begins.
    const int64_t first_frame = std::max<int64_t>(mpg123_framepos(handle.get()), 0);
    const off_t samples = mpg123_length(handle.get());
    if (samples <= 0)
        return result;

    const int64_t play_time = static_cast<int64_t>(samples) * 1000 / info.rate;
    if (play_time <= 0)
        return result;
    int64_t bit_rate = info.bitrate;
    if (info.vbr == MPG123_ABR && info.abr_rate > 0) {
        bit_rate = info.abr_rate;
    } else if (info.vbr == MPG123_VBR || bit_rate <= 0) {
        // The frame info describes one frame only (and a free-format frame has no
        // bit rate of its own); bits per millisecond is kbit/s.
        bit_rate = AudioBytes(path, first_frame) * 8 / play_time;
    }
    result.PlayTime = ClampToInt(play_time);
    result.BitRate = ClampToInt(bit_rate);
    result.SampleRate = ClampToInt(info.rate);
    result.ChannelMode = std::clamp(static_cast<int>(info.mode), 0, 3);
    result.Success = true;
    return result;
}
