#include "desk/clock/AnalogClockFace.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <stdexcept>

#include "core/IniFile.h"
#include "core/ConfigKeys.h"
#include "core/ConfigStore.h"
#include "core/Common.h"
#include "core/TimeZones.h"
#include "desk/clock/ClockSkinFiles.h"
#include "desk/clock/AnalogClockMath.h"
#include "ui/Fonts.h"

ClockHandSkin LoadHandSkin(const QString &name)
{
    ClockHandSkin skin;
    IniFile ini;
    ini.Load(ClockFile(QStringLiteral("Hand/") + name + QStringLiteral(".ini")));
    const QString section = QStringLiteral("Hand");
    auto num = [&](const char *key, int def) {
        int value = def;
        return TryStrToInt(ini.Value(section, QString::fromLatin1(key)), value) ? value : def;
    };
    auto picture = [&](const char *key, const char *def, QImage &into) {
        const QString file = ini.Value(section, QString::fromLatin1(key), QString::fromLatin1(def));
        const QString path = ClockFile(QStringLiteral("Hand/") + file);
        into = QImage(path);
        if (into.isNull() && skin.Error.isEmpty())
            skin.Error = QStringLiteral("指针图片无法读取：") + path;
        else if (!into.isNull())
            into = into.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    picture("H", "GlassH.png", skin.Hour);
    picture("M", "GlassM.png", skin.Minute);
    picture("S", "GlassS.png", skin.Second);
    skin.HourPivot = QPoint(num("HOX", 1), num("HOY", 8));
    skin.MinutePivot = QPoint(num("MOX", 1), num("MOY", 8));
    skin.SecondPivot = QPoint(num("SOX", 23), num("SOY", 6));
    return skin;
}

AnalogClockLook ReadClockLook(const QString &section)
{
    AnalogClockLook l;
    l.BackImg = CfgMgr->ReadDeskString(section, DeskKey::ClkBackImg);
    l.HandStr = CfgMgr->ReadDeskString(section, DeskKey::ClkHandStr);
    l.HandStyle = CfgMgr->ReadDeskInteger(section, DeskKey::ClkHandStyle);
    l.HandR = CfgMgr->ReadDeskInteger(section, DeskKey::ClkHandR);
    l.Alpha = qBound(0, CfgMgr->ReadDeskInteger(section, DeskKey::ClkAlpha), 100);
    l.Zoom = qMax(0, CfgMgr->ReadDeskInteger(section, DeskKey::ClkZoom));
    l.TimeZone = CfgMgr->ReadDeskString(section, DeskKey::ClkTimeZone);
    if (l.TimeZone.isEmpty())
        l.TimeZone = QString::fromUtf8(DeskKey::ClkTimeZone.Default);
    l.ShowDate = CfgMgr->ReadDeskBool(section, DeskKey::ClkShowDate);
    l.ShowAP = CfgMgr->ReadDeskBool(section, DeskKey::ClkShowAP);
    l.DateFont = CfgMgr->ReadDeskFont(section, DeskKey::ClkDateFont);
    l.ShowCity = CfgMgr->ReadDeskBool(section, DeskKey::ClkShowCity);
    l.CityName = CfgMgr->ReadDeskString(section, DeskKey::ClkCityName);
    l.CityFont = CfgMgr->ReadDeskFont(section, DeskKey::ClkCityFont);
    l.ShowSec = CfgMgr->ReadDeskBool(section, l.ImageHands() ? DeskKey::ClkShowSecImage : DeskKey::ClkShowSecDrawn);
    l.HL = CfgMgr->ReadDeskInteger(section, DeskKey::ClkHL);
    l.HW = CfgMgr->ReadDeskInteger(section, DeskKey::ClkHW);
    l.HClr = CfgMgr->ReadDeskColor(section, DeskKey::ClkHClr);
    l.ML = CfgMgr->ReadDeskInteger(section, DeskKey::ClkML);
    l.MW = CfgMgr->ReadDeskInteger(section, DeskKey::ClkMW);
    l.MClr = CfgMgr->ReadDeskColor(section, DeskKey::ClkMClr);
    l.SL = CfgMgr->ReadDeskInteger(section, DeskKey::ClkSL);
    l.SW = CfgMgr->ReadDeskInteger(section, DeskKey::ClkSW);
    l.SClr = CfgMgr->ReadDeskColor(section, DeskKey::ClkSClr);
    l.OLength = CfgMgr->ReadDeskInteger(section, DeskKey::ClkOLength);
    l.OClr = CfgMgr->ReadDeskColor(section, DeskKey::ClkOClr);
    return l;
}

namespace {

// Text centred on the face (less 3 pixels), top at `y`; measured in the font it is drawn in.
void DrawCentredText(QPainter &p, const FontSpec &fontText, const QString &text, int width, int y)
{
    const QFont font = FontOfSpec(fontText);
    const QFontMetricsF fm(font);
    const int x = (width - int(fm.horizontalAdvance(text))) / 2 - 3;
    p.setFont(font);
    p.setPen(FontColour(fontText));
    p.drawText(QPointF(x, y + fm.ascent()), text);
}

void DrawImageHand(QPainter &p, const QImage &hand, const QPoint &pivot, QPointF centre, double sx, double sy,
                   double angle)
{
    // Each step applies before the ones above it: the picture is moved onto its pivot,
    // turned, scaled and then placed on the centre.
    p.resetTransform();
    p.translate(centre);
    p.scale(sx, sy);
    p.rotate(angle);
    p.translate(-pivot.x(), -pivot.y());
    p.drawImage(0, 0, hand);
}

// The scaled face with its date and city: the same picture all day, while the hands move
// every second over it. Kept for the few clocks a desktop has.
QImage FaceLayer(const AnalogClockLook &look, const QImage &face, int w, int h, const QString &date)
{
    struct SkinEntry
    {
        qint64 face;
        int w, h, alpha;
        QString date, city;
        FontSpec dateFont, cityFont;
        QImage image;
    };
    static QList<SkinEntry> cache;
    const QString city = look.ShowCity ? look.CityName.toUpper() : QString();
    for (const SkinEntry &e : std::as_const(cache))
        if (e.face == face.cacheKey() && e.w == w && e.h == h && e.alpha == look.Alpha && e.date == date &&
            e.city == city && e.dateFont == look.DateFont && e.cityFont == look.CityFont)
            return e.image;
    QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.setOpacity(1.0 - look.Alpha / 100.0);
    p.drawImage(QRect(0, 0, w, h), face);
    const int cy = qMax(1, h / 2);
    if (!date.isEmpty())
        DrawCentredText(p, look.DateFont, date, w, cy - 25);
    if (look.ShowCity)
        DrawCentredText(p, look.CityFont, city, w, cy + 13);
    p.end();
    cache.prepend({face.cacheKey(), w, h, look.Alpha, date, city, look.DateFont, look.CityFont, layer});
    if (cache.size() > 8)
        cache.removeLast();
    return layer;
}

// What a frame is made of for one instant: the face layer (face, date, city) and the time
// the hands show.
struct ClockScene
{
    QImage layer;
    QTime time;
};

// Null layer: nothing to draw (no face, or zoomed to nothing). Throws when image hands are
// asked for and a picture is missing.
ClockScene SceneOf(const AnalogClockLook &look, const QImage &face, const ClockHandSkin &hands, const QDateTime &now)
{
    if (face.isNull())
        return {};
    const int w = face.width() * look.Zoom / 100, h = face.height() * look.Zoom / 100;
    if (w <= 0 || h <= 0)
        return {};
    if (look.ImageHands() && (hands.Hour.isNull() || hands.Minute.isNull() || (look.ShowSec && hands.Second.isNull())))
        throw std::runtime_error(hands.Error.isEmpty() ? "指针图片无法读取" : hands.Error.toStdString());

    QString date;
    if (look.ShowDate) {
        const QDateTime local = now.toLocalTime();
        date = local.toString(QStringLiteral("MM.dd"));
        if (look.ShowAP)
            date += local.time().hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
        date = date.toUpper();
    }
    return {FaceLayer(look, face, w, h, date), ZoneTime(look.TimeZone, now).time()};
}

QTransform ImageHandTransform(const QPoint &pivot, QPointF centre, double sx, double sy, double angle)
{
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(sx, sy);
    t.rotate(angle);
    t.translate(-pivot.x(), -pivot.y());
    return t;
}

// Every pixel a picture or a line may touch, antialiased edges included.
QRect Covered(const QRectF &r) { return r.toAlignedRect().adjusted(-2, -2, 2, 2); }

// The pieces over the face in drawing order, each with where it stands and what it covers:
// a piece whose place is unchanged need not be drawn again.
QList<ClockFrame::Piece> HandPieces(const AnalogClockLook &look, const QImage &face, const ClockHandSkin &hands,
                                    const QTime &t, int w, int h)
{
    const int cx = qMax(1, w / 2), cy = qMax(1, h / 2);
    QList<ClockFrame::Piece> pieces;
    if (!look.ImageHands()) {
        const ClockHandAngles a = DrawnHandAngles(t);
        const QPoint c(cx, cy);
        const double dot = look.OLength / 2.0 + qAbs(look.OLength) / 2.0;
        pieces.append({0, Covered(QRectF(cx - dot, cy - dot, 2 * dot, 2 * dot))});
        auto line = [&](double angle, int length, int width) {
            const QPointF end = HandEnd(c, angle, DrawnHandRadius(cy, length));
            const double m = qAbs(width) / 2.0;
            pieces.append({angle, Covered(QRectF(QPointF(c), end).normalized().adjusted(-m, -m, m, m))});
        };
        line(a.Minute, look.ML, look.MW);
        line(a.Hour, look.HL, look.HW);
        if (look.ShowSec)
            line(a.Second, look.SL, look.SW);
    } else {
        const ClockHandAngles a = ImageHandAngles(t);
        const double sx = ImageHandScale(look.HandR, face.width(), look.Zoom);
        const double sy = ImageHandScale(look.HandR, face.height(), look.Zoom);
        const QPointF c(cx, cy);
        auto picture = [&](const QImage &hand, const QPoint &pivot, double angle) {
            const QTransform m = ImageHandTransform(pivot, c, sx, sy, angle);
            pieces.append({angle, Covered(m.mapRect(QRectF(hand.rect())))});
        };
        picture(hands.Hour, hands.HourPivot, a.Hour);
        picture(hands.Minute, hands.MinutePivot, a.Minute);
        if (look.ShowSec)
            picture(hands.Second, hands.SecondPivot, a.Second);
    }
    return pieces;
}

// What of the pieces over the face to draw: all of them, all but the second hand (which
// always comes last), or the second hand alone.
enum class HandPart { All, BelowSecond, Second };

// The hands (and the drawn hands' centre dot) over a frame that holds the face layer, in
// the same order and painter state whichever part is drawn, so the parts drawn one after
// the other give the very pixels of the whole.
void DrawHands(QPainter &p, const AnalogClockLook &look, const QImage &face, const ClockHandSkin &hands,
               const QTime &t, int w, int h, HandPart part = HandPart::All)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const double opacity = 1.0 - look.Alpha / 100.0;
    p.setOpacity(opacity);
    const int cx = qMax(1, w / 2), cy = qMax(1, h / 2);
    const bool below = part != HandPart::Second, second = part != HandPart::BelowSecond && look.ShowSec;

    if (!look.ImageHands()) {
        const ClockHandAngles a = DrawnHandAngles(t);
        const QPoint c(cx, cy);
        p.setOpacity(1.0); // the pens carry the transparency
        auto pen = [&](quint32 colour, int width) {
            return QPen(QColor::fromRgba(ColorWithTransparency(look.Alpha, colour)), width, Qt::SolidLine, Qt::FlatCap);
        };
        p.setBrush(Qt::NoBrush);
        if (below) {
            p.setPen(pen(look.OClr, look.OLength));
            p.drawEllipse(QPointF(cx, cy), look.OLength / 2.0, look.OLength / 2.0);
            p.setPen(pen(look.MClr, look.MW));
            p.drawLine(c, HandEnd(c, a.Minute, DrawnHandRadius(cy, look.ML)));
            p.setPen(pen(look.HClr, look.HW));
            p.drawLine(c, HandEnd(c, a.Hour, DrawnHandRadius(cy, look.HL)));
        }
        if (second) {
            p.setPen(pen(look.SClr, look.SW));
            p.drawLine(c, HandEnd(c, a.Second, DrawnHandRadius(cy, look.SL)));
        }
    } else {
        const ClockHandAngles a = ImageHandAngles(t);
        const double sx = ImageHandScale(look.HandR, face.width(), look.Zoom);
        const double sy = ImageHandScale(look.HandR, face.height(), look.Zoom);
        const QPointF c(cx, cy);
        if (below) {
            DrawImageHand(p, hands.Hour, hands.HourPivot, c, sx, sy, a.Hour);
            DrawImageHand(p, hands.Minute, hands.MinutePivot, c, sx, sy, a.Minute);
        }
        if (second)
            DrawImageHand(p, hands.Second, hands.SecondPivot, c, sx, sy, a.Second);
    }
}
} // namespace

QImage ComposeClock(const AnalogClockLook &look, const QImage &face, const ClockHandSkin &hands, const QDateTime &now)
{
    const ClockScene scene = SceneOf(look, face, hands, now);
    if (scene.layer.isNull())
        return QImage();
    QImage frame = scene.layer.copy();
    QPainter p(&frame);
    DrawHands(p, look, face, hands, scene.time, frame.width(), frame.height());
    return frame;
}

std::optional<QRect> ClockFrame::Update(QImage &frame, const AnalogClockLook &look, const QImage &face,
                                        const ClockHandSkin &hands, const QDateTime &now)
{
    const ClockScene scene = SceneOf(look, face, hands, now);
    if (scene.layer.isNull())
        return std::nullopt;
    const int w = scene.layer.width(), h = scene.layer.height();
    QList<Piece> below = HandPieces(look, face, hands, scene.time, w, h);
    const std::optional<Piece> second = look.ShowSec ? std::optional<Piece>(below.takeLast()) : std::nullopt;
    auto same = [](const Piece &a, const Piece &b) { return a.Angle == b.Angle && a.Covers == b.Covers; };
    auto moved = [&](const std::optional<Piece> &was, const std::optional<Piece> &is) {
        if (!was || !is)
            return was.has_value() != is.has_value();
        return !same(*was, *is);
    };

    QRect changed;
    const bool ours = !frame.isNull() && frame.cacheKey() == m_frameKey && scene.layer.cacheKey() == m_layerKey &&
                      below.size() == m_below.size();
    bool belowMoved = !ours;
    for (qsizetype i = 0; ours && i < below.size(); ++i)
        if (!same(below[i], m_below[i])) {
            belowMoved = true;
            changed |= below[i].Covers | m_below[i].Covers;
        }
    if (belowMoved) {
        // The face with every piece but the second hand, kept while they stand still.
        m_under = scene.layer.copy();
        QPainter p(&m_under);
        DrawHands(p, look, face, hands, scene.time, w, h, HandPart::BelowSecond);
    }
    if (!ours) {
        frame = m_under.copy();
        changed = frame.rect();
    } else if (belowMoved) {
        QPainter p(&frame);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_under);
    } else if (moved(m_second, second)) {
        // Only the second hand moved: the picture under it back where it was.
        if (m_second) {
            const QRect was = m_second->Covers & frame.rect();
            QPainter p(&frame);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(was.topLeft(), m_under, was);
            changed |= was;
        }
    } else {
        m_frameKey = frame.cacheKey();
        return changed;
    }
    if (second) {
        QPainter p(&frame);
        DrawHands(p, look, face, hands, scene.time, w, h, HandPart::Second);
        changed |= second->Covers;
        if (m_second && ours)
            changed |= m_second->Covers;
    }
    m_below = below;
    m_second = second;
    m_layerKey = scene.layer.cacheKey();
    m_frameKey = frame.cacheKey();
    return changed & frame.rect();
}
