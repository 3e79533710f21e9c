#include "desk/UGDIForm.h"

#include "platform/UDeskWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

QRegion TBitmapRgn::CreateRegion() const
{
    if (Mask.isNull())
        return QRegion();
    const QImage img = Mask.convertToFormat(QImage::Format_ARGB32);
    const bool alpha = Mask.hasAlphaChannel();
    const QRgb key = TransparentColor.rgb() & 0xFFFFFF;
    auto clear = [&](int x, int y) {
        const QRgb p = img.pixel(x, y);
        return alpha ? qAlpha(p) <= AlphaThreshold : (p & 0xFFFFFF) == key;
    };
    QRegion r;
    for (int x = 0; x < img.width(); ++x) {
        int y = 0;
        while (y < img.height()) {
            while (y < img.height() && clear(x, y))
                ++y;
            const int start = y;
            while (y < img.height() && !clear(x, y))
                ++y;
            if (y > start)
                r += QRect(x, start, 1, y - start);
        }
    }
    return r;
}

void TBitmapRgn::ApplyRegion(QWidget *owner)
{
    if (!Mask.isNull() && owner) {
        const QRegion r = CreateRegion();
        owner->resize(Mask.size());
        owner->setMask(r);
    }
    Mask = QImage();
}

TGDIForm::TGDIForm(QWidget *parent, Qt::WindowFlags flags) :
    QWidget(parent, flags | Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

QImage TGDIForm::LoadGPImage(const QString &fileName)
{
    QImage img;
    if (fileName.isEmpty() || !img.load(fileName))
        return QImage();
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TGDIForm::SetBackImage(const QString &fileName)
{
    BackImagePath = fileName;
    BackImage = LoadGPImage(fileName);
}

void TGDIForm::SetBackImage(const QImage &image, const QString &name)
{
    BackImagePath = name.isEmpty() ? QStringLiteral(":built-in") : name;
    BackImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage NewLayerBuffer(int bufWidth, int bufHeight, const QImage &back)
{
    const int w = bufWidth > 0 ? bufWidth : back.width();
    const int h = bufHeight > 0 ? bufHeight : back.height();
    QImage buffer(qMax(1, w), qMax(1, h), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    return buffer;
}

bool PrepareLayerBuffer(QImage &buffer, int &bufWidth, int &bufHeight, const QImage &back, const QString &backPath,
                        bool recreate)
{
    if (backPath.isEmpty() || back.isNull())
        return false;
    if (recreate || buffer.isNull())
        buffer = NewLayerBuffer(bufWidth, bufHeight, back);
    if (bufWidth <= 0)
        bufWidth = back.width();
    if (bufHeight <= 0)
        bufHeight = back.height();
    return true;
}

void TGDIForm::CreateBuffer() { Buffer = NewLayerBuffer(BufWidth, BufHeight, BackImage); }

void TGDIForm::DrawBack(bool recreate)
{
    if (!PrepareLayerBuffer(Buffer, BufWidth, BufHeight, BackImage, BackImagePath, recreate))
        return;
    QPainter p(&Buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(Buffer.rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(1.0 - qBound(0, Transparency, 100) / 100.0);
    p.drawImage(QRect(0, 0, BufWidth, BufHeight), BackImage);
    p.end();
    UpdateLayered();
}

void TGDIForm::UpdateLayered()
{
    if (Buffer.isNull())
        return;
    if (size() != Buffer.size())
        resize(Buffer.size());
    if (DeskX11::CompositorActive()) {
        clearMask();
    } else {
        // No blending on this display: cut the window to the picture's opaque part.
        TBitmapRgn rgn;
        rgn.AlphaThreshold = 96;
        rgn.SetMask(Buffer);
        setMask(rgn.CreateRegion());
    }
    update();
}

void TGDIForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, Buffer);
}

void TGDIForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void TGDIForm::mouseMoveEvent(QMouseEvent *event) { QWidget::mouseMoveEvent(event); }
