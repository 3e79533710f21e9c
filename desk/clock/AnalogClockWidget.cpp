#include "desk/clock/AnalogClockWidget.h"

#include <QFileInfo>
#include <QMouseEvent>

#include <exception>

#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "core/TimeZones.h"
#include "desk/clock/ClockSkinFiles.h"
#include "desk/clock/AnalogClockSettingsDialog.h"

AnalogClockWidget::AnalogClockWidget(DeskWidgetManager *mgr, const QString &section) : LayeredDeskWidget(mgr, section, dkClock)
{
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &AnalogClockWidget::tmrTickTimer);
    // A clock whose zone was never chosen shows the system's zone, so both desk clocks agree.
    const QString unset = QStringLiteral("\x01");
    if (CfgMgr->ReadDeskString(section, QString::fromUtf8(DeskKey::ClkTimeZone.Key), unset) == unset) {
        const int zone = SystemZoneIndex();
        CfgMgr->WriteDeskString(section, DeskKey::ClkTimeZone, ZoneNames().at(zone));
        CfgMgr->WriteDeskInteger(section, DeskKey::ClkTimeZoneIdx, zone);
    }
    m_look = ReadClockLook(section);
}

void AnalogClockWidget::LoadSettings()
{
    m_look = ReadClockLook(Section());
    m_frame.Reset();
    LayeredDeskWidget::LoadSettings();
}

void AnalogClockWidget::LoadClockSkin()
{
    m_look = ReadClockLook(Section());
    m_frame.Reset();
    m_lastLogged.clear();
    const QString facePath = ClockFile(m_look.BackImg + QStringLiteral(".png"));
    m_face = LoadGPImage(facePath);
    if (m_face.isNull()) {
        // Nothing to draw on: the window shows no picture until a face is chosen.
        logOnce(QStringLiteral("时钟背景图片无法读取：") + facePath);
        Buffer = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        Buffer.fill(Qt::transparent);
        UpdateLayered();
    } else {
        m_face = m_face.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    m_hands = m_look.ImageHands() ? LoadHandSkin(m_look.HandStr) : ClockHandSkin();
}

void AnalogClockWidget::DrawClock() { DrawClock(Now()); }

void AnalogClockWidget::DrawClock(const QDateTime &now)
{
    if (m_face.isNull())
        return;
    try {
        const std::optional<QRect> changed = m_frame.Update(Buffer, m_look, m_face, m_hands, now);
        if (!changed)
            return;
        BufWidth = Buffer.width();
        BufHeight = Buffer.height();
        UpdateLayered(*changed);
        HoverRect = QRect(x(), y(), Buffer.width(), Buffer.height());
        m_lastSecond = now.toSecsSinceEpoch();
        ++FramesDrawn;
        emit frameDrawn(now);
    } catch (const std::exception &e) {
        // The screen keeps its last picture; one line per fault, not one a second.
        logOnce(QStringLiteral("时钟发生异常！") + QString::fromUtf8(e.what()));
    }
}

void AnalogClockWidget::logOnce(const QString &message)
{
    if (message == m_lastLogged)
        return;
    m_lastLogged = message;
    WriteLog(message);
}

void AnalogClockWidget::Redraw()
{
    LoadClockSkin();
    DrawClock();
}

void AnalogClockWidget::PreviewAlphaZoom(int alpha, int zoom)
{
    m_look.Alpha = qBound(0, alpha, 100);
    m_look.Zoom = qMax(1, zoom);
    m_frame.Reset();
    DrawClock();
}

void AnalogClockWidget::DeskMessage(int msg)
{
    if (msg == WM_DWRELOAD) {
        Redraw();
        return;
    }
    LayeredDeskWidget::DeskMessage(msg);
}

void AnalogClockWidget::OpenSettings()
{
    AnalogClockSettingsDialog dlg(this, Section(), Mgr() ? Mgr()->DialogOwner : nullptr);
    dlg.exec();
}

void AnalogClockWidget::showEvent(QShowEvent *event)
{
    LoadClockSkin();
    DrawClock();
    LayeredDeskWidget::showEvent(event);
    armTick();
}

void AnalogClockWidget::mouseMoveEvent(QMouseEvent *event)
{
    HoverRect = QRect(x(), y(), Buffer.width(), Buffer.height());
    LayeredDeskWidget::mouseMoveEvent(event);
}

void AnalogClockWidget::armTick()
{
    const int ms = QTime::currentTime().msec();
    m_tick.start(1000 - ms + 2);
}

void AnalogClockWidget::tmrTickTimer()
{
    // A timer that fires a little early finds the same second and waits for the next.
    const QDateTime now = Now();
    if (isVisible() && now.toSecsSinceEpoch() != m_lastSecond)
        DrawClock(now);
    armTick();
}

void RegisterClockKind(DeskWidgetManager &mgr)
{
    DeskWidgetKindInfo info;
    info.Kind = dkClock;
    info.ListName = QStringLiteral("桌面时钟");
    info.Create = [](DeskWidgetManager *m, const QString &section) -> DeskWidget * { return new AnalogClockWidget(m, section); };
    info.ApplyImported = [](DeskWidget *wnd) {
        AnalogClockSettingsDialog dlg(wnd, wnd->Section());
        dlg.ApplyHidden();
    };
    mgr.RegisterKind(info);
}
