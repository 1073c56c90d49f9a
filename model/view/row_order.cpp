/*
 * Keeps a sequence of row ids in consecutive blocks, so that an insert or erase shifts ids inside
 * one block rather than through the whole sequence. Access by position goes through locate(),
 * which turns the position into a block and an offset. No block is left empty between calls and
 * the block sizes add up to size_, so a single check against size_ is enough before a block is
 * indexed.
 */
#include "model/view/row_order.h"

#include "model/base/errors.h"

#include <string>

namespace tavorin {
namespace {

// Blocks start half full so that inserts rarely split them; a block that
// outgrows kMaxBlock splits in two.
constexpr std::size_t kFillBlock = 1024;
constexpr std::size_t kMaxBlock = 2048;

[[noreturn]] void ThrowOutOfBounds(std::size_t position) {
    throw ListIndexError("List index out of bounds (" + std::to_string(position) + ")");
}

} // namespace

void RowOrder::assign(std::span<const std::uint32_t> ids) {
    blocks_.clear();
    size_ = ids.size();
    for (std::size_t start = 0; start < ids.size(); start += kFillBlock) {
        const std::size_t end = std::min(ids.size(), start + kFillBlock);
        blocks_.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(start),
                             ids.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

// The block holding `position` (or the end of the last block for an insert at
// size()), and the offset inside it.
std::pair<std::size_t, std::size_t> RowOrder::locate(std::size_t position) const {
    std::size_t block = 0;
    // With blocks of 1024 and 476 ids, position 1100 gives {1, 76} and position 1024 gives {1, 0}.
    // Position 1500, the end, stays in the last block as {1, 476}.
    while (block < blocks_.size() && position >= blocks_[block].size()) {
        if (block + 1 == blocks_.size() && position == blocks_[block].size()) {
            break;
        }
        position -= blocks_[block].size();
        ++block;
    }
    return {block, position};
}

std::uint32_t RowOrder::at(std::size_t position) const {
    if (position >= size_) {
        ThrowOutOfBounds(position);
    }
    const auto [block, offset] = locate(position);
    return blocks_[block][offset];
}

void RowOrder::insert(std::size_t position, std::uint32_t id) {
    if (position > size_) {
        ThrowOutOfBounds(position);
    }
    // An empty sequence has no blocks, and the insert below needs one to go into.
    if (blocks_.empty()) {
        blocks_.emplace_back();
    }
    const auto [block, offset] = locate(position);
    auto& ids = blocks_[block];
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(offset), id);
    ++size_;
    // At 2049 ids, 1024 stay and 1025 move to the new block. Inserting into blocks_ can invalidate
    // `ids`, so it comes last.
    if (ids.size() > kMaxBlock) {
        std::vector<std::uint32_t> upper(ids.begin() + kMaxBlock / 2, ids.end());
        ids.resize(kMaxBlock / 2);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
    }
}

void RowOrder::erase(std::size_t position) {
    if (position >= size_) {
        ThrowOutOfBounds(position);
    }
    const auto [block, offset] = locate(position);
    auto& ids = blocks_[block];
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(offset));
    --size_;
    // Keeps blocks_ free of empty blocks that locate() would have to step over.
    if (ids.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
    }
}

std::vector<std::uint32_t> RowOrder::toVector() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(size_);
    for (const auto& block : blocks_) {
        ids.insert(ids.end(), block.begin(), block.end());
    }
    return ids;
}

} // namespace tavorin
