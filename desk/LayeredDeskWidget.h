// A desktop widget drawn with per-pixel alpha: the picture is composed off screen (Buffer)
// and put on an ARGB window. Fully transparent pixels let clicks through to the desktop.
// Without a compositor nothing can show through: the widget takes its opaque look, the
// window cut to the picture's shape and every pixel left in it drawn solid over black.
#pragma once

#include <QFont>
#include <QImage>

#include "core/Colors.h"
#include "desk/DeskWidget.h"

class LayeredDeskWidget : public DeskWidget
{
    Q_OBJECT
public:
    LayeredDeskWidget(DeskWidgetManager *mgr, const QString &section, int kind);

    // 0: the background image's own size.
    int BufWidth = 0;
    int BufHeight = 0;
    // 0 (opaque) to 100 percent; colour offsets -100 to 100 percent.
    int Transparency = 0;
    int RedOffset = 0, GreenOffset = 0, BlueOffset = 0;
    QString BackImagePath;
    QImage BackImage;
    // The composed picture, premultiplied ARGB.
    QImage Buffer;

    static QImage LoadGPImage(const QString &fileName);
    void SetBackImage(const QString &fileName);
    // One of the common skins by theme number (0 black, 1 blue, 2 grey, 3 glass); false
    // (image unchanged) for another number.
    bool SetThemeImage(int theme);
    void CreateBuffer();
    void FreeBuffer() { Buffer = QImage(); }
    // Background through the alpha scale and colour offsets, then UpdateLayered.
    virtual void DrawBack(bool recreate);
    void DrawImageFile(const QString &fileName, double x, double y, double w = 0, double h = 0);
    // Text with the font's styles combined and its colour, antialiased; top-left at (x, y).
    void DrawTextGP(const FontSpec &font, const QString &text, double x, double y);
    // Measures in the font DrawTextGP draws with.
    static QSizeF TextSize(const FontSpec &font, const QString &text);
    // Puts the buffer on the screen (size, input shape, repaint).
    void UpdateLayered();
    // The same when the caller knows that nothing outside `changed` differs from the last
    // picture: no comparison, and the buffer can be drawn on in place.
    void UpdateLayered(const QRect &changed);

    // The background pixels with the colour matrix applied (unpremultiplied arithmetic).
    static QImage Tinted(const QImage &image, int transparency, int red, int green, int blue);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void flushLayered();
    bool m_flushPending = false;
    // The picture last put on the screen and the pixels in it that show anything: a new
    // picture is worked out and redrawn only where it differs. Not kept when the caller
    // says what changed (a clock's second hand), so drawing on the buffer copies nothing.
    QImage m_shown;
    QSize m_shownSize;
    bool m_shownCompositing = false;
    bool m_changeKnown = false;
    QRect m_changed;
    QRegion m_pixelShape;
    QRegion m_inputShape;
    // The opaque look (no compositor): the window's shape and the picture drawn solid.
    QRegion m_shape;
    QImage m_solid;
};

// The common widget skins' files (Skins/DWCommon/…), by theme number; empty for others.
QString DeskThemeFile(int theme);
