/*
 * Shows the library folder as a tree with two roots, Image and Video, holding the picture and clip
 * files of the last scan sorted by label. It turns selection and double-click into signals that
 * carry the file's path. ScanLibrary always refills the tree and starts watching the folder. After
 * that, each folder change restarts a single-shot timer whose timeout runs Rescan, which rebuilds
 * the tree only when the names differ and then restores the selected line and the scroll position.
 */
#include "library/ui/clibrarytree.h"

#include "platform/file_name.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

constexpr int kRootImage = 0;
constexpr int kPictureImage = 1;
constexpr int kClipImage = 2;

// Labels in the tree's order: without regard to case, ties by code units, so that the order
// does not depend on the desktop's locale.
bool LabelLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // Example: "a.jpg" and "A.jpg" compare equal when case is folded, so code units decide and
    // "A.jpg" ('A' is 65) comes before "a.jpg" (97); "b.JPG" follows both.
    return folded != 0 ? folded < 0 : a < b;
}

// The role of a file item's name as listed: the text that opens the file, which differs from
// the label for a name that is not valid UTF-8.
constexpr int kNameRole = Qt::UserRole;

QTreeWidgetItem* NewItem(const QString& label, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setIcon(0, icon);
    return item;
}

// The name an item stands for: its kept name, or its label.
QString ItemName(const QTreeWidgetItem* item)
{
    const QVariant name = item->data(0, kNameRole);
    return name.isValid() ? name.toString() : item->text(0);
}

QTreeWidgetItem* NewFileItem(const QString& name, const QIcon& icon)
{
    const QString label = DisplayFileName(name);
    QTreeWidgetItem* item = NewItem(label, icon);
    // The listed name is stored only when it differs from the label; otherwise ItemName falls back
    // to the label.
    if (label != name)
        item->setData(0, kNameRole, name);
    return item;
}

void AddSortedChildren(QTreeWidgetItem* root, QStringList names, const QIcon& icon)
{
    // Sorted by the label the user sees, not by the listed name.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return LabelLess(DisplayFileName(a), DisplayFileName(b));
    });
    QList<QTreeWidgetItem*> children;
    children.reserve(names.size());
    for (const QString& name : names)
        children.append(NewFileItem(name, icon));
    root->addChildren(children);
    root->setExpanded(true);
}

// The same names, whatever order the folder returned them in.
bool SameNames(QStringList a, QStringList b)
{
    if (a.size() != b.size())
        return false;
    // Comparing sorted copies ignores folder order, but a duplicate name still counts.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

}  // namespace

CLibraryTree::CLibraryTree(QTreeWidget* tree, QObject* parent)
    : QObject(parent),
      m_tree(tree),
      m_images{QIcon(QStringLiteral(":/icons/tree/208.svg")),
               QIcon(QStringLiteral(":/icons/tree/214.svg")),
               QIcon(QStringLiteral(":/icons/tree/209.svg"))}
{
    m_tree->setIconSize(QSize(16, 16));
}

void CLibraryTree::ScanLibrary()
{
    m_listing = ::ScanLibrary(m_folder);
    FillTree();
    Watch();
}

bool CLibraryTree::IsWatching() const
{
    return m_watcher != nullptr;
}

void CLibraryTree::Watch()
{
    if (m_watcher == nullptr) {
        m_watcher = new QFileSystemWatcher(this);
        m_rescanTimer = new QTimer(this);
        m_rescanTimer->setSingleShot(true);
        m_rescanTimer->setInterval(kRescanDelay);
        // A copy of many files changes the folder many times: one rescan after the last.
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_rescanTimer,
                qOverload<>(&QTimer::start));
        connect(m_rescanTimer, &QTimer::timeout, this, &CLibraryTree::Rescan);
    }
    // Nothing is done when exactly this folder is watched. Otherwise every old path is dropped,
    // and a missing folder is not added, so a later call tries again.
    if (m_watcher->directories() == QStringList{m_folder})
        return;
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    if (QFileInfo(m_folder).isDir())
        m_watcher->addPath(m_folder);
}

void CLibraryTree::Rescan()
{
    // Watch runs first, so a folder that was not being watched, for example because it was missing
    // at the last scan, is added before it is read.
    Watch();
    LibraryListing listing = ::ScanLibrary(m_folder);
    // With the same names the tree is left as it is, selection, expansion and scroll included.
    if (SameNames(listing.pictureNames, m_listing.pictureNames)
        && SameNames(listing.clipNames, m_listing.clipNames))
        return;
    m_listing = std::move(listing);
    // The selected line by its root and label; the view keeps its place.
    QTreeWidgetItem* current = m_tree->currentItem();
    const bool selected = current != nullptr && current->isSelected();
    // The value is -1 when nothing is current. Otherwise it is the top-level index of the line or
    // of its root: 0 for Image and 1 for Video, the order in which FillTree adds them.
    const int root = current == nullptr ? -1
                     : current->parent() == nullptr
                         ? m_tree->indexOfTopLevelItem(current)
                         : m_tree->indexOfTopLevelItem(current->parent());
    const bool isRoot = current != nullptr && current->parent() == nullptr;
    const QString label = current != nullptr ? ItemName(current) : QString();
    const int scroll = m_tree->verticalScrollBar()->value();
    {
        // The same line selected again is no new selection; a line that went leaves none.
        const QSignalBlocker blocker(m_tree);
        FillTree();
        QTreeWidgetItem* again = nullptr;
        if (QTreeWidgetItem* parent = root >= 0 ? Root(root) : nullptr) {
            if (isRoot)
                again = parent;
            // A file line is found again by name under the same root. If that file is gone, again
            // stays null and nothing is made current.
            for (int i = 0; !isRoot && i < parent->childCount(); ++i) {
                if (ItemName(parent->child(i)) == label)
                    again = parent->child(i);
            }
        }
        if (again != nullptr) {
            m_tree->setCurrentItem(again);
            again->setSelected(selected);
        }
    }
    m_tree->verticalScrollBar()->setValue(scroll);
    emit listingChanged();
}

void CLibraryTree::FillTree()
{
    // Updates stay off while the tree is cleared and refilled, so it is painted once.
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    QTreeWidgetItem* image = NewItem(QStringLiteral("Image"), m_images[kRootImage]);
    QTreeWidgetItem* video = NewItem(QStringLiteral("Video"), m_images[kRootImage]);
    m_tree->addTopLevelItems({image, video});
    AddSortedChildren(image, m_listing.pictureNames, m_images[kPictureImage]);
    AddSortedChildren(video, m_listing.clipNames, m_images[kClipImage]);
    m_tree->setUpdatesEnabled(true);
}

QTreeWidgetItem* CLibraryTree::Root(int index) const
{
    return m_tree->topLevelItem(index);
}

QString CLibraryTree::SelectedLabel() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return {};
    // Only the first selected line counts; with none selected, the name is empty.
    return ItemName(selected.first());
}

QString CLibraryTree::PathOf(const QString& label) const
{
    // An empty label gives the folder with a trailing '/', which is the path OnSelChanged sends
    // when nothing is selected.
    return m_folder + QLatin1Char('/') + label;
}

void CLibraryTree::OnSelChanged()
{
    const QString label = SelectedLabel();
    const QString path = PathOf(label);
    // The root labels "Image" and "Video" end in neither suffix, so a root line, like an empty
    // selection, emits rootSelected.
    if (IsPictureName(label))
        emit pictureSelected(path);
    else if (IsClipName(label))
        emit clipSelected(path);
    else
        emit rootSelected(path);
}

void CLibraryTree::OnDblClk()
{
    const QString label = SelectedLabel();
    const QString path = PathOf(label);
    // Double-clicking a root emits rootSelected, the same as selecting it.
    if (IsPictureName(label))
        emit pictureActivated(path);
    else if (IsClipName(label))
        emit clipActivated(path);
    else
        emit rootSelected(path);
}
