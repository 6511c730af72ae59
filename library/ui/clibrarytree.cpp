#include "library/ui/clibrarytree.h"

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
    return folded != 0 ? folded < 0 : a < b;
}

QTreeWidgetItem* NewItem(const QString& label, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setIcon(0, icon);
    return item;
}

void AddSortedChildren(QTreeWidgetItem* root, QStringList names, const QIcon& icon)
{
    std::sort(names.begin(), names.end(), LabelLess);
    QList<QTreeWidgetItem*> children;
    children.reserve(names.size());
    for (const QString& name : names)
        children.append(NewItem(name, icon));
    root->addChildren(children);
    root->setExpanded(true);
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
}

void CLibraryTree::FillTree()
{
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
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

QString CLibraryTree::PathOf(const QString& label) const
{
    return m_folder + QLatin1Char('/') + label;
}

void CLibraryTree::OnSelChanged()
{
    const QString label = SelectedLabel();
    const QString path = PathOf(label);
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
    if (IsPictureName(label))
        emit pictureActivated(path);
    else if (IsClipName(label))
        emit clipActivated(path);
    else
        emit rootSelected(path);
}
