// Fonts of the interface: the shared interface font and stored font texts as Qt fonts.
#pragma once

#include <QFont>

#include "core/UColors.h"

class QWidget;

// The interface font shared by every window that draws lists.
extern QFont UIFont;

// A QFont of a stored font (face, size in points, styles); the colour is separate.
QFont FontOfSpec(const TFontSpec &fontText);
// Font and text colour of a stored font onto a widget.
void ApplyFontSpec(QWidget *w, const TFontSpec &fontText);
