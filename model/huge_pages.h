#pragma once
// Large buffers filled once at a load (the file's bytes, its lines, the rows)
// are faulted in far faster on 2 MB pages: a few hundred page faults instead
// of tens of thousands. Only advice: without it nothing changes but speed.

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

namespace tavorin {

// Advises the whole 2 MB pages inside [data, data + bytes); smaller buffers
// are left alone.
inline void AdviseHugePages(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (bytes < 2 * kHugePage) {
        return;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const auto first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const auto last = (start + bytes) & ~(kHugePage - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

// Reserves room for `count` elements, advised onto huge pages when large.
template <typename Vector> void ReserveOnHugePages(Vector& vector, std::size_t count) {
    vector.reserve(count);
    AdviseHugePages(vector.data(), vector.capacity() * sizeof(*vector.data()));
}

} // namespace tavorin
