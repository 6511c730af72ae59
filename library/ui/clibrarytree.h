// The library tree (control 1000): two root items, "Image" with the library's pictures and
// "Video" with its clips, each child labelled with its file name. Every action builds the path
// from the library folder and the item's name: its label, or, for a name that is not valid
// UTF-8 (shown with replacement characters), the name as listed, kept with the item.
#pragma once

#include "library/library_scan.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class CLibraryTree : public QObject {
    Q_OBJECT
public:
    // Works on tree, which the caller owns and which outlives this object.
    explicit CLibraryTree(QTreeWidget* tree, QObject* parent = nullptr);

    // The library picture folder whose files are listed; paths are folder + "/" + label.
    void SetFolder(const QString& folder) { m_folder = folder; }
    const QString& Folder() const { return m_folder; }

    // Load: lists the folder (one level, pictures and clips) and rebuilds the tree. From then on
    // the tree follows the folder: files that other programs add or remove appear and
    // disappear within a second (kRescanDelay after the folder last changed), and the selected
    // item stays selected without a new selection notice.
    void ScanLibrary();
    static constexpr int kRescanDelay = 250;  // milliseconds
    // True once a scan has started the watching of the folder.
    bool IsWatching() const;
    // Rebuilds the tree from the name lists: roots "Image" and "Video", children sorted by
    // label, both expanded.
    void FillTree();

    // The folder as of the last scan.
    const QStringList& PictureNames() const { return m_listing.pictureNames; }
    const QStringList& ClipNames() const { return m_listing.clipNames; }
    int PictureCount() const { return static_cast<int>(m_listing.pictureNames.size()); }
    int ClipCount() const { return static_cast<int>(m_listing.clipNames.size()); }

    // The image list: 0 the roots, 1 a picture, 2 a clip.
    const QList<QIcon>& Images() const { return m_images; }
    QTreeWidget* Tree() const { return m_tree; }
    // The root item "Image" (0) or "Video" (1), or nullptr before the first FillTree.
    QTreeWidgetItem* Root(int index) const;

    // Handlers of the tree's notifications: selection changed, double click, right click.
    void OnSelChanged();
    void OnDblClk();
    int OnRClick() { return 0; }

signals:
    // The path of the selected or double-clicked item: folder + "/" + its label.
    void pictureSelected(const QString& path);
    void clipSelected(const QString& path);
    // A root item, or no item, was selected or double-clicked: only the current path changes.
    void rootSelected(const QString& path);
    void pictureActivated(const QString& path);
    void clipActivated(const QString& path);
    // The tree was rebuilt because the folder changed on disk.
    void listingChanged();

private:
    // The name of the selected item (its label or its kept name), empty when none is selected.
    QString SelectedLabel() const;
    QString PathOf(const QString& label) const;
    // Watches the folder (again, when it was made anew).
    void Watch();
    // Lists the folder again; rebuilds the tree, keeping the selection, when its names changed.
    void Rescan();

    QTreeWidget* m_tree;
    QString m_folder;
    LibraryListing m_listing;
    QList<QIcon> m_images;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_rescanTimer = nullptr;
};
