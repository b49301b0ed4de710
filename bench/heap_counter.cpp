// Replaces the global operator new/delete so that the workloads can weigh what their items keep on the
// heap. Each block carries its requested size just before the pointer handed out; counting requested
// bytes (not what malloc rounds up to) keeps the figures comparable across allocators.
#include "bench/heap_counter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Single-threaded process: plain counter.
std::size_t gLiveBytes = 0;

constexpr std::size_t kHeader = alignof(std::max_align_t);  // keeps the default alignment for the caller

// Plain forms pass align 0 and get kHeader; an alignment of 64 gets a 64-byte header, so the
// pointer after it is still aligned to 64. allocate() and release() must both use this, or free()
// would receive the wrong address.
std::size_t headerFor(std::size_t align) { return align > kHeader ? align : kHeader; }

// Takes memory from malloc and aligned_alloc, never from operator new, which would call back into
// here. Failure is a null return, which the nothrow forms pass on as it is.
void* allocate(std::size_t size, std::size_t align) noexcept {
    std::size_t header = headerFor(align);
    std::size_t total = header + size;
    void* base;
    if (align <= kHeader) {
        base = std::malloc(total);
    } else {
        // For size 100 and alignment 64: 64 + 100 = 164, rounded up to 192.
        total = (total + align - 1) / align * align;  // aligned_alloc wants a multiple of the alignment
        base = std::aligned_alloc(align, total);
    }
    if (!base) return nullptr;
    char* p = static_cast<char*>(base) + header;
    // The size fills the last word of the header, right below p, where release() finds it whatever
    // the header's length.
    reinterpret_cast<std::size_t*>(p)[-1] = size;
    gLiveBytes += size;
    return p;
}

void release(void* p, std::size_t align) noexcept {
    if (!p) return;
    // The size comes from the block itself, so the sized forms of delete can ignore their
    // argument.
    gLiveBytes -= static_cast<std::size_t*>(p)[-1];
    std::free(static_cast<char*>(p) - headerFor(align));
}

void* allocateOrThrow(std::size_t size, std::size_t align) {
    // A request for zero bytes still needs a distinct pointer; it counts as one byte.
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = allocate(size, align)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        // The handler may free memory, after which the loop tries again, or leave by throwing.
        handler();
    }
}

}  // namespace

namespace kap::bench {
std::size_t liveHeapBytes() { return gLiveBytes; }
}  // namespace kap::bench

void* operator new(std::size_t size) { return allocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t al) { return allocateOrThrow(size, std::size_t(al)); }
void* operator new[](std::size_t size, std::align_val_t al) { return allocateOrThrow(size, std::size_t(al)); }
// The nothrow forms try once and do not call the new handler.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size ? size : 1, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size ? size : 1, 0); }
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return allocate(size ? size : 1, std::size_t(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return allocate(size ? size : 1, std::size_t(al));
}

// Every form of delete has to be replaced along with new: release() steps back over a header that
// only allocate() writes.
void operator delete(void* p) noexcept { release(p, 0); }
void operator delete[](void* p) noexcept { release(p, 0); }
void operator delete(void* p, std::size_t) noexcept { release(p, 0); }
void operator delete[](void* p, std::size_t) noexcept { release(p, 0); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p, 0); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p, 0); }
// The alignment must equal the one given to new, since the header's length follows from it.
void operator delete(void* p, std::align_val_t al) noexcept { release(p, std::size_t(al)); }
void operator delete[](void* p, std::align_val_t al) noexcept { release(p, std::size_t(al)); }
void operator delete(void* p, std::size_t, std::align_val_t al) noexcept { release(p, std::size_t(al)); }
void operator delete[](void* p, std::size_t, std::align_val_t al) noexcept { release(p, std::size_t(al)); }
void operator delete(void* p, std::align_val_t al, const std::nothrow_t&) noexcept { release(p, std::size_t(al)); }
void operator delete[](void* p, std::align_val_t al, const std::nothrow_t&) noexcept { release(p, std::size_t(al)); }
