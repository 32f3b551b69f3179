#pragma once
// Buffers for whole files of tens of megabytes, working arrays for passes over
// such a file's lines, and heap room for the many small blocks they become.
#include <QByteArray>

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

// An uninitialised buffer of size bytes: nothing is written to it before the
// caller's own pass. No huge pages are asked for: on a busy machine a huge-page
// fault can cost far more than the small pages it saves.
QByteArray MakeLargeBuffer(qsizetype size);

// An uninitialised block for LargeArray; freed with std::free. Throws
// std::bad_alloc.
void* AllocateLargeBlock(size_t bytes);

// Uninitialised memory for count items of a plain type (numbers, views), for
// the working arrays of a pass over the whole table: no item is written before
// the pass writes it, so that the first touch of each page falls in the pass
// (in its parts, where it runs in parts).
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
// grown once, and large blocks are cut from it too instead of being fresh
// mappings, which keeps the peak lower. Its first ready_bytes are made
// ready in parts at once, so that blocks cut from there do not wait on the
// system for each new page. Advice only: nothing changes where the allocator
// has no such means.
class HeapRoom {
public:
    explicit HeapRoom(qsizetype bytes, qsizetype ready_bytes = 0);
    ~HeapRoom();
    HeapRoom(const HeapRoom&) = delete;
    HeapRoom& operator=(const HeapRoom&) = delete;

private:
    bool held_ = false;
};
