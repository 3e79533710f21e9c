// The analog desktop clock: a face with drawn or image hands showing the time of a chosen
// zone, composed off screen each second and put on the screen with per-pixel alpha.
#pragma once

#include <QDateTime>
#include <QTimer>

#include <functional>

#include "desk/LayeredDeskWidget.h"
#include "desk/clock/AnalogClockFace.h"

class AnalogClockWidget : public LayeredDeskWidget
{
    Q_OBJECT
public:
    AnalogClockWidget(DeskWidgetManager *mgr, const QString &section);

    // The face, the hand skin and the look from the section.
    void LoadClockSkin();
    // One frame for `now` (the present by default).
    void DrawClock();
    void DrawClock(const QDateTime &now);

    void LoadSettings() override;
    void Redraw() override;
    void DeskMessage(int msg) override;
    void OpenSettings() override;
    // A settings dialog's sliders shown at once (nothing stored).
    void PreviewAlphaZoom(int alpha, int zoom);

    // Where the clock takes the present from (a fixed instant for pictures and tests).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    const AnalogClockLook &Look() const { return m_look; }
    // Frames put on the screen so far.
    int FramesDrawn = 0;

signals:
    // A frame for `shown` is on the screen.
    void frameDrawn(const QDateTime &shown);

protected:
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Re-armed to just past the next wall-clock second, so each second is drawn once.
    void armTick();
    void tmrTickTimer();
    void logOnce(const QString &message);

    AnalogClockLook m_look;
    QImage m_face;
    ClockHandSkin m_hands;
    // The frame in Buffer, brought forward each second where the hands move.
    ClockFrame m_frame;
    QTimer m_tick;
    qint64 m_lastSecond = -1;
    QString m_lastLogged;
};

// Registers kind 0, "桌面时钟".
void RegisterClockKind(DeskWidgetManager &mgr);
