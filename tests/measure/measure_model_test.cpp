// The measurement record, its two lists and the list side of Undo and Redo.
#include "measure/measure_geometry.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"

#include <gtest/gtest.h>

namespace {

// An item that reports its own deletion, to check who owns it.
class WatchedItem : public CMeasureItem {
public:
    // The flag must outlive the item, because the destructor writes through this pointer.
    explicit WatchedItem(bool* deleted) : m_deleted(deleted) {}
    // The flag turns true only when the item is destroyed, so a test sees exactly when its owner
    // let it go.
    ~WatchedItem() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// Builds a default item that differs only in kind, so the order of a list can be read back through
// Kinds.
std::unique_ptr<CMeasureItem> ItemOfKind(int kind)
{
    auto item = std::make_unique<CMeasureItem>();
    item->kind = kind;
    return item;
}

// Kinds of the list, oldest first.
std::vector<int> Kinds(const CMeasureList& list)
{
    std::vector<int> kinds;
    for (const auto& item : list)
        kinds.push_back(item->kind);
    return kinds;
}

TEST(MeasureItem, ConstructorValues)
{
    const CMeasureItem item;
    EXPECT_EQ(item.kind, 0);
    EXPECT_EQ(item.penWidth, 1);
    EXPECT_EQ(item.penStyle, 0);
    EXPECT_EQ(item.penColor, 255u);
    EXPECT_TRUE(item.points.isEmpty());
    EXPECT_TRUE(item.labels.isEmpty());
    EXPECT_EQ(item.labelColor, 255u);
    EXPECT_EQ(item.lineStep, 12);
    // With no points, the label anchor reads (0, 0).
    EXPECT_EQ(item.LabelAnchor(), QPoint(0, 0));
}

TEST(MeasureItem, MadeWithTheSettingsOfItsMoment)
{
    MeasureSettings look;
    look.lineType = kPenDashDot;
    look.lineWidth = 3;
    look.lineColor = 0x00FF8000;
    look.textColor = 0x0000FF00;
    look.fontSize = 30;
    look.labelFont.lfHeight = -30;
    look.labelFont.SetFaceName(u"DejaVu Sans");

    std::unique_ptr<CMeasureItem> item =
        MakeMeasureItem(kMeasureRadiusCircle, {{10, 20}, {30, 20}, {40, 50}},
                        {QStringLiteral("R:1.000mm"), QStringLiteral("A:3.142mm2"),
                         QStringLiteral("G:6.283mm")},
                        look);
    // The settings change after the item is made; the checks below show the item kept the values
    // it was made with.
    look.lineType = kPenSolid;
    look.lineColor = 255;
    look.fontSize = 12;

    EXPECT_EQ(item->kind, kMeasureRadiusCircle);
    EXPECT_EQ(item->penStyle, kPenDashDot);
    EXPECT_EQ(item->penWidth, 3);
    EXPECT_EQ(item->penColor, 0x00FF8000u);
    EXPECT_EQ(item->labelColor, 0x0000FF00u);
    EXPECT_EQ(item->font.lfHeight, -30);
    EXPECT_EQ(item->font.FaceName(), u"DejaVu Sans");
    // Size 30 gives a step of 26, the same pair as in the LabelLineStep table below.
    EXPECT_EQ(item->lineStep, 26); // font size 30
    EXPECT_EQ(item->labels.size(), 3);
    // The label anchor is the last point, here (40, 50).
    EXPECT_EQ(item->LabelAnchor(), QPoint(40, 50));

    item->SetLabelAnchor(QPoint(7, 8));
    // SetLabelAnchor replaces only the last point; the two earlier points stay.
    EXPECT_EQ(item->points, (QList<QPoint>{{10, 20}, {30, 20}, {7, 8}}));
}

TEST(MeasureList, OwnsItsItems)
{
    bool deleted = false;
    {
        CMeasureList list;
        list.Append(std::make_unique<WatchedItem>(&deleted));
        EXPECT_EQ(list.Count(), 1);
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);

    deleted = false;
    CMeasureList list;
    list.Append(std::make_unique<WatchedItem>(&deleted));
    // Appending nullptr adds nothing, so the count stays at 1.
    list.Append(nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.RemoveLast());
    EXPECT_TRUE(deleted);
    // RemoveLast on an empty list returns false, and Last then gives nullptr.
    EXPECT_FALSE(list.RemoveLast());
    EXPECT_EQ(list.Last(), nullptr);

    deleted = false;
    list.Append(std::make_unique<WatchedItem>(&deleted));
    // TakeLast hands the item to the caller, so it lives on until taken is reset.
    std::unique_ptr<CMeasureItem> taken = list.TakeLast();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(deleted);
    taken.reset();
    EXPECT_TRUE(deleted);

    deleted = false;
    list.Append(std::make_unique<WatchedItem>(&deleted));
    list.Append(ItemOfKind(2));
    // Clear destroys every item, including the watched one.
    list.Clear();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(list.Count(), 0);
}

TEST(MeasureList, UndoAndRedoMoveTheNewestItem)
{
    CMeasureList shown;
    CMeasureList undone;
    for (int kind : {1, 2, 3})
        shown.Append(ItemOfKind(kind));

    // Mode 1 is Undo: each call moves the newest shown item to the end of undone, so undone holds
    // the newest first, {3, 2}.
    EXPECT_TRUE(UndoRedoMeasurements(1, shown, undone));
    EXPECT_TRUE(UndoRedoMeasurements(1, shown, undone));
    EXPECT_EQ(Kinds(shown), std::vector<int>{1});
    EXPECT_EQ(Kinds(undone), (std::vector<int>{3, 2}));

    // A new measurement leaves the undone list alone; Redo puts the undone items on top of it.
    shown.Append(ItemOfKind(9));
    // Redo takes the last entry of undone (2) and appends it after 9.
    EXPECT_TRUE(UndoRedoMeasurements(0, shown, undone));
    EXPECT_EQ(Kinds(shown), (std::vector<int>{1, 9, 2}));
    EXPECT_EQ(Kinds(undone), std::vector<int>{3});
    EXPECT_TRUE(UndoRedoMeasurements(7, shown, undone)); // any value but 1 is Redo
    EXPECT_EQ(Kinds(shown), (std::vector<int>{1, 9, 2, 3}));

    // Redo with nothing undone, Undo with nothing shown: nothing moves.
    EXPECT_FALSE(UndoRedoMeasurements(0, shown, undone));
    // The failed Redo left the four shown items where they were.
    EXPECT_EQ(shown.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(UndoRedoMeasurements(1, shown, undone));
    // Undo with nothing shown returns false; undone then holds all four items, most recently
    // undone last.
    EXPECT_FALSE(UndoRedoMeasurements(1, shown, undone));
    EXPECT_EQ(Kinds(undone), (std::vector<int>{3, 2, 9, 1}));
}

TEST(MeasureList, ProcessWideListsStartEmpty)
{
    // This holds only while no earlier test in this program has filled the global lists.
    EXPECT_TRUE(g_measurements.IsEmpty());
    EXPECT_TRUE(g_undoneMeasurements.IsEmpty());
}

TEST(MeasureGeometry, LabelLineStepByFontSize)
{
    // Pairs of font size and expected step; sizes of 13 and below, and of 97 and above, fall back
    // to 12.
    const std::pair<int, int> cases[] = {
        {-5, 12}, {0, 12},  {13, 12}, {14, 13}, {15, 13}, {16, 14}, {17, 16}, {19, 16},
        {20, 18}, {21, 18}, {22, 20}, {24, 20}, {25, 22}, {27, 22}, {28, 24}, {29, 24},
        {30, 26}, {32, 26}, {33, 28}, {35, 28}, {36, 30}, {37, 30}, {38, 36}, {48, 36},
        {49, 48}, {64, 48}, {65, 72}, {96, 72}, {97, 12}, {1000, 12},
    };
    // The streamed message names the font size that failed.
    for (const auto& [fontSize, step] : cases)
        EXPECT_EQ(LabelLineStep(fontSize), step) << "font size " << fontSize;
}

} // namespace
