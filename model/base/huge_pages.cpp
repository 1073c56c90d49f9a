#include "model/base/huge_pages.h"

#include <sys/mman.h>

namespace tavorin {
namespace {

std::size_t MappedSize(std::size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// Heap blocks are handed out this far past a 64-byte boundary, so that none
// is ever 2 MB aligned as every mapped one is: the address alone tells
// FreeLarge how a buffer was taken.
constexpr std::size_t kHeapAlign = 64;
constexpr std::size_t kHeapOffset = 16;

void* AllocateFromHeap(std::size_t bytes) {
    auto* block =
        static_cast<char*>(::operator new (bytes + kHeapOffset, std::align_val_t{kHeapAlign}));
    return block + kHeapOffset;
}

} // namespace

void* AllocateLarge(std::size_t bytes) {
    if (!CurrentFastPaths().runs(Trick::HugePages, bytes)) {
        return AllocateFromHeap(bytes);
    }
    const std::size_t size = MappedSize(bytes == 0 ? 1 : bytes);
    // One huge page more than needed, then the ends cut off to align it.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const auto aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) {
        ::munmap(mapped, aligned - start);
    }
    const std::uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) {
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    }
    void* data = reinterpret_cast<void*>(aligned);
    ::madvise(data, size, MADV_HUGEPAGE);
    return data;
}

void FreeLarge(void* data, std::size_t bytes) noexcept {
    if (data == nullptr) {
        return;
    }
    if (reinterpret_cast<std::uintptr_t>(data) % kHugePage != 0) {
        ::operator delete (static_cast<char*>(data) - kHeapOffset, std::align_val_t{kHeapAlign});
        return;
    }
    ::munmap(data, MappedSize(bytes == 0 ? 1 : bytes));
}

} // namespace tavorin
