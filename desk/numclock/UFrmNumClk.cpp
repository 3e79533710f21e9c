#include "desk/numclock/UFrmNumClk.h"

#include <QFileInfo>
#include <QPainter>

#include "core/Globals.h"
#include "core/UCfgMgr.h"
#include "desk/clock/UClockFiles.h"
#include "desk/numclock/UFrmNumClkSet.h"
#include "desk/numclock/UNumClkMath.h"

namespace {
constexpr int CellW = 15, CellH = 25;
// x of each of the six digits from the origin; the colons sit at 30 and 70.
constexpr int DigitX[6] = {0, 15, 40, 55, 80, 95};
} // namespace

TFrmNumClk::TFrmNumClk(TDeskWndMgr *mgr, const QString &section) : TBaseDeskWnd(mgr, section, dkNumClk)
{
    // The face covers the whole (shaped) window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(56, 128, 0));
    setPalette(pal);
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &TFrmNumClk::tmrTickTimer);
}

bool TFrmNumClk::LoadFace(const QString &fileName)
{
    QImage face;
    if (!QFileInfo::exists(fileName) || !face.load(fileName)) {
        WriteLog(QStringLiteral("数字时钟背景图片无法读取：") + fileName);
        return false;
    }
    m_face = face.convertToFormat(QImage::Format_RGB32);
    m_origin = FindBlackBlock(m_face);
    m_rgn.SetMask(m_face);
    m_rgn.TransparentColor = QColor::fromRgb(m_face.pixel(0, 0));
    m_rgn.ApplyRegion(this);
    setFixedSize(m_face.size());
    update();
    return true;
}

bool TFrmNumClk::LoadDigits(const QString &fileName)
{
    QImage strip;
    if (!QFileInfo::exists(fileName) || !strip.load(fileName)) {
        WriteLog(QStringLiteral("数字时钟数字图片无法读取：") + fileName);
        return false;
    }
    m_digits = strip.convertToFormat(QImage::Format_RGB32);
    DrawTime();
    return true;
}

void TFrmNumClk::LoadLook()
{
    const QString section = Section();
    LoadFace(ClockFile(QStringLiteral("Face/") + CfgMgr->ReadDeskString(section, DeskKey::NumFaceImg) +
                       QStringLiteral(".bmp")));
    LoadDigits(ClockFile(QStringLiteral("Digit/") + CfgMgr->ReadDeskString(section, DeskKey::NumBackImg) +
                         QStringLiteral(".bmp")));
    setWindowOpacity(WindowAlphaOf(CfgMgr->ReadDeskInteger(section, DeskKey::NumAlpha)) / 255.0);
}

void TFrmNumClk::DrawTime()
{
    m_shown = Now();
    update();
}

QList<int> TFrmNumClk::DigitCells(const QTime &t)
{
    return {t.hour() / 10, t.hour() % 10, t.minute() / 10, t.minute() % 10, t.second() / 10, t.second() % 10};
}

void TFrmNumClk::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Plain copies: no smoothing when the screen scales the window by a whole factor.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (m_face.isNull()) {
        p.fillRect(rect(), palette().window());
        return;
    }
    p.drawImage(0, 0, m_face);
    if (m_digits.isNull())
        return;
    const int x0 = m_origin.x(), y0 = m_origin.y();
    const QRect colon(150, 0, 10, CellH);
    p.drawImage(QRect(x0 + 30, y0, CellW, CellH), m_digits, colon);
    p.drawImage(QRect(x0 + 70, y0, CellW, CellH), m_digits, colon);
    const QDateTime shown = m_shown.isValid() ? m_shown : Now();
    const QList<int> cells = DigitCells(shown.toLocalTime().time());
    for (int i = 0; i < 6; ++i)
        p.drawImage(QPoint(x0 + DigitX[i], y0), m_digits, QRect(CellW * cells[i], 0, CellW, CellH));
    ++FramesDrawn;
    emit frameDrawn(shown);
}

void TFrmNumClk::Redraw()
{
    LoadLook();
    DrawTime();
}

void TFrmNumClk::DeskMessage(int msg)
{
    if (msg == WM_DWRELOAD) {
        Redraw();
        return;
    }
    TBaseDeskWnd::DeskMessage(msg);
}

void TFrmNumClk::OpenSettings()
{
    TFrmNumClkSet dlg(this, Section(), Mgr() ? Mgr()->DialogOwner : nullptr);
    dlg.exec();
    Redraw();
}

void TFrmNumClk::showEvent(QShowEvent *event)
{
    LoadLook();
    DrawTime();
    TBaseDeskWnd::showEvent(event);
    armTick();
}

void TFrmNumClk::mouseMoveEvent(QMouseEvent *event)
{
    HoverRect = QRect(x(), y(), width(), height());
    TBaseDeskWnd::mouseMoveEvent(event);
}

void TFrmNumClk::armTick() { m_tick.start(1000 - QTime::currentTime().msec() + 2); }

void TFrmNumClk::tmrTickTimer()
{
    const QDateTime now = Now();
    if (isVisible() && now.toSecsSinceEpoch() != m_lastSecond) {
        m_lastSecond = now.toSecsSinceEpoch();
        DrawTime();
    }
    armTick();
}

void RegisterNumClkKind(TDeskWndMgr &mgr)
{
    TDeskKindInfo info;
    info.Kind = dkNumClk;
    info.ListName = QStringLiteral("数字时钟");
    info.Create = [](TDeskWndMgr *m, const QString &section) -> TBaseDeskWnd * { return new TFrmNumClk(m, section); };
    info.ApplyImported = [](TBaseDeskWnd *wnd) {
        TFrmNumClkSet dlg(wnd, wnd->Section());
        dlg.ApplyHidden();
    };
    mgr.RegisterKind(info);
}
