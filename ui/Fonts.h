// Fonts of the interface: the shared interface font and stored font texts as Qt fonts.
#pragma once

#include <QColor>
#include <QFont>

#include "core/Colors.h"

class QWidget;

// The interface font shared by every window that draws lists.
extern QFont UIFont;

// A Latin face for digits and Latin text: a CJK face is mapped only where CJK text is drawn.
QFont LatinFont(int pixelSize, bool bold = false);

// `font` in bold drawn from its regular face: the CJK bold face is a second large font file,
// not worth mapping for a few bold lines on the first screen.
QFont DrawnBold(QFont font);

// A QFont of a stored font (face, size in points, styles; bold drawn, see DrawnBold); the
// colour is separate.
QFont FontOfSpec(const FontSpec &fontText);
// `font` as a font dialog should start from: with a style name set the dialog would show
// that face and hand back a font without the bold it was asked for.
QFont FontToPick(QFont font);
// The face, size and styles of `font` written into a stored font; its colour stays (a font
// without a point size keeps the stored size).
void SetFontOf(FontSpec &fontText, const QFont &font);
// A stored colour (00BBGGRR) as a Qt colour, and back.
QColor ColourOf(quint32 color);
quint32 StoredColorOf(const QColor &colour);
// The text colour of a stored font.
inline QColor FontColour(const FontSpec &fontText) { return ColourOf(fontText.color); }
// Font and text colour of a stored font onto a widget.
void ApplyFontSpec(QWidget *w, const FontSpec &fontText);
