#include "desk/LayeredDeskWidget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWindow>

#include <cstring>

#include "core/Globals.h"
#include "desk/LayeredWindow.h"
#include "platform/DeskX11.h"
#include "ui/Fonts.h"

QString DeskThemeFile(int theme)
{
    static const char *const names[] = {"Black", "Blue", "Gray", "Glass"};
    if (theme < 0 || theme > 3)
        return QString();
    return ResPath + QStringLiteral("Skins/DWCommon/") + QLatin1String(names[theme]) + QStringLiteral(".png");
}

LayeredDeskWidget::LayeredDeskWidget(DeskWidgetManager *mgr, const QString &section, int kind) : DeskWidget(mgr, section, kind)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

QImage LayeredDeskWidget::LoadGPImage(const QString &fileName) { return LayeredWindow::LoadGPImage(fileName); }

void LayeredDeskWidget::SetBackImage(const QString &fileName)
{
    BackImagePath = fileName;
    BackImage = LoadGPImage(fileName);
}

bool LayeredDeskWidget::SetThemeImage(int theme)
{
    const QString file = DeskThemeFile(theme);
    if (file.isEmpty())
        return false;
    SetBackImage(file);
    return true;
}

void LayeredDeskWidget::CreateBuffer() { Buffer = NewLayerBuffer(BufWidth, BufHeight, BackImage); }

QImage LayeredDeskWidget::Tinted(const QImage &image, int transparency, int red, int green, int blue)
{
    // The colour matrix works on straight (not premultiplied) colour: scale alpha, add the
    // offsets to each channel, clip.
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const double a = 1.0 - qBound(0, transparency, 100) / 100.0;
    const int dr = qRound(qBound(-100, red, 100) * 2.55), dg = qRound(qBound(-100, green, 100) * 2.55),
              db = qRound(qBound(-100, blue, 100) * 2.55);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(qBound(0, qRed(p) + dr, 255), qBound(0, qGreen(p) + dg, 255), qBound(0, qBlue(p) + db, 255),
                            qRound(qAlpha(p) * a));
        }
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void LayeredDeskWidget::DrawBack(bool recreate)
{
    if (!PrepareLayerBuffer(Buffer, BufWidth, BufHeight, BackImage, BackImagePath, recreate))
        return;
    const QImage scaled = BackImage.size() == QSize(BufWidth, BufHeight)
                              ? BackImage
                              : BackImage.scaled(BufWidth, BufHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&Buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(Buffer.rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, Tinted(scaled, Transparency, RedOffset, GreenOffset, BlueOffset));
    p.end();
    UpdateLayered();
}

void LayeredDeskWidget::DrawImageFile(const QString &fileName, double x, double y, double w, double h)
{
    const QImage img = LoadGPImage(fileName);
    if (img.isNull() || Buffer.isNull())
        return;
    QPainter p(&Buffer);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (w == 0 && h == 0)
        p.drawImage(QPointF(x, y), img);
    else
        p.drawImage(QRectF(x, y, w, h), img);
    p.end();
    UpdateLayered();
}

QSizeF LayeredDeskWidget::TextSize(const FontSpec &font, const QString &text)
{
    return QFontMetricsF(FontOfSpec(font)).size(0, text);
}

void LayeredDeskWidget::DrawTextGP(const FontSpec &font, const QString &text, double x, double y)
{
    if (Buffer.isNull())
        return;
    QPainter p(&Buffer);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(FontOfSpec(font));
    QColor c = FontColour(font);
    c.setAlpha(255);
    p.setPen(c);
    p.drawText(QRectF(x, y, 1e5, 1e5), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    p.end();
    UpdateLayered();
}

void LayeredDeskWidget::UpdateLayered()
{
    // Where the picture changed is not known: the flush compares it with the last one.
    UpdateLayered(Buffer.rect());
    m_changeKnown = false;
}

void LayeredDeskWidget::UpdateLayered(const QRect &changed)
{
    if (Buffer.isNull())
        return;
    if (size() != Buffer.size())
        resize(Buffer.size());
    // A drawing step calls this after every piece; the screen is updated once, after it.
    if (m_flushPending) {
        m_changed |= changed;
        return;
    }
    m_changeKnown = true;
    m_changed = changed;
    m_flushPending = true;
    QMetaObject::invokeMethod(
        this, [this] { flushLayered(); }, Qt::QueuedConnection);
}

namespace {

// The smallest rectangle holding every pixel that differs between two pictures of one size
// and 32-bit format; empty when they are the same.
QRect ChangedRect(const QImage &before, const QImage &after)
{
    const int w = after.width(), h = after.height();
    const qsizetype lineBytes = qsizetype(w) * 4;
    int top = 0, bottom = h - 1;
    while (top < h && std::memcmp(before.constScanLine(top), after.constScanLine(top), lineBytes) == 0)
        ++top;
    if (top == h)
        return QRect();
    while (bottom > top && std::memcmp(before.constScanLine(bottom), after.constScanLine(bottom), lineBytes) == 0)
        --bottom;
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto *a = reinterpret_cast<const quint32 *>(before.constScanLine(y));
        const auto *b = reinterpret_cast<const quint32 *>(after.constScanLine(y));
        for (int x = 0; x < left; ++x)
            if (a[x] != b[x]) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
            if (a[x] != b[x]) {
                right = x;
                break;
            }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

void LayeredDeskWidget::flushLayered()
{
    m_flushPending = false;
    if (Buffer.isNull())
        return;
    const bool compositing = Mgr() ? Mgr()->Compositing() : DeskX11::CompositorActive();
    QRect dirty = Buffer.rect();
    const bool sameLook = m_shownSize == Buffer.size() && compositing == m_shownCompositing;
    if (sameLook && m_changeKnown) {
        dirty = m_changed & Buffer.rect();
        if (dirty.isEmpty())
            return;
    } else if (sameLook && !m_shown.isNull() && m_shown.format() == Buffer.format() &&
               Buffer.format() == QImage::Format_ARGB32_Premultiplied) {
        dirty = ChangedRect(m_shown, Buffer);
        if (dirty.isEmpty())
            return;
    }
    m_shown = m_changeKnown ? QImage() : Buffer;
    m_shownSize = Buffer.size();
    m_shownCompositing = compositing;

    // Clicks on fully clear pixels go through to the desktop.
    BitmapRegion rgn;
    rgn.AlphaThreshold = 0;
    if (dirty == Buffer.rect()) {
        rgn.SetMask(Buffer);
        m_pixelShape = rgn.CreateRegion();
    } else {
        rgn.SetMask(Buffer.copy(dirty));
        m_pixelShape = m_pixelShape.subtracted(QRegion(dirty)).united(rgn.CreateRegion().translated(dirty.topLeft()));
    }
    QRegion shape = m_pixelShape;
    if (shape.isEmpty())
        shape = QRegion(0, 0, 1, 1);
    if (windowHandle() && shape != m_inputShape) {
        m_inputShape = shape;
        DeskX11::SetInputShape(windowHandle(), shape);
    }
    if (compositing) {
        m_solid = QImage();
        if (!m_shape.isEmpty()) {
            m_shape = QRegion();
            clearMask();
        }
    } else {
        // Without a compositor a see-through pixel would show a stale picture, not what is
        // really below: the window is cut to the pixels that show anything, and those are
        // drawn solid, over black (the skins' light text stays readable on a glass skin).
        if (shape != m_shape) {
            m_shape = shape;
            setMask(shape);
        }
        const QImage picture = Buffer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (m_solid.size() != picture.size())
            m_solid = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = dirty.top(); y <= dirty.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_solid.scanLine(y));
            const auto *from = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = dirty.left(); x <= dirty.right(); ++x)
                line[x] = from[x] | 0xFF000000u;
        }
    }
    update(dirty);
}

void LayeredDeskWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m_solid.isNull() ? Buffer : m_solid);
}
