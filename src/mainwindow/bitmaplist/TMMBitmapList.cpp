/*
 * Holds an ordered list of owned bitmaps and reads and writes it as a plain or block-compressed
 * stream. Edits call Changing before and Changed after; update_count_ silences both while an
 * update is open, so nested operations give one pair of notices. Each bitmap's own OnChange is
 * tied to Changed, so edits to a bitmap are announced as changes of the list. Loading builds the
 * new entries aside and swaps them in at the end.
 */
#include "mainwindow/bitmaplist/TMMBitmapList.h"

#include <QBuffer>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QtEndian>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "mainwindow/bitmaplist/BitmapListStreamError.h"
#include "mainwindow/bitmaplist/LzrwCodec.h"
#include "mainwindow/bitmaplist/TMMBitmapListObserver.h"

namespace {

constexpr char kPlainSignature[] = "MBML";
constexpr char kCompressedSignature[] = "MBMC";

void PutLe32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Reads exactly the bytes asked for, or throws; never allocates more than
// the device actually delivers.
class StreamReader {
public:
    explicit StreamReader(QIODevice& device) : device_(device) {}

    QByteArray Read(quint64 count) {
        // A device of known size is checked at once. A sequential one cannot say how much will
        // come, so it is read in steps of at most 64 KB.
        if (!device_.isSequential() && count > quint64(std::max<qint64>(device_.bytesAvailable(), 0)))
            throw BitmapListStreamError();
        QByteArray bytes;
        while (quint64(bytes.size()) < count) {
            const qint64 step = qint64(std::min<quint64>(count - quint64(bytes.size()), 1 << 16));
            const QByteArray part = device_.read(step);
            // An empty read counts as the end of the data, so a sequential device must have its
            // bytes ready.
            if (part.isEmpty()) throw BitmapListStreamError();
            bytes.append(part);
        }
        return bytes;
    }

    quint32 ReadU32() { return qFromLittleEndian<quint32>(Read(4).constData()); }

private:
    QIODevice& device_;
};

// Reads from bytes that outlive every bitmap: each part refers to them, uncopied.
class StaticBytesReader {
public:
    explicit StaticBytesReader(QByteArrayView bytes) : bytes_(bytes) {}

    QByteArray Read(quint64 count) {
        if (count > quint64(bytes_.size() - at_))
            throw BitmapListStreamError();
        // The bitmap made from a plain entry keeps this reference as its file bytes, so the memory
        // must stay valid after loading too.
        const QByteArray part = QByteArray::fromRawData(bytes_.data() + at_, qsizetype(count));
        at_ += qsizetype(count);
        return part;
    }

    quint32 ReadU32() { return qFromLittleEndian<quint32>(Read(4).constData()); }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
};

}  // namespace

// Holds an update open for a scope, so an exception still closes it.
class TMMBitmapList::UpdateGuard {
public:
    explicit UpdateGuard(TMMBitmapList& list) : list_(list) { list_.BeginUpdate(); }
    ~UpdateGuard() { list_.EndUpdate(); }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    TMMBitmapList& list_;
};

TMMBitmapList::TMMBitmapList() = default;

TMMBitmapList::~TMMBitmapList() {
    // Clears the handlers before the members go, so none can be entered with a half-destroyed
    // list.
    OnChange = nullptr;
    OnChanging = nullptr;
    OnEncode = nullptr;
    OnDecode = nullptr;
    OnBmpLoaded = nullptr;
}

// allow_end admits the position after the last entry, which only Insert can use: with 3 entries, 3
// is valid there but not for Delete.
void TMMBitmapList::CheckIndex(int index, bool allow_end) const {
    if (index < 0 || index > Count() || (index == Count() && !allow_end))
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

SkinBitmap& TMMBitmapList::GetBitmap(int index) {
    CheckIndex(index, false);
    SkinBitmap& bitmap = *bitmaps_[size_t(index)];
    // Raised by hand instead of through BeginUpdate, which would send notices itself. Applying the
    // list's handle type on access is thus not announced as a change.
    ++update_count_;
    bitmap.SetHandleType(HandleType);
    --update_count_;
    return bitmap;
}

void TMMBitmapList::Adopt(SkinBitmap& bitmap) {
    bitmap.OnChange = [this] { Changed(); };
}

// Index and pointer are checked before Changing, so a refused call sends no notice. The former
// bitmap is freed, and references to it from GetBitmap end here.
void TMMBitmapList::SetBitmap(int index, std::unique_ptr<SkinBitmap> bitmap) {
    CheckIndex(index, false);
    if (!bitmap) throw std::invalid_argument("SetBitmap: no bitmap");
    Changing();
    Adopt(*bitmap);
    bitmaps_[size_t(index)] = std::move(bitmap);
    Changed();
}

int TMMBitmapList::Add(const SkinBitmap& bitmap) {
    const int index = Count();
    Insert(index, bitmap);
    return index;
}

void TMMBitmapList::Insert(int index, const SkinBitmap& bitmap) {
    CheckIndex(index, true);
    Changing();
    auto copy = std::make_unique<SkinBitmap>();
    // Filled before it is adopted; the other way round, the copying itself would already call
    // Changed.
    copy->Assign(bitmap);
    Adopt(*copy);
    bitmaps_.insert(bitmaps_.begin() + index, std::move(copy));
    Changed();
}

void TMMBitmapList::AddList(const TMMBitmapList& list) {
    UpdateGuard update(*this);
    // Counted first: adding a list to itself copies it once.
    const int count = list.Count();
    // The bitmaps live on the heap and do not move when the vector grows, so the reference stays
    // good even when the list is adding itself.
    for (int i = 0; i < count; ++i) Add(*list.bitmaps_[size_t(i)]);
}

void TMMBitmapList::AddFromFile(const QString& file_name) {
    SkinBitmap bitmap;
    bitmap.LoadFromFile(file_name);
    Add(bitmap);
}

void TMMBitmapList::Delete(int index) {
    CheckIndex(index, false);
    Changing();
    bitmaps_.erase(bitmaps_.begin() + index);
    Changed();
}

void TMMBitmapList::Clear() {
    UpdateGuard update(*this);
    // Goes from the end, so no remaining entry has to be shifted.
    for (int i = Count() - 1; i >= 0; --i) Delete(i);
}

// A null source empties the list. The list itself is left alone, since clearing it would also
// destroy the source. Handle types come with the bitmaps, but GetBitmap replaces them by this
// list's own.
void TMMBitmapList::Assign(const TMMBitmapList* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    UpdateGuard update(*this);
    Clear();
    AddList(*source);
    Compressed = source->Compressed;
}

void TMMBitmapList::BeginUpdate() {
    // Sent before the count goes up, because Changing is silent while it is above 0. EndUpdate
    // lowers the count first for the same reason. In Assign the count goes 1, 2, 1 through Clear
    // and only the outer pair is heard.
    if (update_count_ == 0) NotifyChange(true);
    ++update_count_;
}

void TMMBitmapList::EndUpdate() {
    --update_count_;
    if (update_count_ == 0) NotifyChange(false);
}

void TMMBitmapList::NotifyChange(bool changing) {
    if (changing)
        Changing();
    else
        Changed();
}

void TMMBitmapList::Changing() {
    if (update_count_ == 0 && OnChanging) OnChanging(*this);
}

void TMMBitmapList::Changed() {
    if (update_count_ != 0) return;
    // Keeps the count above 0 while others are told, so a change they make to the list does not
    // call them again. It is restored even if one of them throws. Observers hear of the change
    // before OnChange.
    const QScopedValueRollback<int> raise(update_count_, update_count_ + 1);
    // A copy: an observer may detach itself while being told.
    const auto observers = observers_;
    for (TMMBitmapListObserver* observer : observers) observer->BitmapListChanged(*this);
    if (OnChange) OnChange(*this);
}

void TMMBitmapList::AddObserver(TMMBitmapListObserver* observer) {
    // Null and repeated registrations are ignored, so an observer is told once per change.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TMMBitmapList::RemoveObserver(TMMBitmapListObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TMMBitmapList::LoadFromStream(QIODevice& stream) {
    StreamReader reader(stream);
    LoadEntries(reader);
}

void TMMBitmapList::LoadFromStaticBytes(QByteArrayView bytes) {
    StaticBytesReader reader(bytes);
    LoadEntries(reader);
}

// Reads the signature, the entry count, then each entry led by its size. A plain entry is the
// bitmap file itself; a compressed one is a series of blocks, each led by its own length.
template <class Reader>
void TMMBitmapList::LoadEntries(Reader& reader) {
    UpdateGuard update(*this);
    const QByteArray signature = reader.Read(4);
    const bool compressed = signature == kCompressedSignature;
    if (!compressed && signature != kPlainSignature) throw BitmapListStreamError();
    const quint32 count = reader.ReadU32();

    // Decoded aside, so a bad stream leaves the present list as it was.
    std::vector<std::unique_ptr<SkinBitmap>> loaded;
    // Nothing is reserved from the count; if it is larger than the data, a read fails at the first
    // missing entry.
    for (quint32 n = 0; n < count; ++n) {
        QByteArray file;
        if (!compressed) {
            file = reader.Read(reader.ReadU32());
        } else {
            quint32 total = reader.ReadU32();
            while (total > 0) {
                // The total includes the 4-byte length fields. Checking for them first keeps total
                // - 4 from wrapping below zero. With 100 left, a block may have up to 96 bytes.
                if (total < 4) throw BitmapListStreamError();
                const quint32 length = reader.ReadU32();
                if (length > quint32(kLzrwMaxBlockSize) || length > total - 4) throw BitmapListStreamError();
                QByteArray block = reader.Read(length);
                // The handler works on the block in place, before it is decompressed. For static
                // bytes, the non-const data() first makes a private copy, so the source memory is
                // not written to.
                if (OnDecode) OnDecode(*this, reinterpret_cast<std::uint8_t*>(block.data()), length);
                file.append(LzrwDecompressBlock(block));
                total -= length + 4;
            }
        }
        auto bitmap = std::make_unique<SkinBitmap>();
        try {
            bitmap->LoadFromBmpFile(file);
        } catch (const InvalidBitmapError&) {
            // Callers thus see one exception type for both a broken stream and a broken bitmap in
            // it.
            throw BitmapListStreamError();
        }
        loaded.push_back(std::move(bitmap));
        // At this point the list still holds its former entries.
        if (OnBmpLoaded) OnBmpLoaded(*this, *loaded.back());
    }

    for (auto& bitmap : loaded) Adopt(*bitmap);
    bitmaps_ = std::move(loaded);
}

void TMMBitmapList::WriteEntries(QIODevice& stream) {
    QByteArray out;
    out.append(Compressed ? kCompressedSignature : kPlainSignature, 4);
    PutLe32(out, quint32(Count()));
    for (const auto& bitmap : bitmaps_) {
        const QByteArray file = bitmap->SaveToBmpFile();
        if (!Compressed) {
            PutLe32(out, quint32(file.size()));
            out.append(file);
            continue;
        }
        QByteArray entry;
        // Cuts the file into chunks: 70000 bytes become 32781, 32781 and 4438. An empty bitmap has
        // no blocks and a total of 0, which loads back as empty.
        for (qsizetype at = 0; at < file.size(); at += kLzrwChunkSize) {
            QByteArray block = LzrwCompressBlock(QByteArrayView(file).sliced(at, std::min(kLzrwChunkSize, file.size() - at)));
            PutLe32(entry, quint32(block.size()));
            // Runs on the compressed block, so on loading OnDecode has to undo it before
            // decompression. The size is already written and cannot change here.
            if (OnEncode) OnEncode(*this, reinterpret_cast<std::uint8_t*>(block.data()), quint32(block.size()));
            entry.append(block);
        }
        // The total is known only when all blocks are coded, so the entry is collected apart.
        PutLe32(out, quint32(entry.size()));
        out.append(entry);
    }
    if (stream.write(out) != out.size()) throw std::runtime_error("Stream write error");
}

// Saving runs as an update, so Changing and Changed are called around it unless an update is
// already open.
void TMMBitmapList::SaveToStream(QIODevice& stream) {
    UpdateGuard update(*this);
    WriteEntries(stream);
}

QByteArray TMMBitmapList::SaveToBytes() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    return buffer.data();
}

void TMMBitmapList::SaveToFile(const QString& file_name) {
    // QSaveFile writes to a temporary file and replaces the target on commit. If saving throws
    // before that, an existing file keeps its contents.
    QSaveFile file(file_name);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create file \"" + file_name.toStdString() + "\"");
    SaveToStream(file);
    if (!file.commit()) throw std::runtime_error("Cannot create file \"" + file_name.toStdString() + "\"");
}
