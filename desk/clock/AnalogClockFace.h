// One frame of the analog clock, composed off screen: the face scaled by the zoom and made
// translucent, the date and place texts, and drawn or image hands for the time of a zone.
// Separate from the window so that a frame can be drawn for any instant.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

#include "core/Colors.h"

// The hand skin: three pictures pointing to 3 o'clock and the point of each that sits on
// the clock's centre.
struct ClockHandSkin
{
    QImage Hour, Minute, Second;
    QPoint HourPivot{1, 8}, MinutePivot{1, 8}, SecondPivot{23, 6};
    // Why a picture is missing (empty when all three loaded).
    QString Error;
};

// Reads "Clock/Hand/<name>.ini" and its pictures; a missing INI gives the default names
// and pivots.
ClockHandSkin LoadHandSkin(const QString &name);

// A clock's settings as it draws them.
struct AnalogClockLook
{
    QString BackImg, HandStr, TimeZone, CityName;
    int HandStyle = 4, HandR = 40, Alpha = 30, Zoom = 100;
    bool ShowDate = false, ShowAP = false, ShowCity = false, ShowSec = true;
    FontSpec DateFont, CityFont;
    int HL = 12, HW = 4, ML = 16, MW = 3, SL = 18, SW = 2, OLength = 4;
    quint32 HClr = clGreen, MClr = clBlue, SClr = clBlack, OClr = clBlack;

    bool ImageHands() const { return HandStyle >= 1; }
};
// From a widget's section of Data/Desk.dat.
AnalogClockLook ReadClockLook(const QString &section);

// The frame for the instant `now`: hands in the look's zone, the date in local time.
// Throws std::runtime_error (with the reason) when image hands are asked for and a hand
// picture is missing. A null face gives a null image.
QImage ComposeClock(const AnalogClockLook &look, const QImage &face, const ClockHandSkin &hands, const QDateTime &now);

// A clock's frame kept from one second to the next. The face with every hand but the
// second hand is kept while those stand still; a tick puts it back where the second hand
// was and draws the second hand anew, so it costs that hand's rectangles, not a frame.
// The result is the very frame ComposeClock gives.
class ClockFrame
{
public:
    // A piece over the face (a hand, the centre dot): where it stands and what it covers.
    struct Piece
    {
        double Angle = 0;
        QRect Covers;
    };

    // Brings `frame` to the instant `now`; the part that changed (empty when none), or no
    // value when there is nothing to draw (the frame is left alone). A frame this object did
    // not draw last, or a new face layer (size, transparency, date text), is composed whole.
    // Throws like ComposeClock, before touching the frame.
    std::optional<QRect> Update(QImage &frame, const AnalogClockLook &look, const QImage &face,
                                const ClockHandSkin &hands, const QDateTime &now);
    // The look or the hand skin changed: the next update composes the whole frame.
    void Reset() { m_frameKey = 0; }

private:
    QImage m_under;
    qint64 m_frameKey = 0, m_layerKey = 0;
    QList<Piece> m_below;
    std::optional<Piece> m_second;
};
