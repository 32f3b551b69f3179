#pragma once
// The store of skin bitmaps: an ordered list the skinned controls draw from,
// serialised as a bitmap-list stream: "MBML" (plain) or "MBMC" (compressed),
// a 32-bit count, then one entry per bitmap. UI thread only.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "mainwindow/bitmaplist/SkinBitmap.h"

class TMMBitmapListObserver;

class TMMBitmapList {
public:
    using TNotifyEvent = std::function<void(TMMBitmapList& sender)>;
    // Buffer and Length of one codec block; the handler may change the bytes.
    using TEncodeEvent = std::function<void(TMMBitmapList& sender, std::uint8_t* buffer, std::uint32_t length)>;
    using TLoadedEvent = std::function<void(TMMBitmapList& sender, SkinBitmap& bmp)>;

    TMMBitmapList();
    ~TMMBitmapList();
    TMMBitmapList(const TMMBitmapList&) = delete;
    TMMBitmapList& operator=(const TMMBitmapList&) = delete;

    int Count() const { return int(bitmaps_.size()); }
    // The bitmap at index after applying HandleType (that change does not
    // notify). Throws std::out_of_range for a bad index.
    SkinBitmap& GetBitmap(int index);
    // The given bitmap takes the index's place; the one it replaces is freed.
    void SetBitmap(int index, std::unique_ptr<SkinBitmap> bitmap);
    // Insert and Add store a copy; changes of the copy notify the list.
    int Add(const SkinBitmap& bitmap);
    void Insert(int index, const SkinBitmap& bitmap);
    void AddList(const TMMBitmapList& list);
    // Throws InvalidBitmapError when the file cannot be read or decoded.
    void AddFromFile(const QString& file_name);
    void Delete(int index);
    void Clear();
    // No source clears; else a copy of the source's bitmaps and Compressed.
    void Assign(const TMMBitmapList* source);

    void BeginUpdate();
    void EndUpdate();
    void NotifyChange(bool changing);
    void Changing();
    // Tells the observers and OnChange, unless an update is open.
    void Changed();

    void AddObserver(TMMBitmapListObserver* observer);
    void RemoveObserver(TMMBitmapListObserver* observer);

    // Reads a bitmap-list stream from the device's position and replaces the
    // list by it. Throws BitmapListStreamError for a bad stream; the list is
    // then unchanged. OnDecode sees each block before it is decoded,
    // OnBmpLoaded each bitmap as it is added.
    void LoadFromStream(QIODevice& stream);
    // The same from a whole stream in memory that lasts as long as the program (a
    // resource built into it): the bitmaps keep their file bytes there, uncopied.
    void LoadFromStaticBytes(QByteArrayView bytes);
    // Writes the list at the device's position ("MBMC" when Compressed).
    // Throws std::runtime_error ("Stream write error") when writing fails.
    void SaveToStream(QIODevice& stream);
    QByteArray SaveToBytes();
    // Replaces the file whole; throws std::runtime_error when it cannot.
    void SaveToFile(const QString& file_name);

    bool Compressed = false;
    TBitmapHandleType HandleType = TBitmapHandleType::bmDDB;
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;
    TEncodeEvent OnEncode;
    TEncodeEvent OnDecode;
    TLoadedEvent OnBmpLoaded;

private:
    class UpdateGuard;

    void CheckIndex(int index, bool allow_end) const;
    template <class Reader>
    void LoadEntries(Reader& reader);
    void Adopt(SkinBitmap& bitmap);
    void WriteEntries(QIODevice& stream);

    std::vector<std::unique_ptr<SkinBitmap>> bitmaps_;
    int update_count_ = 0;
    std::vector<TMMBitmapListObserver*> observers_;
};
