#include "platform/Zlib.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>

namespace {

qsizetype RoundUp256(qsizetype n) { return (n + 255) / 256 * 256; }

int LevelOf(ZlibLevel level) {
    switch (level) {
    case ZlibLevel::NoCompression: return Z_NO_COMPRESSION;
    case ZlibLevel::BestSpeed: return Z_BEST_SPEED;
    case ZlibLevel::Default: return Z_DEFAULT_COMPRESSION;
    case ZlibLevel::BestCompression: return Z_BEST_COMPRESSION;
    }
    return Z_DEFAULT_COMPRESSION;
}

// A z_stream that ends itself; End is deflateEnd or inflateEnd.
template <int (*End)(z_streamp)>
class Stream {
public:
    Stream() = default;
    ~Stream() {
        if (started_)
            End(&zs_);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    z_stream* get() { return &zs_; }
    // Takes the result of deflateInit or inflateInit; false when it failed.
    bool Started(int init_result) {
        started_ = init_result == Z_OK;
        return started_;
    }
    void SetInput(const QByteArray& in) {
        zs_.next_in = reinterpret_cast<const Bytef*>(in.constData());
        zs_.avail_in = static_cast<uInt>(in.size());
    }
    // Points the output at what follows the bytes written so far.
    void SetOutput(QByteArray& out) {
        zs_.next_out = reinterpret_cast<Bytef*>(out.data()) + zs_.total_out;
        zs_.avail_out = static_cast<uInt>(out.size() - Written());
    }
    qsizetype Written() const { return static_cast<qsizetype>(zs_.total_out); }

private:
    z_stream zs_{};
    bool started_ = false;
};

}  // namespace

std::optional<QByteArray> ZlibDeflate(const QByteArray& in, ZlibLevel level) {
    Stream<deflateEnd> zs;
    if (!zs.Started(deflateInit(zs.get(), LevelOf(level))))
        return std::nullopt;
    QByteArray out(RoundUp256(in.size() + in.size() / 10 + 12), '\0');
    zs.SetInput(in);
    while (true) {
        zs.SetOutput(out);
        const int rc = deflate(zs.get(), Z_FINISH);
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            return std::nullopt;
        out.resize(out.size() + 256);
    }
    out.resize(zs.Written());
    return out;
}

std::optional<QByteArray> ZlibInflate(const QByteArray& in, qsizetype limit) {
    Stream<inflateEnd> zs;
    if (!zs.Started(inflateInit(zs.get())))
        return std::nullopt;
    const qsizetype step = std::max<qsizetype>(256, RoundUp256(in.size()));
    QByteArray out;
    zs.SetInput(in);
    while (true) {
        if (zs.Written() == out.size()) {
            if (out.size() > limit)
                return std::nullopt;
            // Room one byte past the limit shows an overflow; growth doubles so a
            // large frame does not cost a copy per step.
            out.resize(std::min(limit + 1, out.size() + std::max(step, out.size())));
        }
        zs.SetOutput(out);
        const int rc = inflate(zs.get(), Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with input left only means the output is full.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.get()->avail_out == 0))
            return std::nullopt;
    }
    out.resize(zs.Written());
    if (out.size() > limit)
        return std::nullopt;
    return out;
}

uint32_t ZlibCrc32(uint32_t crc, const QByteArray& bytes) {
    return static_cast<uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}
