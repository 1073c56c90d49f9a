#pragma once
// A sequence of row indices with fast access, insertion and removal by
// position (blocks of bounded size), so deleting or moving rows one by one in
// a list of a million stays cheap.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tavorin {

class RowOrder {
public:
    void assign(std::span<const std::uint32_t> ids);
    std::size_t size() const { return size_; }
    std::uint32_t at(std::size_t position) const;
    void insert(std::size_t position, std::uint32_t id);
    void erase(std::size_t position);
    std::vector<std::uint32_t> toVector() const;
    // Every id in order: a whole pass costs no more than the ids, where
    // at() walks the blocks each time.
    template <typename Visit> void forEach(const Visit& visit) const {
        for (const auto& block : blocks_) {
            for (const std::uint32_t id : block) {
                visit(id);
            }
        }
    }

private:
    std::pair<std::size_t, std::size_t> locate(std::size_t position) const;

    std::vector<std::vector<std::uint32_t>> blocks_;
    std::size_t size_ = 0;
};

} // namespace tavorin
