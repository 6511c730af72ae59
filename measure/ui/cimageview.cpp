#include "measure/ui/cimageview.h"

#include "image/picture_commands.h"
#include "image/picture_qt.h"
#include "measure/calibration_store.h"
#include "measure/measure_geometry.h"
#include "measure/measure_list.h"
#include "measure/number_text.h"
#include "measure/ui/calibration_dialog.h"
#include "measure/ui/measure_painter.h"
#include "measure/ui/measure_tool.h"
#include "measure/view_transform.h"
#include "settings/log_font_qt.h"
#include "settings/measure_settings.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

double g_zoom = 1.0;
int g_copying = 0;

namespace {

// Background of the view where no picture is drawn.
const QColor kViewBackground(110, 110, 110);
const QColor kCopyTipColour(0, 255, 0);
const QColor kEmptyTextColour(255, 255, 255);

// The one line an empty view shows: what to do to see a picture.
QString EmptyViewText()
{
    return LookUpText(QStringLiteral("EmptyViewHint"), kTextCapacity,
                      QStringLiteral("Choose File \u203A Load... to show the library, then "
                                     "double-click a picture"));
}

// The off-screen picture of the shown part, in picture pixels: one for every view of the
// thread (views paint one at a time), kept from paint to paint and from view to view.
QImage& FrameBuffer()
{
    thread_local QImage frame;
    return frame;
}

ScrollRequest RequestOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollRequest::LineBack;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollRequest::LineForward;
    case QAbstractSlider::SliderPageStepSub: return ScrollRequest::PageBack;
    case QAbstractSlider::SliderPageStepAdd: return ScrollRequest::PageForward;
    case QAbstractSlider::SliderMove: return ScrollRequest::Thumb;
    default: return ScrollRequest::Other;
    }
}

// Puts a bar's range in the window's terms onto a Qt bar, whose positions run from 0 to
// maximum - page.
void SetRange(QScrollBar* bar, const ScrollRange& range, int lineStep)
{
    bar->setRange(range.minimum, range.Limit());
    bar->setPageStep(range.page);
    bar->setSingleStep(lineStep);
    bar->setVisible(range.shown);
}

}  // namespace

CImageView::CImageView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_hBar, m_vBar}) {
        bar->setObjectName(bar == m_hBar ? QStringLiteral("hbar") : QStringLiteral("vbar"));
        bar->setRange(0, 0);
        bar->hide();
        // The tools' crosshair belongs to the picture, not to the bars.
        bar->setCursor(Qt::ArrowCursor);
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnScrollAction(bar, action); });
        connect(bar, &QAbstractSlider::valueChanged, this,
                [this, bar](int value) { OnScrollValue(bar, value); });
    }
    m_edgeTimer = new QTimer(this);
    m_edgeTimer->setInterval(kEdgeInterval);
    connect(m_edgeTimer, &QTimer::timeout, this, &CImageView::OnEdgeTick);
    m_tipFont = CreateBoldFont(10, 18);
    // Each opened picture measures with the pen, label and unit the store holds now; the
    // settings dialog changes g_settings in between.
    ReadLineWidth();
    ReadLineType();
    ReadLineColor();
    ReadTextColor();
    ReadLabelFont();
    ReadUnitSettings();
}

CImageView::~CImageView()
{
    // The measurements belong to the picture of this view.
    g_measurements.Clear();
    g_undoneMeasurements.Clear();
}

bool CImageView::Create(QWidget* parent)
{
    setParent(parent);
    m_copyTipText = LookUpText(
        QStringLiteral("CopyFileTip"), kTextCapacity,
        QStringLiteral("Copying data from the camera to the computer, Please wait..."));
    setGeometry(0, 0, m_width, m_height);
    ReadFontSize();
    if (!m_document.Load(m_path))
        return false;
    TakePictureSize();
    UpdateClient();
    return true;
}

void CImageView::TakePictureSize()
{
    const QSize size = m_document.Size();
    m_imageWidth = size.width();
    m_imageHeight = size.height();
    m_scrollX = 0;
    m_scrollY = 0;
    UpdateScrollRanges();
    m_movingBars = true;
    m_hBar->setValue(0);
    m_vBar->setValue(0);
    m_movingBars = false;
    m_sizeText = m_document.SizeText();
    emit sizeTextChanged(m_sizeText);
}

void CImageView::UpdateClient()
{
    update(QRect(QPoint(0, 0), ClientSize()));
}

int CImageView::LineStep() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

QSize CImageView::ClientSize() const
{
    const int extent = LineStep();
    return {std::max(width() - (m_vBar->isHidden() ? 0 : extent), 0),
            std::max(height() - (m_hBar->isHidden() ? 0 : extent), 0)};
}

void CImageView::UpdateScrollRanges()
{
    const int extent = LineStep();
    const ScrollLayout layout =
        LayoutScrollBars(QSize(m_imageWidth, m_imageHeight), g_zoom, size(), extent);
    m_laidOutZoom = g_zoom;
    m_movingBars = true;
    SetRange(m_vBar, layout.vertical, extent);
    SetRange(m_hBar, layout.horizontal, extent);
    m_movingBars = false;
    m_hBar->setGeometry(0, height() - extent, layout.client.width(), extent);
    m_vBar->setGeometry(width() - extent, 0, extent, layout.client.height());
}

void CImageView::SetZoom(double ratio)
{
    g_zoom = ratio;
    UpdateScrollRanges();
    const int trackY = m_vBar->sliderPosition();
    const int trackX = m_hBar->sliderPosition();
    m_scrollX = ::ScrollOffset(trackX, g_zoom);
    m_scrollY = ::ScrollOffset(trackY, g_zoom);
    // The bars count zoomed pixels: they are put where the new offsets are shown, so that the
    // next scroll step goes on from the part of the picture on screen.
    m_movingBars = true;
    m_hBar->setValue(ZoomedLength(m_scrollX, g_zoom));
    m_vBar->setValue(ZoomedLength(m_scrollY, g_zoom));
    m_movingBars = false;
    UpdateClient();
}

void CImageView::ZoomAt(double ratio, QPoint anchor)
{
    // The zoom commands have set g_zoom already: the offsets are still those of the zoom the
    // view was laid out for.
    const double old = m_laidOutZoom;
    const QPoint scroll(m_scrollX, m_scrollY);
    g_zoom = ratio;
    UpdateScrollRanges();
    const QPoint max = MaxScrollOffset();
    m_scrollX = ScrollKeepingPoint(scroll.x(), anchor.x(), old, ratio, max.x());
    m_scrollY = ScrollKeepingPoint(scroll.y(), anchor.y(), old, ratio, max.y());
    m_movingBars = true;
    m_hBar->setValue(ZoomedLength(m_scrollX, g_zoom));
    m_vBar->setValue(ZoomedLength(m_scrollY, g_zoom));
    m_movingBars = false;
    UpdateClient();
}

QPoint CImageView::ClientCentre() const
{
    const QSize client = ClientSize();
    return {client.width() / 2, client.height() / 2};
}

QPoint CImageView::MaxScrollOffset() const
{
    return {::ScrollOffset(m_hBar->maximum(), g_zoom), ::ScrollOffset(m_vBar->maximum(), g_zoom)};
}

QPoint CImageView::ScrollBy(QPoint delta)
{
    const QPoint max = MaxScrollOffset();
    const QPoint old(m_scrollX, m_scrollY);
    m_scrollX = std::clamp(m_scrollX + delta.x(), 0, std::max(max.x(), 0));
    m_scrollY = std::clamp(m_scrollY + delta.y(), 0, std::max(max.y(), 0));
    const QPoint moved = QPoint(m_scrollX, m_scrollY) - old;
    if (moved.isNull())
        return moved;
    m_movingBars = true;
    m_hBar->setValue(ZoomedLength(m_scrollX, g_zoom));
    m_vBar->setValue(ZoomedLength(m_scrollY, g_zoom));
    m_movingBars = false;
    // The window points of the measurement in progress follow their picture points.
    const QPoint shift(-ZoomedLength(moved.x(), g_zoom), -ZoomedLength(moved.y(), g_zoom));
    m_progress.Translate(shift);
    if (m_currentTool)
        m_currentTool->Translate(shift);
    UpdateClient();
    return moved;
}

void CImageView::OnScrollAction(QScrollBar* bar, int action)
{
    const ScrollRange range{true, bar->minimum(), bar->maximum() + bar->pageStep(),
                            bar->pageStep()};
    const int client = bar == m_hBar ? ClientSize().width() : ClientSize().height();
    const int pos = ScrollPosition(RequestOf(action), bar->value(), range, LineStep(), client,
                                   bar->sliderPosition());
    bar->setSliderPosition(pos);
}

void CImageView::OnScrollValue(QScrollBar* bar, int value)
{
    if (m_movingBars)
        return;
    if (bar == m_hBar)
        m_scrollX = ::ScrollOffset(value, g_zoom);
    else
        m_scrollY = ::ScrollOffset(value, g_zoom);
    UpdateClient();
}

bool CImageView::Apply(ImageCommand command)
{
    const bool ok = m_document.Apply(command);
    FollowPicture();
    return ok;
}

bool CImageView::ApplyThreshold(uint8_t level)
{
    const bool ok = m_document.ApplyThreshold(level);
    FollowPicture();
    return ok;
}

void CImageView::FollowPicture()
{
    const QSize size = m_document.Size();
    if (m_document.IsLoaded() && size != QSize(m_imageWidth, m_imageHeight))
        TakePictureSize();
    UpdateClient();
}

void CImageView::UndoRedo(bool undo)
{
    if (undo && m_document.IsLoaded()) {
        m_document.RestoreOriginal();
        FollowPicture();
    }
    UndoRedoMeasurements(undo ? 1 : 0, g_measurements, g_undoneMeasurements);
    UpdateClient();
}

QSize CImageView::SavedSize(bool fullResolution) const
{
    if (!m_document.IsLoaded())
        return {};
    const QSize size(m_imageWidth, m_imageHeight);
    return fullResolution ? size : ZoomedSize(size, g_zoom);
}

QSize CImageView::OpenedSize() const
{
    const CPicture* opened =
        m_document.Original() != nullptr ? m_document.Original() : m_document.Picture();
    if (opened == nullptr)
        return {};
    return QSize(int(opened->GetWidth()), int(opened->GetHeight()));
}

bool CImageView::SaveWithMeasurements(const QString& path, bool fullResolution)
{
    const QImage& image = m_document.Image();
    if (!m_document.IsLoaded() || image.isNull())
        return false;
    const uint32_t type = PictureTypeFromName(path.toStdString());
    if (type == PICTURE_TYPE_UNKNOWN)
        return false;
    const double scale = fullResolution ? 1.0 : g_zoom;
    const QSize zoomed = SavedSize(fullResolution);
    if (zoomed.isEmpty())
        return false;
    QImage out(zoomed, QImage::Format_RGB32);
    if (out.isNull())
        return false;
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(QPoint(0, 0), zoomed), image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        DrawStoredMeasurements(painter, scale, QPoint(0, 0));
    }
    CPicture picture;
    if (!CreateFromHBITMAP(picture, out))
        return false;
    return picture.Save(QFile::encodeName(path).constData(), type);
}

void CImageView::CancelMeasurement()
{
    // 1. The item whose label is still being placed goes.
    if (m_currentTool && m_currentTool->IsMeasured())
        g_measurements.RemoveLast();
    // 2.
    m_progress.ClearChain();
    // 3., 4.
    ResetToolState();
    EndCapture();
    // 5.
    emit measureEnded();
    // 6.
    UpdateClient();
}

void CImageView::ResetToolState()
{
    if (m_currentTool) {
        RepaintArea(m_currentTool->Overlay().Bounds(g_settings.lineWidth));
        m_currentTool->Reset();
    }
    m_currentTool.reset();
    m_tool = 0;
    m_calibrating = 0;
    UpdateCursor(mapFromGlobal(QCursor::pos()));
    NotifyToolHint();
}

void CImageView::SelectTool(int tool, int calibrating)
{
    ResetToolState();
    m_currentTool = CreateMeasureTool(tool);
    m_tool = m_currentTool ? tool : 0;
    m_calibrating = m_currentTool && tool == kMeasureLine ? calibrating : 0;
    UpdateCursor(mapFromGlobal(QCursor::pos()));
    NotifyToolHint();
}

QString CImageView::ToolHintText() const
{
    return m_currentTool ? ::ToolHintText(m_currentTool->Hint()) : QString();
}

void CImageView::NotifyToolHint()
{
    const QString hint = ToolHintText();
    if (hint == m_toolHint)
        return;
    m_toolHint = hint;
    emit toolHintChanged(hint);
}

void CImageView::UpdateCursor(QPoint p)
{
    if (m_currentTool && VisiblePictureRect().contains(p))
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void CImageView::UpdateDivisor()
{
    m_divisor = MeasureDivisor(g_calibrationFactor, m_calibrating == 1, m_magnification);
}

void CImageView::UpdateUnitScale()
{
    // The picture size as loaded decides the camera's scale, also after a quarter turn.
    const CPicture* loaded =
        m_document.Original() != nullptr ? m_document.Original() : m_document.Picture();
    const int w = loaded != nullptr ? int(loaded->GetWidth()) : m_imageWidth;
    const int h = loaded != nullptr ? int(loaded->GetHeight()) : m_imageHeight;
    m_unitScale = ::UnitScale(g_settings.UnitText(), g_zoom, w, h);
}

QRect CImageView::VisiblePictureRect() const
{
    if (!m_document.IsLoaded())
        return {};
    const QSize client = ClientSize();
    const int right = std::min(client.width(), ZoomedLength(m_imageWidth - m_scrollX, g_zoom));
    const int bottom =
        std::min(client.height(), ZoomedLength(m_imageHeight - m_scrollY, g_zoom));
    if (right <= 0 || bottom <= 0)
        return {};
    return QRect(0, 0, right, bottom);
}

QPoint CImageView::PicturePoint(QPoint p) const
{
    const QPoint point = WindowToPicture(p, g_zoom, QPoint(m_scrollX, m_scrollY));
    return {std::clamp(point.x(), 0, std::max(m_imageWidth - 1, 0)),
            std::clamp(point.y(), 0, std::max(m_imageHeight - 1, 0))};
}

void CImageView::BeginCapture(const QRect& confinement)
{
    // A confinement of its own (the radius circle's square) keeps the picture still.
    m_edgeScroll = !confinement.isEmpty() && confinement == VisiblePictureRect();
    m_confinement = confinement;
    if (!m_capturing)
        qApp->installEventFilter(this);
    m_capturing = true;
    m_mouseLentTo = nullptr;
    grabMouse();
}

void CImageView::EndCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    m_confinement = QRect();
    m_edgeTimer->stop();
    m_edgeDirection = QPoint();
    qApp->removeEventFilter(this);
    if (m_mouseLentTo == nullptr)
        releaseMouse();
    m_mouseLentTo = nullptr;
}

bool CImageView::eventFilter(QObject* watched, QEvent* event)
{
    // A modal dialog cannot take a single click while another window holds the pointer: the
    // window system sends every click to the holder, and the dialog's modality blocks them
    // there.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && m_capturing
        && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && m_mouseLentTo == nullptr
            && qobject_cast<QDialog*>(widget) != nullptr && widget->isWindow()) {
            m_mouseLentTo = widget;
            // No pushing against an edge while the dialog has the mouse.
            m_edgeTimer->stop();
            m_edgeDirection = QPoint();
            releaseMouse();
        } else if (event->type() == QEvent::Hide && widget == m_mouseLentTo) {
            m_mouseLentTo = nullptr;
            grabMouse();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPoint CImageView::Confine(QPoint point) const
{
    if (!m_capturing || m_confinement.isEmpty())
        return point;
    return {std::clamp(point.x(), m_confinement.left(), m_confinement.right()),
            std::clamp(point.y(), m_confinement.top(), m_confinement.bottom())};
}

void CImageView::StoreMeasurement(std::unique_ptr<CMeasureItem> item)
{
    g_measurements.Append(std::move(item));
    UpdateClient();
}

QRect CImageView::LabelArea() const
{
    const CMeasureItem* item = g_measurements.Last();
    if (item == nullptr)
        return {};
    const QFont font = FontFromLogFont(item->font);
    const QFontMetrics metrics(font);
    int textWidth = 0;
    for (const QString& label : item->labels)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(label));
    // One more line for a chain's total.
    const int lines = int(item->labels.size()) + 1;
    const int textHeight =
        (lines - 1) * LabelLineStepFor(font, item->lineStep) + metrics.height();
    const QPoint anchor = item->LabelAnchor() - QPoint(m_scrollX, m_scrollY);
    const int x = ZoomedLength(anchor.x(), g_zoom);
    const int y = ZoomedLength(anchor.y(), g_zoom);
    return QRect(QPoint(x - 30, y - 30), QPoint(x + ZoomedLength(textWidth, g_zoom) + 120,
                                                y + ZoomedLength(textHeight, g_zoom) + 120));
}

void CImageView::MoveLabel(int kind, QPoint p)
{
    CMeasureItem* item = g_measurements.Last();
    if (item == nullptr || item->kind != kind)
        return;
    const QRect before = LabelArea();
    item->SetLabelAnchor(PicturePoint(p));
    RepaintArea(before.united(LabelArea()));
}

void CImageView::PlaceLabel(int kind, QPoint p)
{
    EndCapture();
    MoveLabel(kind, p);
}

void CImageView::Calibrate(double s)
{
    // The dialog gets the mouse; the label that follows the line takes it back afterwards.
    const bool capturing = m_capturing;
    const QRect confinement = m_confinement;
    EndCapture();
    setEnabled(false);
    double distance = 0.0;
    m_calibrationLength = s * m_unitScale * 10.0;
    if (AskCalibrationDistance(distance) && distance != 0.0) {
        m_divisor = s * m_unitScale * 10.0 / distance;
        g_calibrationFactor = m_divisor;
        emit calibrated();
    }
    m_calibrating = 0;
    setEnabled(true);
    if (capturing && m_currentTool && m_currentTool->IsMeasured())
        BeginCapture(confinement);
    if (CMeasureItem* item = g_measurements.Last(); item != nullptr && item->kind == kMeasureLine)
        item->labels = QStringList{
            QStringLiteral("L:") + FormatFixed(s * m_unitScale * 10.0 / m_divisor,
                                               g_settings.decimals)
            + QString::fromStdU16String(std::u16string(g_settings.UnitText()))};
    UpdateClient();
}

void CImageView::RepaintArea(const QRect& rect)
{
    if (!rect.isEmpty())
        update(rect);
}

void CImageView::DrawStoredMeasurements(QPainter& painter, double scale, QPoint offset)
{
    DrawMeasurements(painter, scale, offset.x(), offset.y(), g_measurements,
                     MeasureChain{m_progress.chainKind, m_progress.chain, m_progress.chainLabels},
                     g_settings);
}

void CImageView::SetCopying(bool copying)
{
    g_copying = copying ? 1 : 0;
    UpdateClient();
}

void CImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int oldX = m_hBar->value();
    const int oldY = m_vBar->value();
    UpdateScrollRanges();
    // A bar whose range shrank under its position has moved: the offset follows it.
    if (m_hBar->value() != oldX)
        m_scrollX = ::ScrollOffset(m_hBar->value(), g_zoom);
    if (m_vBar->value() != oldY)
        m_scrollY = ::ScrollOffset(m_vBar->value(), g_zoom);
}

void CImageView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter window(this);
    const QImage& image = m_document.Image();
    if (image.isNull()) {
        // No picture opened yet: one line in the middle says how to get one.
        window.fillRect(rect(), kViewBackground);
        const QFontMetrics metrics(font());
        const QString text = metrics.elidedText(EmptyViewText(), Qt::ElideRight, width() - 16);
        window.setPen(kEmptyTextColour);
        window.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    // The part of the picture that covers the client area at this zoom, from the scroll
    // offsets on: the off-screen picture holds just that part, 1:1.
    const QSize client = ClientSize();
    const int left = std::clamp(m_scrollX, 0, image.width());
    const int top = std::clamp(m_scrollY, 0, image.height());
    const int w = std::min(image.width() - left, int(std::ceil(client.width() / g_zoom)) + 1);
    const int h = std::min(image.height() - top, int(std::ceil(client.height() / g_zoom)) + 1);
    if (w <= 0 || h <= 0) {
        window.fillRect(rect(), kViewBackground);
        return;
    }
    QImage& buffer = FrameBuffer();
    if (buffer.width() < w || buffer.height() < h)
        buffer = NewRgb32Image(std::max(w, buffer.width()), std::max(h, buffer.height()));
    const QPoint scroll(m_scrollX, m_scrollY);
    {
        QPainter frame(&buffer);
        frame.setClipRect(0, 0, w, h);
        // 1. The picture.
        frame.setCompositionMode(QPainter::CompositionMode_Source);
        frame.drawImage(QPoint(0, 0), image, QRect(left, top, w, h));
        frame.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // 2. The copy tip, centred over the shown part of the picture.
        if (g_copying == 1) {
            frame.setFont(m_tipFont);
            frame.setPen(kCopyTipColour);
            const QFontMetrics metrics(m_tipFont);
            const int textWidth = metrics.horizontalAdvance(m_copyTipText);
            const int x = textWidth < w ? (w - textWidth) / 2 : 0;
            const int y = (h - metrics.height()) / 2;
            frame.drawText(x, y + metrics.ascent(), m_copyTipText);
        }
        // 3. The stored measurements and the chain in progress.
        DrawStoredMeasurements(frame, 1.0, scroll);
    }
    // 4. One nearest-neighbour scaled transfer; the rest of the window is background.
    const QRectF target(0, 0, w * g_zoom, h * g_zoom);
    window.setClipRegion(QRegion(rect()).subtracted(QRegion(target.toAlignedRect())));
    window.fillRect(rect(), kViewBackground);
    window.setClipping(false);
    window.setRenderHint(QPainter::SmoothPixmapTransform, false);
    window.drawImage(target, buffer, QRectF(0, 0, w, h));
    // 5. What the tool shows while a measurement is in progress, in window pixels.
    if (m_currentTool)
        m_currentTool->Overlay().Paint(window);
}

void CImageView::keyPressEvent(QKeyEvent* event)
{
    // Escape never reaches the window below: it would close the main window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CImageView::mousePressEvent(QMouseEvent* event)
{
    // A press ends the pushing against an edge (it may open a dialog); the next move at the
    // edge starts it again.
    m_edgeTimer->stop();
    if (event->button() == Qt::RightButton) {
        CancelMeasurement();
        return;
    }
    if (event->button() != Qt::LeftButton || !m_currentTool)
        return;
    UpdateDivisor();
    UpdateUnitScale();
    const QPoint point = event->position().toPoint();
    if (m_currentTool->IsIdle()) {
        // A first press outside the visible picture does nothing at all.
        if (!VisiblePictureRect().contains(point))
            return;
        m_currentTool->FirstPress(*this, point);
    } else {
        m_currentTool->LaterPress(*this, Confine(point));
    }
    NotifyToolHint();
}

void CImageView::mouseMoveEvent(QMouseEvent* event)
{
    QPoint point = event->position().toPoint();
    UpdateCursor(point);
    if (!m_currentTool)
        return;
    if (m_capturing) {
        FollowEdge(point);
        const QPoint confined = Confine(point);
        // The cursor is kept inside the confinement where the desktop lets a program move it.
        if (confined != point && QGuiApplication::platformName() == QLatin1String("xcb"))
            QCursor::setPos(mapToGlobal(confined));
        point = confined;
    }
    m_currentTool->Move(*this, point);
}

void CImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_currentTool || event->button() != Qt::LeftButton)
        return;
    m_currentTool->DoubleClick(*this, Confine(event->position().toPoint()));
    NotifyToolHint();
}

void CImageView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases belong to the presses the tools took; nothing reaches the window below.
    event->accept();
}

bool CImageView::IsEdgeScrolling() const
{
    return m_edgeTimer->isActive();
}

void CImageView::FollowEdge(QPoint p)
{
    m_pointer = p;
    QPoint direction;
    if (m_capturing && m_edgeScroll && !m_confinement.isEmpty()) {
        if (p.x() >= m_confinement.right())
            direction.setX(1);
        else if (p.x() <= m_confinement.left())
            direction.setX(-1);
        if (p.y() >= m_confinement.bottom())
            direction.setY(1);
        else if (p.y() <= m_confinement.top())
            direction.setY(-1);
    }
    m_edgeDirection = direction;
    if (direction.isNull())
        m_edgeTimer->stop();
    else if (!m_edgeTimer->isActive())
        m_edgeTimer->start();
}

void CImageView::OnEdgeTick()
{
    if (!m_capturing || m_edgeDirection.isNull() || !m_currentTool) {
        m_edgeTimer->stop();
        return;
    }
    const QPoint moved = ScrollBy(m_edgeDirection * kEdgeStep);
    if (moved.isNull()) {
        // The end of the picture: nothing more to reach that way.
        m_edgeTimer->stop();
        return;
    }
    m_confinement = VisiblePictureRect();
    m_currentTool->Move(*this, Confine(m_pointer));
}

void CImageView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!m_document.IsLoaded())
        return;
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // The zoom stays while a measurement is in progress.
        if (m_capturing)
            return;
        m_wheelZoomRemainder += angle.y() != 0 ? angle.y() : angle.x();
        const QPoint anchor = event->position().toPoint();
        for (; m_wheelZoomRemainder >= 120; m_wheelZoomRemainder -= 120)
            emit zoomStepRequested(1, anchor);
        for (; m_wheelZoomRemainder <= -120; m_wheelZoomRemainder += 120)
            emit zoomStepRequested(-1, anchor);
        return;
    }
    int horizontal = angle.x();
    int vertical = angle.y();
    if (event->modifiers() & Qt::ShiftModifier) {
        horizontal += vertical;
        vertical = 0;
    }
    // A notch (120 eighths of a degree) scrolls the desktop's lines, each a bar's line step.
    const double perEighth = QApplication::wheelScrollLines() * LineStep() / 120.0 / g_zoom;
    const auto toPicture = [&](int eighths) {
        int pixels = int(std::lround(-eighths * perEighth));
        // During a measurement whole multiples of 4 picture pixels keep every window point of
        // the tool on a whole pixel at each zoom level (all are multiples of 0.25).
        if (m_capturing && pixels != 0)
            pixels = pixels > 0 ? (pixels + 3) / 4 * 4 : -((-pixels + 3) / 4 * 4);
        return pixels;
    };
    ScrollBy(QPoint(toPicture(horizontal), toPicture(vertical)));
}

bool CImageView::AskCalibrationDistance(double& distance)
{
    CCalibrationDlg dialog(m_calibrationLength, window());
    if (dialog.DoModal() != CCalibrationDlg::IDOK)
        return false;
    distance = g_enteredDistance;
    return true;
}
