/*
 * Keeps the two global measurement lists. Undo and Redo each take the newest item off one list and
 * append it to the other, so both lists behave as stacks.
 */
#include "measure/measure_list.h"

CMeasureList g_measurements;
CMeasureList g_undoneMeasurements;

void CMeasureList::Append(std::unique_ptr<CMeasureItem> item)
{
    if (item)
        m_items.push_back(std::move(item));
}

std::unique_ptr<CMeasureItem> CMeasureList::TakeLast()
{
    if (m_items.empty())
        return nullptr;
    std::unique_ptr<CMeasureItem> item = std::move(m_items.back());
    m_items.pop_back();
    return item;
}

bool CMeasureList::RemoveLast()
{
    return TakeLast() != nullptr;
}

void CMeasureList::Clear()
{
    m_items.clear();
}

bool UndoRedoMeasurements(int undo, CMeasureList& shown, CMeasureList& undone)
{
    // Any value other than 1 is treated as Redo.
    CMeasureList& from = undo == 1 ? shown : undone;
    CMeasureList& to = undo == 1 ? undone : shown;
    std::unique_ptr<CMeasureItem> item = from.TakeLast();
    if (!item)
        return false;
    to.Append(std::move(item));
    return true;
}
