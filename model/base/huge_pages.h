#pragma once
// Large buffers filled once at a load or a save (the file's bytes, its lines,
// the rows, sort entries) are faulted in far faster on 2 MB pages: a few
// hundred page faults instead of tens of thousands, and on a virtual machine
// each fault is dear. Where the system has no huge pages, nothing changes but
// speed.

#include "model/base/fast_paths.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace tavorin {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Memory of its own for a large buffer: mapped apart, aligned to and rounded
// up to whole 2 MB pages and advised onto them, so that none of it is faulted
// in 4 KB at a time. Below kLargeFrom bytes (the huge-pages row of
// kTrickTable, model/base/fast_paths.h), or with the trick plain, the ordinary heap. Throws
// std::bad_alloc. FreeLarge tells the two apart by the address, so the trick may change while
// buffers live.
inline constexpr std::size_t kLargeFrom = TrickFrom(Trick::HugePages);
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* data, std::size_t bytes) noexcept;

// An allocator for containers that grow large (std::vector's).
template <typename T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(AllocateLarge(count * sizeof(T)));
    }
    void deallocate(T* data, std::size_t count) noexcept { FreeLarge(data, count * sizeof(T)); }
    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

// A buffer of `bytes` bytes, left as it comes (not zeroed by us).
struct LargeFree {
    std::size_t bytes = 0;
    void operator()(char* data) const noexcept { FreeLarge(data, bytes); }
};
using LargeBuffer = std::unique_ptr<char[], LargeFree>;
inline LargeBuffer AllocateLargeBuffer(std::size_t bytes) {
    return LargeBuffer(static_cast<char*>(AllocateLarge(bytes)), LargeFree{bytes});
}

} // namespace tavorin
