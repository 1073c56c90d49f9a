/*
 * Serves small requests from the ordinary heap and large ones from an anonymous mapping of their
 * own. Nothing records which way a block came: FreeLarge works it out again from the byte count,
 * so it must be given the count AllocateLarge got.
 */
#include "model/huge_pages.h"

#include <sys/mman.h>

namespace tavorin {
namespace {

std::size_t MappedSize(std::size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kLargeFrom) {
        return ::operator new(bytes);
    }
    const std::size_t size = MappedSize(bytes);
    // One huge page more than needed, then the ends cut off to align it.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // mmap promises only small-page alignment. A start 4 KB past a 2 MB boundary loses 2 MB less 4
    // KB in front and 4 KB behind.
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
    if (bytes < kLargeFrom) {
        ::operator delete(data);
        return;
    }
    ::munmap(data, MappedSize(bytes));
}

} // namespace tavorin
