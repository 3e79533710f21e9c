#include "ui/Fonts.h"

#include <QPalette>
#include <QWidget>

QFont UIFont;

QColor ColourOf(quint32 color) { return QColor::fromRgba(ColorToArgb(color)); }

quint32 StoredColorOf(const QColor &colour)
{
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

QFont LatinFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Tahoma")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QFont DrawnBold(QFont font)
{
    // A style name picks the face; the weight asked beyond it is then drawn by the engine.
    QStringList families = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    if (!families.contains(QStringLiteral("Noto Sans CJK SC")))
        families << QStringLiteral("Noto Sans CJK SC");
    font.setFamilies(families);
    font.setStyleName(QStringLiteral("Regular"));
    font.setBold(true);
    return font;
}

QFont FontOfSpec(const FontSpec &fontText)
{
    QFont f;
    if (!fontText.name.isEmpty())
        f.setFamilies({fontText.name, QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(fontText.size > 0 ? fontText.size : 9);
    // Stored faces are mostly CJK ones without a bold face of their own ("宋体"): bold is
    // drawn from the regular face, as where those settings come from.
    if (fontText.bold)
        f = DrawnBold(f);
    f.setItalic(fontText.italic);
    f.setUnderline(fontText.underline);
    f.setStrikeOut(fontText.strikeout);
    return f;
}

QFont FontToPick(QFont font)
{
    font.setStyleName(QString());
    return font;
}

void SetFontOf(FontSpec &fontText, const QFont &font)
{
    fontText.name = font.family();
    if (font.pointSizeF() > 0)
        fontText.size = qMax(1, int(font.pointSizeF() + 0.5));
    fontText.bold = font.bold();
    fontText.italic = font.italic();
    fontText.underline = font.underline();
    fontText.strikeout = font.strikeOut();
}

void ApplyFontSpec(QWidget *w, const FontSpec &fontText)
{
    if (!w)
        return;
    w->setFont(FontOfSpec(fontText));
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, FontColour(fontText));
    w->setPalette(pal);
}
