#pragma once
// Buffers for whole files of tens of megabytes, and heap room for the many
// small blocks such a file's lines become.
#include <QByteArray>

// An uninitialised buffer of size bytes. The first touch of every page of a
// fresh buffer that large costs more than decoding its text; on Linux it asks
// for huge pages to cut that cost (advice only).
QByteArray MakeLargeBuffer(qsizetype size);

// While it lives, the heap holds room for about bytes of blocks made one
// after another (a large file's lines and what is built from them): it is
// grown once, in huge pages where the system gives them, instead of faulting
// in fresh pages one by one, and large blocks are cut from it too. Advice
// only: nothing changes where the allocator has no such means.
class HeapRoom {
public:
    explicit HeapRoom(qsizetype bytes);
    ~HeapRoom();
    HeapRoom(const HeapRoom&) = delete;
    HeapRoom& operator=(const HeapRoom&) = delete;

private:
    bool held_ = false;
};
