/*
 * Implements the index's linear-probing table. Add appends a hash and places its position, Rehash
 * rebuilds all slots from the stored hashes, and Reserve grows the slots in advance. The slot
 * count stays a power of two, at least 16, so hash & mask picks the start slot, and at most half
 * the slots are used, so a probe always ends at a free slot.
 */
#include "settings/folded_name_index.h"

#include <algorithm>

void CFoldedNameIndex::Add(size_t hash)
{
    m_hashes.push_back(hash);
    // At most half the slots are taken, so that probes stay short.
    if (m_hashes.size() * 2 > m_slots.size()) {
        // The first Add grows 0 slots to 16. For the ninth hash, 18 > 16 doubles the table to 32.
        // Rehash then places every position including the new one, so Place is skipped.
        Rehash(std::max<size_t>(16, m_slots.size() * 2));
        return;
    }
    Place(static_cast<qsizetype>(m_hashes.size() - 1));
}

void CFoldedNameIndex::Rehash(size_t slotCount)
{
    m_slots.assign(slotCount, -1);
    for (size_t position = 0; position < m_hashes.size(); ++position)
        Place(static_cast<qsizetype>(position));
}

void CFoldedNameIndex::Clear()
{
    m_slots.clear();
    m_hashes.clear();
}

void CFoldedNameIndex::Place(qsizetype position)
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = m_hashes[static_cast<size_t>(position)] & mask;
    while (m_slots[slot] >= 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = position;
}

void CFoldedNameIndex::Reserve(size_t count)
{
    m_hashes.reserve(count);
    size_t slotCount = std::max<size_t>(16, m_slots.size());
    while (count * 2 > slotCount)
        slotCount *= 2;
    if (slotCount != m_slots.size())
        Rehash(slotCount);
}
