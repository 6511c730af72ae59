// The shown and the undone measurements of the open picture.
#pragma once

#include "measure/measure_item.h"

#include <memory>
#include <vector>

// A list of measurements that owns its items, oldest first.
class CMeasureList {
public:
    CMeasureList() = default;
    CMeasureList(const CMeasureList&) = delete;
    CMeasureList& operator=(const CMeasureList&) = delete;

    bool IsEmpty() const { return m_items.empty(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    // Item i, 0 <= i < Count().
    const CMeasureItem& At(int i) const { return *m_items[static_cast<size_t>(i)]; }
    CMeasureItem& At(int i) { return *m_items[static_cast<size_t>(i)]; }
    // The newest item, or nullptr when the list is empty.
    CMeasureItem* Last() { return m_items.empty() ? nullptr : m_items.back().get(); }
    const CMeasureItem* Last() const { return m_items.empty() ? nullptr : m_items.back().get(); }

    // Appends item (ignored when null); the list owns it from now on.
    void Append(std::unique_ptr<CMeasureItem> item);
    // Hands the newest item to the caller; nullptr when the list is empty.
    std::unique_ptr<CMeasureItem> TakeLast();
    // Deletes the newest item; false when the list was empty.
    bool RemoveLast();
    // Deletes every item.
    void Clear();

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<CMeasureItem>> m_items;
};

// The measurements shown over the open picture, in creation order (drawn in this order).
extern CMeasureList g_measurements;
// Measurements taken back by Undo, most recent last.
extern CMeasureList g_undoneMeasurements;

// The list side of Undo and Redo. undo == 1: the newest shown item moves to the end of the
// undone list; any other value: the newest undone item moves back to the end of the shown list.
// Returns true when an item moved (an empty source list moves nothing). New measurements do not
// empty the undone list, so a later Redo puts undone items back on top of them.
bool UndoRedoMeasurements(int undo, CMeasureList& shown, CMeasureList& undone);
