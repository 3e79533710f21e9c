#include "desk/UGDIForm.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <X11/Xlib.h>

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

bool CompositorActive()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *dpy = x11 ? x11->display() : nullptr;
    if (!dpy)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(dpy));
    const Atom atom = XInternAtom(dpy, name.constData(), False);
    return XGetSelectionOwner(dpy, atom) != None;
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

void TGDIForm::CreateBuffer()
{
    const int w = BufWidth > 0 ? BufWidth : BackImage.width();
    const int h = BufHeight > 0 ? BufHeight : BackImage.height();
    Buffer = QImage(qMax(1, w), qMax(1, h), QImage::Format_ARGB32_Premultiplied);
    Buffer.fill(Qt::transparent);
}

void TGDIForm::DrawBack(bool recreate)
{
    if (BackImagePath.isEmpty() || BackImage.isNull())
        return;
    if (recreate || Buffer.isNull()) {
        FreeBuffer();
        CreateBuffer();
    }
    if (BufWidth <= 0)
        BufWidth = BackImage.width();
    if (BufHeight <= 0)
        BufHeight = BackImage.height();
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
    if (CompositorActive()) {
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
