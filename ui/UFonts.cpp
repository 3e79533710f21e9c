#include "ui/UFonts.h"

#include <QPalette>
#include <QWidget>

QFont UIFont;

QFont FontOfSpec(const TFontSpec &fontText)
{
    QFont f;
    if (!fontText.name.isEmpty())
        f.setFamilies({fontText.name, QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(fontText.size > 0 ? fontText.size : 9);
    f.setBold(fontText.bold);
    f.setItalic(fontText.italic);
    f.setUnderline(fontText.underline);
    f.setStrikeOut(fontText.strikeout);
    return f;
}

void ApplyFontSpec(QWidget *w, const TFontSpec &fontText)
{
    if (!w)
        return;
    w->setFont(FontOfSpec(fontText));
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(ColorToArgb(fontText.color)));
    w->setPalette(pal);
}
