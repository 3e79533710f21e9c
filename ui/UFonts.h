// Fonts of the interface: the shared interface font and stored font texts as Qt fonts.
#pragma once

#include <QColor>
#include <QFont>

#include "core/UColors.h"

class QWidget;

// The interface font shared by every window that draws lists.
extern QFont UIFont;

// A QFont of a stored font (face, size in points, styles); the colour is separate.
QFont FontOfSpec(const TFontSpec &fontText);
// The face, size and styles of `font` written into a stored font; its colour stays (a font
// without a point size keeps the stored size).
void SetFontOf(TFontSpec &fontText, const QFont &font);
// A stored colour (TColor, 00BBGGRR) as a Qt colour, and back.
QColor ColourOf(quint32 color);
quint32 TColorOf(const QColor &colour);
// The text colour of a stored font.
inline QColor FontColour(const TFontSpec &fontText) { return ColourOf(fontText.color); }
// Font and text colour of a stored font onto a widget.
void ApplyFontSpec(QWidget *w, const TFontSpec &fontText);
