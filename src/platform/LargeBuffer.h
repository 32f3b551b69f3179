#pragma once
// Buffers for whole files of tens of megabytes, working arrays for passes over
// such a file's lines, and heap room for the many small blocks they become.
#include <QByteArray>

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

// An uninitialised buffer of size bytes. The first touch of every page of a
// fresh buffer that large costs more than decoding its text; on Linux it asks
// for huge pages to cut that cost (advice only).
QByteArray MakeLargeBuffer(qsizetype size);

// An uninitialised block for LargeArray, aligned to huge pages when that large
// and advised to use them; freed with std::free. Throws std::bad_alloc.
void* AllocateLargeBlock(size_t bytes);

// Uninitialised memory for count items of a plain type (numbers, views), for
// the working arrays of a pass over the whole table: no item is written before
// the pass writes it, so that the first touch of each page falls in the pass
// (in its parts, where it runs in parts), and in huge pages where the system
// gives them.
template <typename T>
class LargeArray {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit LargeArray(qsizetype count)
        : data_(static_cast<T*>(AllocateLargeBlock(size_t(count) * sizeof(T)))), size_(count) {}
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T& operator[](qsizetype i) { return data_.get()[i]; }
    const T& operator[](qsizetype i) const { return data_.get()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    qsizetype size() const { return size_; }
    void swap(LargeArray& other) noexcept {
        data_.swap(other.data_);
        std::swap(size_, other.size_);
    }

private:
    struct Free {
        void operator()(T* items) const { std::free(items); }
    };
    std::unique_ptr<T, Free> data_;
    qsizetype size_;
};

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
