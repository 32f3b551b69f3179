/*
 * Builds the WAV file in a QSaveFile: Open writes a 44-byte header with a data length of 0, Write
 * appends little-endian samples behind it, and Close rewrites the header with the real length
 * before committing. mutex_ guards the name, the file and the byte count; it is not recursive, so
 * WriteHeader and Drop rely on the caller holding it. file_ is non-null just while a file is being
 * written. A failed header, write or commit resets it, so a new Open is needed afterwards.
 */
#include "platform/audio/WaveFileWriter.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

constexpr int kHeaderBytes = 44;
// RIFF lengths are 32-bit: stop short of 4 GiB.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFLL - kHeaderBytes;

void Put32(unsigned char* p, uint32_t v) { qToLittleEndian(v, p); }
void Put16(unsigned char* p, uint16_t v) { qToLittleEndian(v, p); }

} // namespace

WaveFileWriter::WaveFileWriter() = default;

WaveFileWriter::~WaveFileWriter() {
    std::lock_guard lock(mutex_);
    Drop();
}

void WaveFileWriter::SetFileName(const QString& path) {
    std::lock_guard lock(mutex_);
    file_name_ = path;
}

QString WaveFileWriter::FileName() const {
    std::lock_guard lock(mutex_);
    return file_name_;
}

void WaveFileWriter::Open() {
    std::lock_guard lock(mutex_);
    Drop();
    // A save file writes through a link to wherever it leads; the name itself is replaced only
    // when it is no link.
    const bool link = QFileInfo(file_name_).isSymLink();
    file_ = std::make_unique<QSaveFile>(file_name_);
    if (file_name_.isEmpty() || link || !file_->open(QIODevice::WriteOnly)) {
        // The error text comes from file_, so it must be taken before the reset destroys the
        // object.
        const std::string why = file_name_.isEmpty() ? "no file name"
                                : link               ? "it is a symbolic link"
                                                     : file_->errorString().toStdString();
        file_.reset();
        throw AudioError("Cannot create \"" + file_name_.toStdString() + "\": " + why);
    }
    data_bytes_ = 0;
    WriteHeader(0);
}

bool WaveFileWriter::IsOpen() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void WaveFileWriter::WriteHeader(uint32_t data_bytes) {
    unsigned char h[kHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    // The RIFF length leaves out its own 8 bytes of id and length: an empty file has 36, one frame
    // of 4 bytes gives 40.
    Put32(h + 4, data_bytes + kHeaderBytes - 8);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, kChannels);
    Put32(h + 24, kSampleRate);
    Put32(h + 28, kSampleRate * kPcmFrameBytes);
    Put16(h + 32, kPcmFrameBytes);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data_bytes);
    if (!file_->seek(0) || file_->write(reinterpret_cast<const char*>(h), kHeaderBytes) != kHeaderBytes) {
        const std::string why = file_->errorString().toStdString();
        Drop();
        throw AudioError("Cannot write \"" + file_name_.toStdString() + "\": " + why);
    }
}

void WaveFileWriter::Write(std::span<const int16_t> samples) {
    std::lock_guard lock(mutex_);
    if (!file_)
        throw AudioError("Cannot write \"" + file_name_.toStdString() + "\": the file is not open");
    // Whole frames only: 5 samples make 2 frames or 8 bytes, and the fifth sample is left out.
    const int64_t bytes = int64_t(samples.size() / kChannels * kPcmFrameBytes);
    // Checked before anything is written, which keeps the RIFF length and the 32-bit cast in Close
    // from wrapping.
    if (data_bytes_ + bytes > kMaxDataBytes) {
        Drop();
        throw AudioError("Cannot write \"" + file_name_.toStdString() + "\": a WAV file cannot exceed 4 GB");
    }
    std::vector<unsigned char> le(static_cast<size_t>(bytes));
    for (size_t i = 0; i < le.size() / 2; ++i)
        qToLittleEndian(samples[i], le.data() + 2 * i);
    if (!file_->seek(kHeaderBytes + data_bytes_) ||
        file_->write(reinterpret_cast<const char*>(le.data()), bytes) != bytes) {
        const std::string why = file_->errorString().toStdString();
        Drop();
        throw AudioError("Cannot write \"" + file_name_.toStdString() + "\": " + why);
    }
    data_bytes_ += bytes;
}

// Converts without the lock and must not take it: the int16_t overload locks mutex_ itself, and a
// second lock on the same thread would deadlock.
void WaveFileWriter::Write(std::span<const float> samples) {
    std::vector<int16_t> pcm(samples.size());
    FloatToPcm16(samples, pcm.data());
    Write(std::span<const int16_t>(pcm));
}

void WaveFileWriter::Close() {
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    // Must come before the commit, which gives the file its final name. On failure it drops the
    // file and throws, so the commit is not reached.
    WriteHeader(static_cast<uint32_t>(data_bytes_));
    if (!file_->commit()) {
        const std::string why = file_->errorString().toStdString();
        file_.reset();
        throw AudioError("Cannot complete \"" + file_name_.toStdString() + "\": " + why);
    }
    file_.reset();
}

int64_t WaveFileWriter::FramesWritten() const {
    std::lock_guard lock(mutex_);
    return data_bytes_ / kPcmFrameBytes;
}

// data_bytes_ stays as it is, so FramesWritten still tells the last file's count until the next
// Open.
void WaveFileWriter::Drop() noexcept {
    if (file_)
        file_->cancelWriting();
    file_.reset();
}
