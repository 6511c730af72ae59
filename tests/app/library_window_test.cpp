// The library in the main window offscreen: Load, selection and thumbnail, double click open
// with the unsaved-measurements question, the calibration of the opened picture, Open Folder,
// and libraries that cannot be listed or have awkward names. Real mouse events throughout.
#include "tests/app/test_window.h"
#include "tests/library/library_fixtures.h"

#include "app/app_globals.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "library/ui/clibrarytree.h"
#include "library/ui/cthumbnailbox.h"
#include "measure/measure_list.h"
#include "measure/ui/cimageview.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "ui_common/cmessagedlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include <memory>

// Receives the URLs the desktop opener is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to openUrl, in call order. The tests compare the whole list, so an extra or
    // repeated open makes them fail.
    QList<QUrl> urls;
signals:
    void opened();
public slots:
    // QDesktopServices finds this handler by the name "openUrl" given to setUrlHandler. It must
    // stay a slot with exactly this name and signature, or the tests receive no URLs.
    void openUrl(const QUrl& url)
    {
        urls << url;
        emit opened();
    }
};

namespace {

// The cast gives null if IDC_TREE is not a QTreeWidget, and no caller checks for that.
QTreeWidget* TreeOf(const CMainDlg& dlg)
{
    return qobject_cast<QTreeWidget*>(dlg.Control(IDC_TREE));
}

// Searches only the direct children of top-level item root, matching column 0 exactly, and returns
// the first match. In these tests root 0 is "Image" and root 1 is "Video". It returns null when
// root is out of range or no label matches.
QTreeWidgetItem* Child(const CMainDlg& dlg, int root, const QString& label)
{
    QTreeWidgetItem* parent = TreeOf(dlg)->topLevelItem(root);
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == label)
            return parent->child(i);
    }
    return nullptr;
}

// Gives the children's column-0 texts in tree order, or an empty list for a null root. The callers
// compare whole lists, so the order of the tree is part of what they check.
QStringList Labels(QTreeWidgetItem* root)
{
    QStringList labels;
    for (int i = 0; root != nullptr && i < root->childCount(); ++i)
        labels << root->child(i)->text(0);
    return labels;
}

QPoint Centre(const CMainDlg& dlg, QTreeWidgetItem* item)
{
    // The item is scrolled into view first, so its visual rect is on screen and a click at its
    // centre lands on it.
    TreeOf(dlg)->scrollToItem(item);
    return TreeOf(dlg)->visualItemRect(item).center();
}

void Click(const CMainDlg& dlg, QTreeWidgetItem* item)
{
    // Centre gives a point in viewport coordinates, so the click goes to the viewport rather than
    // to the tree widget itself.
    QTest::mouseClick(TreeOf(dlg)->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(dlg, item));
}

// A real double click (press, release, double click, release) through the window.
void DoubleClick(CMainDlg& dlg, QTreeWidgetItem* item)
{
    // The event goes to the dialog's window rather than to the viewport, so the viewport point is
    // mapped into dialog coordinates first.
    const QPoint point = TreeOf(dlg)->viewport()->mapTo(&dlg, Centre(dlg, item));
    QTest::mouseDClick(dlg.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}

// Clicks the toolbar button of command id.
void Command(CMainDlg& dlg, int id)
{
    // A failed QVERIFY here returns only from this helper. The calling test then goes on and fails
    // on its own later checks.
    QWidget* button = dlg.ToolBar()->widgetForAction(dlg.ToolBar()->Action(id));
    QVERIFY(button != nullptr && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

QColor ThumbnailCentre(const CMainDlg& dlg)
{
    QWidget* box = dlg.Control(IDC_PREVIEW);
    // Renders the preview control and samples a single pixel at its centre. Black there means no
    // thumbnail has been drawn.
    return box->grab().toImage().pixelColor(box->rect().center());
}

QString Pane(const CMainDlg& dlg, int index)
{
    // In these tests, pane 0 holds the file name, pane 1 the size as "16X16", and pane 2 the ratio
    // as "Ratio:100%".
    return dlg.StatusBar()->Pane(index)->text();
}

void AddMeasurement()
{
    // Appends an empty measurement to the global list. A nonzero count is what makes opening
    // another picture ask to save.
    g_measurements.Append(std::make_unique<CMeasureItem>());
}

}  // namespace

class LibraryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The display name set here is the caption expected on message boxes in
        // pictureThatDoesNotDecodeShowsTheMessage.
        InitLensoraResources();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Lensora Pro"));
        // HOME is saved so cleanup can restore it after awkwardNamesAndLongPathsOpen replaces it.
        m_home = qgetenv("HOME");
    }

    void init()
    {
        // Each test gets its own settings file (registry-1.ini, registry-2.ini, …), so nothing one
        // test stores can reach the next. m_run is incremented before use, so the first file is
        // numbered 1.
        QVERIFY(m_store.isValid());
        SetSettingsStorePath(m_store.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        g_langFile.clear();
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
        // The globals are reset before the dialog is built. The window must be exposed before any
        // real mouse event is sent.
        m_dlg = std::make_unique<TestDlg>();
        QVERIFY(m_dlg->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        // An empty library folder for every test.
        if (!QFileInfo(g_pictureDir).isDir()) {
            // A file may have been left at the library path by the "a file" row, so it is removed
            // and a directory is made in its place.
            QFile::remove(g_pictureDir);
            QVERIFY(QDir().mkpath(g_pictureDir));
        }
        QDir library(g_pictureDir);
        // Every entry is removed, directories recursively, so each test starts from an empty
        // library.
        for (const QString& name : library.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QVERIFY(QFileInfo(library.filePath(name)).isDir()
                        ? QDir(library.filePath(name)).removeRecursively()
                        : library.remove(name));
    }

    void cleanup()
    {
        // The dialog is destroyed first, before HOME and the shared measurement lists are
        // restored.
        m_dlg.reset();
        qputenv("HOME", m_home);
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
    }

    // Only top-level entries are expected. The sub-folder's z.jpg and y.jpeg do not appear, and
    // notajpg is listed before x.jpg under Image.
    void loadShowsPicturesAndClips()
    {
        QVERIFY(WriteJpeg(Library("x.jpg"), 8, 8, Qt::red));
        QVERIFY(WriteBytes(Library("notajpg"), "data"));
        QVERIFY(WriteBytes(Library("y.jpeg"), "data"));
        QVERIFY(WriteBytes(Library("clip.avi"), "data"));
        QVERIFY(QDir(g_pictureDir).mkdir(QStringLiteral("a sub-folder")));
        QVERIFY(WriteBytes(Library("a sub-folder/z.jpg"), "data"));

        // Nothing is listed before Load.
        QCOMPARE(TreeOf(*m_dlg)->topLevelItemCount(), 0);
        // Load goes through the real toolbar button, which must exist and be enabled.
        Command(*m_dlg, ID_FILE_LOAD);
        QTreeWidget* tree = TreeOf(*m_dlg);
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Image"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Video"));
        QCOMPARE(Labels(tree->topLevelItem(0)),
                 (QStringList{QStringLiteral("notajpg"), QStringLiteral("x.jpg")}));
        QCOMPARE(Labels(tree->topLevelItem(1)), QStringList{QStringLiteral("clip.avi")});
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QVERIFY(tree->topLevelItem(1)->isExpanded());
        // The counters match the listed children: two pictures and one clip.
        QCOMPARE(m_dlg->Tree()->PictureCount(), 2);
        QCOMPARE(m_dlg->Tree()->ClipCount(), 1);
    }

    void selectionShowsTheThumbnailAndSetsThePath()
    {
        QVERIFY(WriteJpeg(Library("x.jpg"), 32, 24, QColor(200, 30, 30)));
        QVERIFY(WriteBytes(Library("clip.avi"), "data"));
        Command(*m_dlg, ID_FILE_LOAD);
        // Before any selection the thumbnail centre is exactly black (tolerance 0).
        QVERIFY(Near(ThumbnailCentre(*m_dlg), Qt::black, 0));

        // Selecting a picture sets the current path and builds the preview in the colour written
        // to the file.
        Click(*m_dlg, Child(*m_dlg, 0, QStringLiteral("x.jpg")));
        QCOMPARE(m_dlg->CurrentPath(), Library("x.jpg"));
        QVERIFY(m_dlg->Thumbnail()->Preview() != nullptr);
        QVERIFY(Near(ThumbnailCentre(*m_dlg), QColor(200, 30, 30)));

        // A root item: only the path changes; no message, the thumbnail stays.
        Click(*m_dlg, TreeOf(*m_dlg)->topLevelItem(0));
        // Clicking a root sets the path to the library folder plus the root's label, here "Image".
        QCOMPARE(m_dlg->CurrentPath(), Library("Image"));
        QVERIFY(Near(ThumbnailCentre(*m_dlg), QColor(200, 30, 30)));

        // A clip that is no clip: its first frame cannot be read; the thumbnail stays.
        QString text;
        // Message boxes are answered with OK and their text is kept. Any other modal is closed so
        // the test cannot hang on it.
        ModalAnswer answer([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
                ClickButton(box->button(QMessageBox::Ok));
            } else {
                modal->close();
            }
        });
        // The message waits for the double-click interval.
        Click(*m_dlg, Child(*m_dlg, 1, QStringLiteral("clip.avi")));
        // Straight after the click nothing has been shown yet. QTRY_VERIFY then keeps polling
        // until the delayed message is answered.
        QVERIFY(!answer.answered());
        QTRY_VERIFY(answer.answered());
        QCOMPARE(text, QStringLiteral("Read Avi File fail!"));
        QCOMPARE(m_dlg->CurrentPath(), Library("clip.avi"));
        QVERIFY(Near(ThumbnailCentre(*m_dlg), QColor(200, 30, 30)));
        // No modal may remain open once the message is gone.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void pictureThatDoesNotDecodeShowsTheMessage()
    {
        QVERIFY(WriteJpeg(Library("good.jpg"), 16, 16, Qt::green));
        QVERIFY(WriteBytes(Library("bad.jpg"), "not a picture at all"));
        Command(*m_dlg, ID_FILE_LOAD);
        Click(*m_dlg, Child(*m_dlg, 0, QStringLiteral("good.jpg")));
        QVERIFY(Near(ThumbnailCentre(*m_dlg), Qt::green));

        QString caption;
        QString text;
        ModalAnswer answer([&](QWidget* modal) {
            caption = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
                ClickButton(box->button(QMessageBox::Ok));
            } else {
                modal->close();
            }
        });
        Click(*m_dlg, Child(*m_dlg, 0, QStringLiteral("bad.jpg")));
        // Unlike the clip's message, this one comes during the click itself, so a plain QVERIFY is
        // enough.
        QVERIFY(answer.answered());
        QCOMPARE(text, QStringLiteral("Image Loaded fail!"));
        // The caption is the display name set in initTestCase.
        QCOMPARE(caption, QStringLiteral("Lensora Pro"));
        QCOMPARE(m_dlg->CurrentPath(), Library("bad.jpg"));
        // A picture that fails to decode clears the preview and leaves the box black. This differs
        // from the failing clip, which keeps the old thumbnail.
        QCOMPARE(m_dlg->Thumbnail()->Preview(), nullptr);
        QVERIFY(Near(ThumbnailCentre(*m_dlg), Qt::black, 0));
    }

    void doubleClickOpensThePicture()
    {
        // The digits in the name give PictureNumber 7. The 16 by 16 size shows as "16X16" in pane
        // 1.
        QVERIFY(WriteJpeg(Library("DSCI0007.JPG"), 16, 16, Qt::blue));
        QVERIFY(WriteBytes(Library("clip.avi"), "data"));
        Command(*m_dlg, ID_FILE_LOAD);
        // A QPointer turns null when its object is deleted. This shows that the double click
        // replaces the old view instead of reusing it.
        QPointer<CImageView> oldView = m_dlg->View();
        QVERIFY(!oldView.isNull());

        DoubleClick(*m_dlg, Child(*m_dlg, 0, QStringLiteral("DSCI0007.JPG")));
        QVERIFY(oldView.isNull());
        CImageView* view = m_dlg->View();
        QVERIFY(view != nullptr);
        QCOMPARE(view->Path(), Library("DSCI0007.JPG"));
        // The new view sits in the client area at exactly IDC_VIEW_FRAME's geometry, and its frame
        // size equals that control's size.
        QCOMPARE(view->parentWidget(), m_dlg->ClientArea());
        QCOMPARE(view->geometry(), m_dlg->Control(IDC_VIEW_FRAME)->geometry());
        QCOMPARE(view->FrameSize().width(), m_dlg->Control(IDC_VIEW_FRAME)->width());
        QCOMPARE(view->FrameSize().height(), m_dlg->Control(IDC_VIEW_FRAME)->height());
        QVERIFY(view->isVisible());
        QCOMPARE(m_dlg->CurrentPath(), Library("DSCI0007.JPG"));
        QCOMPARE(m_dlg->Saved(), 0);
        QCOMPARE(m_dlg->PictureNumber(), 7);
        QVERIFY(Near(ThumbnailCentre(*m_dlg), Qt::blue));
        QCOMPARE(Pane(*m_dlg, 0), QStringLiteral("DSCI0007.JPG"));
        QCOMPARE(Pane(*m_dlg, 1), QStringLiteral("16X16"));
        // A 16 by 16 picture is shown at a ratio of 100%.
        QCOMPARE(Pane(*m_dlg, 2), QStringLiteral("Ratio:100%"));

        // A double-clicked file that is no clip: the double click opens it (the player is
        // shown), then its selection's message comes, once; the view stays.
        QStringList texts;
        // Every message text is collected, so the exact-list comparison below also catches a
        // message shown twice.
        ModalAnswer answer(
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    texts << box->text();
                    ClickButton(box->button(QMessageBox::Ok));
                } else {
                    modal->close();
                }
            },
            true);
        DoubleClick(*m_dlg, Child(*m_dlg, 1, QStringLiteral("clip.avi")));
        // The double click has already shown the video frame before the delayed message appears.
        QVERIFY(m_dlg->Control(IDC_VIDEO_FRAME)->isVisible());
        // QTRY_COMPARE waits for the delayed message and accepts exactly one.
        QTRY_COMPARE(texts, QStringList{QStringLiteral("Read Avi File fail!")});
        QCOMPARE(m_dlg->CurrentPath(), Library("clip.avi"));
        // The picture view opened earlier is left in place.
        QCOMPARE(m_dlg->View(), view);
    }

    void doubleClickOnAPictureThatDoesNotDecode()
    {
        // Selecting it and then opening it each give the message; the view is left empty.
        QVERIFY(WriteBytes(Library("broken.jpg"), "\xff\xd8\xff\xe0 truncated"));
        Command(*m_dlg, ID_FILE_LOAD);
        QStringList texts;
        ModalAnswer answer(
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    texts << box->text();
                    ClickButton(box->button(QMessageBox::Ok));
                } else {
                    modal->close();
                }
            },
            true);
        Click(*m_dlg, Child(*m_dlg, 0, QStringLiteral("broken.jpg")));
        // The selection alone gives one message.
        QCOMPARE(texts.size(), 1);
        DoubleClick(*m_dlg, Child(*m_dlg, 0, QStringLiteral("broken.jpg")));
        // The double click adds a second, identical message.
        QCOMPARE(texts, (QStringList{QStringLiteral("Image Loaded fail!"),
                                     QStringLiteral("Image Loaded fail!")}));
        CImageView* view = m_dlg->View();
        QVERIFY(view != nullptr);
        QCOMPARE(view->Path(), Library("broken.jpg"));
        // The view keeps the path but holds neither a picture nor an original.
        QCOMPARE(view->Picture(), nullptr);
        QCOMPARE(view->Original(), nullptr);
        QCOMPARE(m_dlg->Thumbnail()->Preview(), nullptr);
        QCOMPARE(Pane(*m_dlg, 0), QStringLiteral("broken.jpg"));
    }

    void unsavedMeasurementsAsk_data()
    {
        // ok chooses the button pressed on the save question: OK when true, Cancel when false.
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK saves and keeps the picture") << true;
        QTest::newRow("Cancel opens and discards") << false;
    }

    void unsavedMeasurementsAsk()
    {
        QFETCH(bool, ok);
        QVERIFY(WriteJpeg(Library("first.jpg"), 16, 16, Qt::red));
        QVERIFY(WriteJpeg(Library("second.jpg"), 16, 16, Qt::green));
        Command(*m_dlg, ID_FILE_LOAD);
        DoubleClick(*m_dlg, Child(*m_dlg, 0, QStringLiteral("first.jpg")));
        QPointer<CImageView> first = m_dlg->View();
        QCOMPARE(first->Path(), Library("first.jpg"));
        // Two measurements make the first picture count as having unsaved changes.
        AddMeasurement();
        AddMeasurement();

        QString text;
        int templateId = 0;
        // Only the CMessageDlg question is answered with the button chosen by ok. Any other modal
        // is closed.
        ModalAnswer answer([&](QWidget* modal) {
            auto* question = qobject_cast<CMessageDlg*>(modal);
            if (question == nullptr) {
                modal->close();
                return;
            }
            text = question->TextControl()->toPlainText();
            templateId = question->TemplateId();
            ClickButton(question->Button(ok ? CMessageDlg::IDOK : CMessageDlg::IDCANCEL));
        });
        // Save As runs its own dialogs; they are closed without saving.
        std::unique_ptr<ModalAnswer> saveAs;
        if (ok) {
            // Dialogs that Save As opens are rejected through a queued call, so reject runs from
            // the event loop after this handler returns, and nothing is saved.
            saveAs = std::make_unique<ModalAnswer>([&](QWidget* modal) {
                if (qobject_cast<CMessageDlg*>(modal) == nullptr)
                    QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            });
        }
        DoubleClick(*m_dlg, Child(*m_dlg, 0, QStringLiteral("second.jpg")));
        QVERIFY(answer.answered());
        QCOMPARE(text, QStringLiteral("Save changes to first.jpg?"));
        QCOMPARE(templateId, 218);
        if (ok) {
            // With OK the first view and both measurements remain, and second.jpg is not opened.
            QCOMPARE(m_dlg->View(), first.data());
            QCOMPARE(g_measurements.Count(), 2);
        } else {
            // With Cancel the first view is deleted, second.jpg is opened, the measurements are
            // discarded and Saved is 0.
            QVERIFY(first.isNull());
            QCOMPARE(m_dlg->View()->Path(), Library("second.jpg"));
            QCOMPARE(g_measurements.Count(), 0);
            QCOMPARE(m_dlg->Saved(), 0);
        }
    }

    void noQuestionWithoutMeasurements()
    {
        QVERIFY(WriteJpeg(Library("first.jpg"), 16, 16, Qt::red));
        QVERIFY(WriteJpeg(Library("second.jpg"), 16, 16, Qt::green));
        Command(*m_dlg, ID_FILE_LOAD);
        DoubleClick(*m_dlg, Child(*m_dlg, 0, QStringLiteral("first.jpg")));
        // Any dialog at all is closed. answered() staying false proves that no question was asked.
        ModalAnswer anyDialog([](QWidget* modal) { modal->close(); });
        DoubleClick(*m_dlg, Child(*m_dlg, 0, QStringLiteral("second.jpg")));
        QVERIFY(!anyDialog.answered());
        QCOMPARE(m_dlg->View()->Path(), Library("second.jpg"));
    }

    void openingLooksUpTheNearestStoredCalibration()
    {
        // The store holds section 20 with value 1.5 and section 30 with value 2.5.
        QVERIFY(WriteBytes(g_calibrationIniPath, "[20]\r\n20=1.5\r\n[30]\r\n30=2.5\r\n"));
        for (const char* name : {"DSCI0025.JPG", "DSCI0030.JPG", "DSCI0012.JPG", "PICT0000.JPG",
                                 "photo.JPG"})
            QVERIFY(WriteJpeg(Library(name), 8, 8, Qt::gray));
        Command(*m_dlg, ID_FILE_LOAD);
        auto* edit = qobject_cast<QLineEdit*>(m_dlg->Control(IDC_CALIBRATION_EDIT));
        // name is the file to open; number is the expected PictureNumber; shown is the expected
        // edit text; key is the expected CalibKey.
        struct Step {
            const char* name;
            int number;
            const char* shown;
            const char* key;
        };
        // Nothing stored at or below 12: the edit and the key stay as they were; a number of
        // 0 leaves the key alone as well.
        for (const Step& step : {Step{"DSCI0025.JPG", 25, "1.5", "20"},
                                 Step{"DSCI0030.JPG", 30, "2.5", "30"},
                                 Step{"DSCI0012.JPG", 12, "2.5", "12"},
                                 Step{"PICT0000.JPG", 0, "2.5", "12"},
                                 Step{"photo.JPG", 0, "2.5", "12"}}) {
            // Traced with this store: 25 shows 1.5 with key "20". 30 shows 2.5 with key "30". 12
            // has no section at or below it, so the edit keeps 2.5 while the key becomes "12". For
            // PICT0000 and photo the number is 0, so both the edit and the key keep their earlier
            // values.
            DoubleClick(*m_dlg, Child(*m_dlg, 0, QString::fromLatin1(step.name)));
            QCOMPARE(m_dlg->PictureNumber(), step.number);
            QCOMPARE(edit->text(), QString::fromLatin1(step.shown));
            QCOMPARE(m_dlg->CalibKey(), QString::fromLatin1(step.key));
        }
        // The lookup leaves the store as it was.
        QCOMPARE(ReadBytes(g_calibrationIniPath), QByteArray("[20]\r\n20=1.5\r\n[30]\r\n30=2.5\r\n"));
    }

    void openFolderOpensTheLibraryFolder()
    {
        UrlCatcher catcher;
        // URLs with the file scheme go to the catcher instead of the desktop. The handler is
        // removed straight after, so no other test is affected.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "openUrl");
        Command(*m_dlg, ID_FILE_OPEN_FOLDER);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Exactly one URL is expected: the library folder as a local-file URL.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(g_pictureDir)});
    }

    void libraryThatCannotBeListedShowsTwoRoots_data()
    {
        QTest::addColumn<bool>("replacedByFile");
        QTest::newRow("missing") << false;
        QTest::newRow("a file") << true;
    }

    void libraryThatCannotBeListedShowsTwoRoots()
    {
        QFETCH(bool, replacedByFile);
        // Either the library is simply gone, or the "a file" row puts a plain file at its path.
        QVERIFY(QDir(g_pictureDir).removeRecursively());
        if (replacedByFile)
            QVERIFY(WriteBytes(g_pictureDir, "x.jpg"));
        // Any dialog would be closed, and answered() must stay false.
        ModalAnswer anyDialog([](QWidget* modal) { modal->close(); });
        Command(*m_dlg, ID_FILE_LOAD);
        QTreeWidget* tree = TreeOf(*m_dlg);
        // Both roots still appear, each with no children.
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
        QCOMPARE(tree->topLevelItem(1)->childCount(), 0);
        QVERIFY(!anyDialog.answered());
    }

    void awkwardNamesAndLongPathsOpen()
    {
        // A documents folder with spaces and non-ASCII letters, deeper than 260 characters.
        m_dlg.reset();
        QTemporaryDir home;
        QString path = home.path() + QStringLiteral("/Mes documents ü");
        // Segments containing spaces and non-ASCII letters are appended until the path is longer
        // than 280 characters.
        while (path.size() <= 280)
            path += QStringLiteral("/Dossier très long 写真");
        QVERIFY(QDir().mkpath(path));
        // encodeName gives the local filename encoding of the path.
        qputenv("HOME", QFile::encodeName(path));
        m_dlg = std::make_unique<TestDlg>();
        QVERIFY(m_dlg->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        QVERIFY(g_pictureDir.startsWith(path));
        QVERIFY(g_pictureDir.size() > 260);

        const QStringList names = {QStringLiteral("name with spaces.jpg"),
                                   QStringLiteral("Ünïcødé 写真.JPG"),
                                   QString(180, QLatin1Char('L')) + QStringLiteral(".jpg")};
        for (const QString& name : names)
            QVERIFY(WriteJpeg(g_pictureDir + QLatin1Char('/') + name, 12, 12, Qt::cyan));
        Command(*m_dlg, ID_FILE_LOAD);
        QCOMPARE(m_dlg->Tree()->PictureCount(), 3);
        for (const QString& name : names) {
            QTreeWidgetItem* item = Child(*m_dlg, 0, name);
            QVERIFY2(item != nullptr, qPrintable(name));
            // The preview is released before each open, so the check below proves this open built
            // the preview and it is not left over from before.
            m_dlg->Thumbnail()->ReleasePreview();
            DoubleClick(*m_dlg, item);
            QCOMPARE(m_dlg->View()->Path(), g_pictureDir + QLatin1Char('/') + name);
            QVERIFY2(m_dlg->Thumbnail()->Preview() != nullptr, qPrintable(name));
            QVERIFY(Near(ThumbnailCentre(*m_dlg), Qt::cyan));
            QCOMPARE(Pane(*m_dlg, 0), name);
        }

        // Open Folder is checked here with the long non-ASCII library path.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "openUrl");
        Command(*m_dlg, ID_FILE_OPEN_FOLDER);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls.size(), 1);
        // The URL is compared as a local path, not as encoded URL text.
        QCOMPARE(catcher.urls.first().toLocalFile(), g_pictureDir);
        // The dialog is destroyed before the temporary home directory is deleted when this scope
        // ends.
        m_dlg.reset();
    }

private:
    // g_pictureDir is read at each call, so the path follows the library wherever the dialog
    // placed it. The name is read as UTF-8.
    static QString Library(const char* name)
    {
        return g_pictureDir + QLatin1Char('/') + QString::fromUtf8(name);
    }

    // Holds every settings file for the whole run, one per test.
    QTemporaryDir m_store;
    int m_run = 0;
    QByteArray m_home;
    // Rebuilt for each test in init and destroyed in cleanup.
    std::unique_ptr<TestDlg> m_dlg;
};

QTEST_MAIN(LibraryWindowTest)
#include "library_window_test.moc"
