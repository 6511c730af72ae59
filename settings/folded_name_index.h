// An index from names, matched without regard to case, to their positions in a list the caller
// keeps. Open addressing over the names' folded hashes: adding and finding take constant time
// on average and allocate only when the table grows.
#pragma once

#include <QStringView>

#include <cstddef>
#include <vector>

class CFoldedNameIndex {
public:
    // Position of the name whose folded hash is hash and that sameName(position) confirms, or -1.
    template <typename SameName>
    qsizetype Find(size_t hash, SameName&& sameName) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask; m_slots[slot] >= 0; slot = (slot + 1) & mask) {
            const qsizetype position = m_slots[slot];
            if (m_hashes[static_cast<size_t>(position)] == hash && sameName(position))
                return position;
        }
        return -1;
    }
    // Adds the next position (0, 1, 2, ... in order), a name not yet in the index.
    void Add(size_t hash);
    void Clear();
    // Makes room for count positions in all, so that adding up to them allocates nothing.
    void Reserve(size_t count);

private:
    void Place(qsizetype position);
    void Rehash(size_t slotCount);

    std::vector<qsizetype> m_slots; // a power of two of them; -1 when free
    std::vector<size_t> m_hashes;   // by position
};
