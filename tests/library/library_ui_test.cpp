// The library tree, the thumbnail box and the message dialog offscreen, driven by real mouse
// and key events.
#include "library/ui/clibrarytree.h"
#include "library/ui/cthumbnailbox.h"
#include "tests/library/library_fixtures.h"
#include "ui_common/cmessagedlg.h"

#include "image/picture.h"
#include "resources/lensora_resources.h"
#include "ui_common/dialog_units.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A window with the tree and the thumbnail box as the main window places them.
struct LibraryWindow {
    // Lays out a 200 x 520 window with the tree at the top and the box below it. CLibraryTree
    // fills the given tree. show lets grab and the QTest mouse events work offscreen.
    LibraryWindow()
    {
        window.resize(200, 520);
        tree = new QTreeWidget(&window);
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(false);
        tree->setGeometry(10, 10, 165, 330);
        box = new CThumbnailBox(&window);
        // 165 x 160, so the box's last pixel is (164, 159), which the stretch check reads.
        box->setGeometry(10, 350, 165, 160);
        library = new CLibraryTree(tree, &window);
        window.show();
    }

    // Finds a child of root number root by its label; returns nullptr if that root is missing or
    // no label matches, and the first match wins.
    QTreeWidgetItem* Child(int root, const QString& label) const
    {
        QTreeWidgetItem* parent = library->Root(root);
        for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == label)
                return parent->child(i);
        }
        return nullptr;
    }

    // The item's centre in the tree's viewport.
    QPoint Centre(QTreeWidgetItem* item) const
    {
        // Scrolling first makes visualItemRect give a real rectangle for items below the visible
        // area, so the click lands on the item.
        tree->scrollToItem(item);
        return tree->visualItemRect(item).center();
    }

    void Click(QTreeWidgetItem* item) const
    {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(item));
    }

    // A real double click: press, release, double click, release through the window.
    void DoubleClick(QTreeWidgetItem* item) const
    {
        // mouseDClick on a QWindow takes window coordinates, so the viewport point is mapped up to
        // the top-level widget first.
        const QPoint point = tree->viewport()->mapTo(&window, Centre(item));
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    }

    // Paints the box into a pixmap and reads its centre, so the colour is what the box actually
    // draws.
    QColor BoxCentre() const { return box->grab().toImage().pixelColor(box->rect().center()); }

    QWidget window;
    QTreeWidget* tree = nullptr;
    CThumbnailBox* box = nullptr;
    CLibraryTree* library = nullptr;
};

// Keeps tree order, so comparing the list also checks the sorting.
QStringList Labels(QTreeWidgetItem* root)
{
    QStringList labels;
    for (int i = 0; i < root->childCount(); ++i)
        labels << root->child(i)->text(0);
    return labels;
}

// A fixed 16 x 16 ARGB32 image makes icons from different sources comparable pixel for pixel.
QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// QtTest runs each private slot as a test; init runs before each test and gives it a fresh
// temporary folder.
class LibraryUiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitLensoraResources();
        // The message-box captions and dialog titles checked below must equal this display name.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Lensora Pro"));
    }

    void init()
    {
        // Replacing the unique_ptr deletes the previous test's folder along with its files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void loadListsPicturesAndClipsSortedAndExpanded()
    {
        QVERIFY(WriteJpeg(Path("x.jpg"), 8, 8, Qt::red));
        QVERIFY(WriteBytes(Path("notajpg"), "data"));
        QVERIFY(WriteBytes(Path("y.jpeg"), "data"));
        QVERIFY(WriteBytes(Path("clip.avi"), "data"));
        QVERIFY(WriteBytes(Path("B clip.AVI"), "data"));
        QVERIFY(WriteBytes(Path("a.JPG"), "data"));
        QVERIFY(WriteBytes(Path("Zed.jpg"), "data"));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.jpg")));
        QVERIFY(WriteBytes(Path("sub/deep.jpg"), "data"));

        LibraryWindow w;
        w.library->SetFolder(m_dir->path());
        // SetFolder alone builds nothing; only ScanLibrary creates the two roots.
        QCOMPARE(w.tree->topLevelItemCount(), 0);
        w.library->ScanLibrary();

        QCOMPARE(w.tree->topLevelItemCount(), 2);
        QTreeWidgetItem* image = w.library->Root(0);
        QTreeWidgetItem* video = w.library->Root(1);
        QCOMPARE(image->text(0), QStringLiteral("Image"));
        QCOMPARE(video->text(0), QStringLiteral("Video"));
        // Case-insensitive order: "Zed.jpg" comes after "x.jpg" and "B clip.AVI" before
        // "clip.avi"; y.jpeg, the folder folder.jpg and sub/deep.jpg are left out.
        QCOMPARE(Labels(image), (QStringList{QStringLiteral("a.JPG"), QStringLiteral("notajpg"),
                                             QStringLiteral("x.jpg"), QStringLiteral("Zed.jpg")}));
        QCOMPARE(Labels(video), (QStringList{QStringLiteral("B clip.AVI"),
                                             QStringLiteral("clip.avi")}));
        QVERIFY(image->isExpanded());
        QVERIFY(video->isExpanded());
        QCOMPARE(w.library->PictureCount(), 4);
        QCOMPARE(w.library->ClipCount(), 2);

        // The project's own icons: folder for the roots, picture and clip for the children.
        const QImage rootIcon = IconImage(QIcon(QStringLiteral(":/icons/tree/208.svg")));
        const QImage pictureIcon = IconImage(QIcon(QStringLiteral(":/icons/tree/214.svg")));
        const QImage clipIcon = IconImage(QIcon(QStringLiteral(":/icons/tree/209.svg")));
        QVERIFY(!rootIcon.isNull() && !pictureIcon.isNull() && !clipIcon.isNull());
        // The three icons must differ, or the per-item checks below could pass with the wrong
        // icon.
        QVERIFY(rootIcon != pictureIcon && pictureIcon != clipIcon && rootIcon != clipIcon);
        QCOMPARE(IconImage(image->icon(0)), rootIcon);
        QCOMPARE(IconImage(video->icon(0)), rootIcon);
        QCOMPARE(IconImage(image->child(0)->icon(0)), pictureIcon);
        QCOMPARE(IconImage(video->child(0)->icon(0)), clipIcon);

        // A file added later is listed by the next Load at once; Load twice keeps two roots.
        QVERIFY(WriteBytes(Path("new.jpg"), "data"));
        // Checked right after the write, before any event is processed, so the old count of four
        // still holds.
        QCOMPARE(image->childCount(), 4);
        w.library->ScanLibrary();
        QCOMPARE(w.tree->topLevelItemCount(), 2);
        // Five: the four earlier pictures plus new.jpg, still under exactly two top-level items.
        QCOMPARE(w.library->Root(0)->childCount(), 5);
    }

    // Once loaded, the tree follows files that others add, remove and rename in the folder,
    // keeping the selected line selected without a new selection notice.
    void treeFollowsTheFolderKeepingTheSelection()
    {
        QVERIFY(WriteJpeg(Path("a.jpg"), 8, 8, Qt::red));
        QVERIFY(WriteJpeg(Path("c.jpg"), 8, 8, Qt::green));
        QVERIFY(WriteBytes(Path("clip.avi"), "data"));
        LibraryWindow w;
        // The test itself connects selection changes to OnSelChanged, so the pictureSelected
        // counts come from that slot.
        connect(w.tree, &QTreeWidget::itemSelectionChanged, w.library, &CLibraryTree::OnSelChanged);
        QSignalSpy selected(w.library, &CLibraryTree::pictureSelected);
        QSignalSpy roots(w.library, &CLibraryTree::rootSelected);
        QSignalSpy changed(w.library, &CLibraryTree::listingChanged);
        w.library->SetFolder(m_dir->path());
        // Watching starts with ScanLibrary, not with SetFolder.
        QVERIFY(!w.library->IsWatching());
        w.library->ScanLibrary();
        QVERIFY(w.library->IsWatching());
        w.Click(w.Child(0, QStringLiteral("c.jpg")));
        // One click gives one pictureSelected; the steps below must not add to it.
        QCOMPARE(selected.count(), 1);

        const auto labels = [&w](int root) { return Labels(w.library->Root(root)); };
        const auto selectedLabel = [&w] {
            const QList<QTreeWidgetItem*> items = w.tree->selectedItems();
            return items.isEmpty() ? QString() : items.first()->text(0);
        };
        // One change to the folder, with the lists and the selected label expected once the tree
        // catches up; an empty selected means no line is selected, since a null QString compares
        // equal to "".
        struct Step {
            const char* what;
            std::function<bool()> change;
            QStringList pictures, clips;
            QString selected;
        };
        // The steps build on each other: b.jpg and d.AVI are added, a.jpg is removed, notes.txt is
        // added unlisted while clip.avi goes, and then renaming the selected c.jpg to e.jpg clears
        // the selection.
        const Step steps[] = {
            {"added", [this] { return WriteJpeg(Path("b.jpg"), 8, 8, Qt::blue)
                                      && WriteBytes(Path("d.AVI"), "data"); },
             {"a.jpg", "b.jpg", "c.jpg"}, {"clip.avi", "d.AVI"}, "c.jpg"},
            {"removed", [this] { return QFile::remove(Path("a.jpg")); },
             {"b.jpg", "c.jpg"}, {"clip.avi", "d.AVI"}, "c.jpg"},
            {"not a picture", [this] { return WriteBytes(Path("notes.txt"), "x")
                                              && QFile::remove(Path("clip.avi")); },
             {"b.jpg", "c.jpg"}, {"d.AVI"}, "c.jpg"},
            {"selected one renamed", [this] { return QFile::rename(Path("c.jpg"), Path("e.jpg")); },
             {"b.jpg", "e.jpg"}, {"d.AVI"}, ""},
        };
        for (const Step& step : steps) {
            // The count is taken before the change, so each step waits for a listingChanged notice
            // of its own.
            const int before = changed.count();
            QVERIFY2(step.change(), step.what);
            // Up to 10 s, because file-system notices arrive asynchronously; QTRY keeps processing
            // events while it polls.
            QTRY_VERIFY_WITH_TIMEOUT(changed.count() > before, 10000);
            // The labels are polled as well, since one notice may come before the second of a
            // step's two changes is seen.
            QTRY_COMPARE_WITH_TIMEOUT(labels(0), step.pictures, 10000);
            QCOMPARE(labels(1), step.clips);
            QCOMPARE(selectedLabel(), step.selected);
            QVERIFY(w.library->Root(0)->isExpanded() && w.library->Root(1)->isExpanded());
        }
        // Keeping or losing the selected line told nobody of a new selection.
        QCOMPARE(selected.count(), 1);
        QCOMPARE(roots.count(), 0);
    }

    void folderThatCannotBeListedGivesTwoRoots_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("unreadable") << QStringLiteral("unreadable");
    }

    void folderThatCannotBeListedGivesTwoRoots()
    {
        QFETCH(QString, kind);
        // In the "missing" row nothing is created at this path.
        const QString folder = Path("Picture");
        if (kind == QStringLiteral("file")) {
            // A regular file named Picture, whose content looks like a picture name.
            QVERIFY(WriteBytes(folder, "x.jpg"));
        } else if (kind == QStringLiteral("unreadable")) {
            if (::geteuid() == 0)
                QSKIP("the super-user reads every folder");
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(WriteBytes(folder + QStringLiteral("/x.jpg"), "data"));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0), 0);
        }
        LibraryWindow w;
        w.library->SetFolder(folder);
        // The permissions are restored right after the scan and before any check that could end
        // the test, so the folder stays removable.
        w.library->ScanLibrary();
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        // Both roots still appear, each with no children.
        QCOMPARE(w.tree->topLevelItemCount(), 2);
        QCOMPARE(w.library->Root(0)->childCount(), 0);
        QCOMPARE(w.library->Root(1)->childCount(), 0);
        // The failure is silent: no dialog is left open.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void clickingShowsTheThumbnailOrChangesOnlyThePath()
    {
        // 40 x 30 is smaller than the box, so the width check and the corner checks below can tell
        // the stretch from the source size.
        QVERIFY(WriteJpeg(Path("red.jpg"), 40, 30, QColor(220, 20, 20)));
        QVERIFY(WriteJpeg(Path("blue.JPG"), 40, 30, QColor(20, 20, 220)));
        QVERIFY(WriteBytes(Path("clip.avi"), "data"));
        LibraryWindow w;
        w.library->SetFolder(m_dir->path());
        w.library->ScanLibrary();
        // A click then runs from the selection change through OnSelChanged and pictureSelected to
        // ShowPicture with the emitted path.
        connect(w.tree, &QTreeWidget::itemSelectionChanged, w.library, &CLibraryTree::OnSelChanged);
        connect(w.library, &CLibraryTree::pictureSelected, w.box, &CThumbnailBox::ShowPicture);
        QSignalSpy pictures(w.library, &CLibraryTree::pictureSelected);
        QSignalSpy clips(w.library, &CLibraryTree::clipSelected);
        QSignalSpy roots(w.library, &CLibraryTree::rootSelected);
        // Before any picture the box is exactly black, with tolerance 0.
        QVERIFY(Near(w.BoxCentre(), Qt::black, 0));

        w.Click(w.Child(0, QStringLiteral("red.jpg")));
        QCOMPARE(pictures.count(), 1);
        QCOMPARE(pictures.last().at(0).toString(), Path("red.jpg"));
        QVERIFY(w.box->Preview() != nullptr);
        // Preview keeps the decoded picture at its own size, 40 wide, while the box is 165 wide.
        QCOMPARE(w.box->Preview()->GetWidth(), 40);
        // Stretched to the whole box.
        const QImage shown = w.box->grab().toImage();
        // The box's first and last pixels are both red, so the 40 x 30 picture fills the whole 165
        // x 160 box; the default tolerance absorbs JPEG error.
        QVERIFY(Near(shown.pixelColor(0, 0), QColor(220, 20, 20)));
        QVERIFY(Near(shown.pixelColor(164, 159), QColor(220, 20, 20)));

        w.Click(w.Child(0, QStringLiteral("blue.JPG")));
        QCOMPARE(pictures.count(), 2);
        QVERIFY(Near(w.BoxCentre(), QColor(20, 20, 220)));

        // A root item: only the path; the thumbnail stays and no message appears.
        w.Click(w.library->Root(0));
        QCOMPARE(roots.count(), 1);
        // The root's path is the folder joined with its label, although no file "Image" exists
        // there.
        QCOMPARE(roots.last().at(0).toString(), Path("Image"));
        QVERIFY(Near(w.BoxCentre(), QColor(20, 20, 220)));

        // A clip: its own signal; the thumbnail stays as it is until the clip branch shows
        // the clip's first frame.
        w.Click(w.Child(1, QStringLiteral("clip.avi")));
        QCOMPARE(clips.count(), 1);
        QCOMPARE(clips.last().at(0).toString(), Path("clip.avi"));
        // Still two, so a clip click never emits pictureSelected.
        QCOMPARE(pictures.count(), 2);
        QVERIFY(Near(w.BoxCentre(), QColor(20, 20, 220)));
    }

    void doubleClickActivatesPicturesAndClips()
    {
        QVERIFY(WriteJpeg(Path("x.jpg"), 8, 8, Qt::green));
        QVERIFY(WriteBytes(Path("clip.avi"), "data"));
        LibraryWindow w;
        w.library->SetFolder(m_dir->path());
        w.library->ScanLibrary();
        // Double clicks reach OnDblClk only through this connection.
        connect(w.tree, &QTreeWidget::itemDoubleClicked, w.library, &CLibraryTree::OnDblClk);
        QSignalSpy pictures(w.library, &CLibraryTree::pictureActivated);
        QSignalSpy clips(w.library, &CLibraryTree::clipActivated);
        QSignalSpy roots(w.library, &CLibraryTree::rootSelected);

        w.DoubleClick(w.Child(0, QStringLiteral("x.jpg")));
        QCOMPARE(pictures.count(), 1);
        QCOMPARE(pictures.last().at(0).toString(), Path("x.jpg"));
        w.DoubleClick(w.Child(1, QStringLiteral("clip.avi")));
        QCOMPARE(clips.count(), 1);
        QCOMPARE(clips.last().at(0).toString(), Path("clip.avi"));
        // A double click on a root emits rootSelected, not an activation, carrying folder/Video.
        w.DoubleClick(w.library->Root(1));
        QCOMPARE(roots.count(), 1);
        QCOMPARE(roots.last().at(0).toString(), Path("Video"));
        QCOMPARE(pictures.count(), 1);
        QCOMPARE(w.library->OnRClick(), 0);
    }

    void pictureThatDoesNotDecodeGivesTheMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("this is text, not a picture");
        // The data function's own temporary folder is removed when the function returns; the
        // truncated row copies its first 40 bytes before then.
        QTemporaryDir dir;
        QVERIFY(WriteJpeg(dir.filePath(QStringLiteral("whole.jpg")), 64, 64, Qt::yellow));
        // Not a regular file: nothing is read (a pipe would block for ever).
        QTest::newRow("a pipe") << QByteArray("pipe");
        QTest::newRow("a folder") << QByteArray("folder");
        QTest::newRow("missing") << QByteArray("missing");
        // The first 40 bytes of a 64 x 64 JPEG, so decoding starts but cannot finish.
        QTest::newRow("truncated JPEG")
            << ReadBytes(dir.filePath(QStringLiteral("whole.jpg"))).left(40);
    }

    void pictureThatDoesNotDecodeGivesTheMessage()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(WriteJpeg(Path("good.jpg"), 16, 16, Qt::yellow));
        // "pipe", "folder" and "missing" are markers, not content: they choose what bad.jpg
        // becomes, and "missing" creates nothing.
        if (bytes == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(Path("bad.jpg")).constData(), 0600), 0);
        else if (bytes == "folder")
            QVERIFY(QDir().mkdir(Path("bad.jpg")));
        else if (bytes != "missing")
            QVERIFY(WriteBytes(Path("bad.jpg"), bytes));
        LibraryWindow w;
        // A good picture is shown first, so the checks below prove the failure clears an existing
        // preview.
        QVERIFY(w.box->ShowPicture(Path("good.jpg")));
        QVERIFY(Near(w.BoxCentre(), Qt::yellow));

        QString caption;
        QString text;
        // Must exist before ShowPicture, because the message box blocks inside that call; it reads
        // and clicks Ok on a QMessageBox and closes any other modal so the test cannot hang.
        ModalAnswer answer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box != nullptr) {
                caption = box->windowTitle();
                text = box->text();
                ClickButton(box->button(QMessageBox::Ok));
            } else {
                modal->close();
            }
        });
        QVERIFY(!w.box->ShowPicture(Path("bad.jpg")));
        QVERIFY(answer.answered());
        QCOMPARE(text, QStringLiteral("Image Loaded fail!"));
        QCOMPARE(caption, QStringLiteral("Lensora Pro"));
        // The failed load also released the good preview shown before.
        QCOMPARE(w.box->Preview(), nullptr);
        // The empty (black) box from its next repaint on.
        QVERIFY(Near(w.BoxCentre(), Qt::black, 0));
    }

    void bmpNamedJpgShowsAsTheBmpItIs()
    {
        // The picture library finds the format by the content when the name's does not fit.
        QVERIFY(WriteBmp(Path("real.bmp"), 16, 16, Qt::magenta));
        // WriteBmp writes real BMP content; the rename puts it under a .jpg name.
        QVERIFY(QFile::rename(Path("real.bmp"), Path("bmp.jpg")));
        LibraryWindow w;
        QVERIFY(w.box->ShowPicture(Path("bmp.jpg")));
        QVERIFY(Near(w.BoxCentre(), Qt::magenta));
    }

    void namesWithSpacesNonAsciiAndLongPathsOpen()
    {
        QString folder = m_dir->path();
        // Nests folders until the path is over 280 characters.
        while (folder.size() <= 280)
            folder += QStringLiteral("/Bibliothek für Bilder");
        QVERIFY(QDir().mkpath(folder));
        const QStringList names = {QStringLiteral("name with spaces.jpg"),
                                   QStringLiteral("Ünïcødé 写真.JPG"),
                                   QString(200, QLatin1Char('L')) + QStringLiteral(".jpg")};
        for (const QString& name : names)
            QVERIFY(WriteJpeg(folder + QLatin1Char('/') + name, 12, 12, Qt::cyan));
        LibraryWindow w;
        w.library->SetFolder(folder);
        w.library->ScanLibrary();
        connect(w.tree, &QTreeWidget::itemSelectionChanged, w.library, &CLibraryTree::OnSelChanged);
        connect(w.library, &CLibraryTree::pictureSelected, w.box, &CThumbnailBox::ShowPicture);
        QCOMPARE(w.library->PictureCount(), 3);
        for (const QString& name : names) {
            // Releasing first means a non-null Preview afterwards can only come from this click.
            w.box->ReleasePreview();
            QTreeWidgetItem* item = w.Child(0, name);
            QVERIFY2(item != nullptr, qPrintable(name));
            w.Click(item);
            QVERIFY2(w.box->Preview() != nullptr, qPrintable(name));
            QVERIFY(Near(w.BoxCentre(), Qt::cyan));
        }
    }

    void messageDialogTemplates_data()
    {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QRect>("text");
        QTest::addColumn<QRect>("ok");
        QTest::addColumn<QRect>("cancel");
        // The rectangles are in dialog units and are converted with the dialog's font base units
        // before being compared with pixel geometries; an empty QRect means the template has no
        // Cancel button.
        QTest::newRow("218") << 218 << QRect(0, 15, 162, 22) << QRect(21, 45, 50, 17)
                             << QRect(86, 44, 50, 18);
        QTest::newRow("200") << 200 << QRect(0, 13, 162, 24) << QRect(57, 43, 50, 19) << QRect();
    }

    void messageDialogTemplates()
    {
        QFETCH(int, templateId);
        QFETCH(QRect, text);
        QFETCH(QRect, ok);
        QFETCH(QRect, cancel);
        CMessageDlg dlg(templateId);
        dlg.m_text = QStringLiteral("Save changes to...");
        // The controls are checked only after OnInitDialog returns true; the dialog is never
        // shown.
        QVERIFY(dlg.OnInitDialog());
        const DialogBaseUnits base = BaseUnitsOf(dlg.fontMetrics());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Lensora Pro"));
        // Both templates have a 162 x 67 dialog-unit size.
        QCOMPARE(dlg.size(), DialogUnitsToPixels(QRect(0, 0, 162, 67), base).size());
        QTextEdit* edit = dlg.TextControl();
        QCOMPARE(edit->objectName(), QStringLiteral("c1005"));
        QCOMPARE(edit->toPlainText(), QStringLiteral("Save changes to..."));
        QVERIFY(edit->isReadOnly());
        // Only the horizontal alignment bits are compared.
        QCOMPARE(edit->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QVERIFY(edit->focusPolicy() & Qt::TabFocus);
        QCOMPARE(edit->geometry(), DialogUnitsToPixels(text, base));
        QCOMPARE(dlg.Button(1)->geometry(), DialogUnitsToPixels(ok, base));
        QCOMPARE(dlg.Button(1)->text(), QStringLiteral("OK"));
        // The empty QRect from the 200 row picks this branch.
        if (cancel.isNull()) {
            QCOMPARE(dlg.Button(2), nullptr);
        } else {
            QCOMPARE(dlg.Button(2)->geometry(), DialogUnitsToPixels(cancel, base));
            QCOMPARE(dlg.Button(2)->text(), QStringLiteral("Cancel"));
        }
    }

    void messageDialogAnswers_data()
    {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        // OK and Return give 1; Cancel and Escape give 2, with Escape giving 2 even on template
        // 200, which has no Cancel button.
        QTest::newRow("218 OK") << 218 << QStringLiteral("ok") << 1;
        QTest::newRow("218 Cancel") << 218 << QStringLiteral("cancel") << 2;
        QTest::newRow("218 Escape") << 218 << QStringLiteral("escape") << 2;
        QTest::newRow("218 Return") << 218 << QStringLiteral("return") << 1;
        QTest::newRow("200 OK") << 200 << QStringLiteral("ok") << 1;
        QTest::newRow("200 Escape") << 200 << QStringLiteral("escape") << 2;
    }

    void messageDialogAnswers()
    {
        QFETCH(int, templateId);
        QFETCH(QString, answer);
        QFETCH(int, result);
        CMessageDlg dlg(templateId);
        dlg.m_text = QStringLiteral("Saved Successfully");
        QString shown;
        // shown is read while the dialog is still open.
        ModalAnswer answerer([&](QWidget* modal) {
            auto* message = qobject_cast<CMessageDlg*>(modal);
            if (message == nullptr) {
                modal->close();
                return;
            }
            shown = message->TextControl()->toPlainText();
            if (answer == QStringLiteral("ok"))
                ClickButton(message->Button(CMessageDlg::IDOK));
            else if (answer == QStringLiteral("cancel"))
                ClickButton(message->Button(CMessageDlg::IDCANCEL));
            else if (answer == QStringLiteral("escape"))
                QTest::keyClick(message, Qt::Key_Escape);
            else
                QTest::keyClick(message, Qt::Key_Return);
        });
        // DoModal blocks; the answerer acts from its timer inside DoModal's loop.
        QCOMPARE(dlg.DoModal(), result);
        QVERIFY(answerer.answered());
        QCOMPARE(shown, QStringLiteral("Saved Successfully"));
    }

private:
    // Names are UTF-8 inside the current test's temporary folder.
    QString Path(const char* name) const { return m_dir->filePath(QString::fromUtf8(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// QTEST_MAIN creates the QApplication the widgets need; the moc include supplies the Q_OBJECT code
// for a class defined in a .cpp file.
QTEST_MAIN(LibraryUiTest)
#include "library_ui_test.moc"
