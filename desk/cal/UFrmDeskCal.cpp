#include "desk/cal/UFrmDeskCal.h"

#include "calendar/UDateMgr.h"
#include "calendar/UMonthModel.h"
#include "core/Globals.h"
#include "core/UCfgMgr.h"
#include "desk/cal/UFrmDeskCalSet.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {
QDate Today() { return DateMgr && DateMgr->Clock ? QDateOfValue(DateMgr->Clock()) : QDate::currentDate(); }
} // namespace

TFrmDeskCal::TFrmDeskCal(TDeskWndMgr *mgr, const QString &section) : TGDIDeskWnd(mgr, section, dkDeskCal)
{
    BufWidth = DeskCalWidth;
    BufHeight = DeskCalHeight;
    const QDate today = Today();
    m_year = today.year();
    m_month = today.month();

    QMenu *go = InsertSubMenu(QStringLiteral("转到"));
    nBackYear = go->addAction(QStringLiteral("转到上一年"), this, [this] { GoMonths(-12); });
    nBackMon = go->addAction(QStringLiteral("转到上一月"), this, [this] { GoMonths(-1); });
    nToday = go->addAction(QStringLiteral("转到今天"), this, [this] {
        const QDate today = Today();
        SetMonth(today.year(), today.month());
    });
    nToday->setVisible(false);
    nNextMon = go->addAction(QStringLiteral("转到下一月"), this, [this] { GoMonths(1); });
    nNextYear = go->addAction(QStringLiteral("转到下一年"), this, [this] { GoMonths(12); });
    N1 = new QAction(QStringLiteral("刷新"), this);
    connect(N1, &QAction::triggered, this, &TFrmDeskCal::Redraw);
    nShowNL = new QAction(QStringLiteral("显示农历"), this);
    nShowNL->setVisible(false);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    InsertMenuItems({N1, nShowNL, separator});

    // The day's hint follows the pointer while it is over the calendar (enter/leave).
    Timer2.setInterval(1000);
    connect(&Timer2, &QTimer::timeout, this, &TFrmDeskCal::Timer2Timer);

    // Memos and festivals decide markers and colours; queued, so the program's memo list
    // has been read again before the calendar draws from it.
    if (DateMgr) {
        connect(DateMgr, &TDateMgr::memosChanged, this, &TFrmDeskCal::Redraw, Qt::QueuedConnection);
        connect(DateMgr, &TDateMgr::feastsChanged, this, &TFrmDeskCal::Redraw, Qt::QueuedConnection);
    }
}

void TFrmDeskCal::LoadSettings()
{
    m_look = TDeskCalLook::Read(Section());
    m_theme = CfgMgr->ReadDeskInteger(Section(), DeskKey::CalTheme);
    m_alpha = CfgMgr->ReadDeskInteger(Section(), DeskKey::CalAlpha);
    m_red = CfgMgr->ReadDeskInteger(Section(), DeskKey::Red);
    m_green = CfgMgr->ReadDeskInteger(Section(), DeskKey::Green);
    m_blue = CfgMgr->ReadDeskInteger(Section(), DeskKey::Blue);
    // The place is checked against the screens with the widget's own size.
    resize(BufWidth, BufHeight);
    TGDIDeskWnd::LoadSettings();
}

void TFrmDeskCal::PreviewLook(int theme, int alpha, int red, int green, int blue)
{
    m_theme = theme;
    m_alpha = alpha;
    m_red = red;
    m_green = green;
    m_blue = blue;
    Redraw();
}

void TFrmDeskCal::Redraw()
{
    SetThemeImage(m_theme); // another number keeps the picture set before
    Transparency = qBound(0, m_alpha, 100);
    RedOffset = qBound(-100, m_red, 100);
    GreenOffset = qBound(-100, m_green, 100);
    BlueOffset = qBound(-100, m_blue, 100);
    DrawNav(m_pressed);
}

// The whole picture: background, buttons and title, weekday row, days.
void TFrmDeskCal::DrawNav(int button)
{
    m_pressed = button;
    if (!DateMgr)
        return;
    // Without a background the texts are still drawn, so the widget never turns invisible.
    if (BackImage.isNull() || Buffer.size() != QSize(BufWidth, BufHeight)) {
        CreateBuffer();
        Buffer.fill(Qt::transparent);
    }
    if (!BackImage.isNull())
        DrawBack(true);
    if (Buffer.isNull())
        return;

    m_pic = DeskCalPicture(m_look, *DateMgr, MemoList, m_year, m_month, Today(), m_pressed, FontMeasure(), BufWidth,
                           BufHeight);
    {
        QPainter p(&Buffer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const TDeskCalImage &image : m_pic.Images) {
            const QImage picture = LoadGPImage(ResPath + QStringLiteral("Skins/DeskCal/") + image.File);
            if (!picture.isNull()) // a missing picture draws nothing in its place
                p.drawImage(image.Rect, picture);
        }
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.setBrush(Qt::NoBrush);
        for (const QRect &frame : m_pic.TodayFrames)
            p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    PaintTextOps(Buffer, m_pic.Texts);
    UpdateLayered();
}

void TFrmDeskCal::OpenSettings()
{
    TFrmDeskCalSet dlg(this, Section(), Mgr()->DialogOwner);
    dlg.exec();
}

void TFrmDeskCal::SetMonth(int year, int month)
{
    m_year = year;
    m_month = month;
    Redraw();
}

void TFrmDeskCal::GoMonths(int months)
{
    const QDate to = QDate(m_year, m_month, 1).addMonths(months);
    if (to.year() < CalendarFirstYear || to.year() > CalendarLastYear)
        return;
    SetMonth(to.year(), to.month());
}

void TFrmDeskCal::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        if (m_pic.DayRects[DeskCalBackHit].contains(p)) {
            m_pressed = 0;
            GoMonths(-1);
            return;
        }
        if (m_pic.DayRects[DeskCalNextHit].contains(p)) {
            m_pressed = 1;
            GoMonths(1);
            return;
        }
    }
    TGDIDeskWnd::mousePressEvent(event);
}

void TFrmDeskCal::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed != 2)
        DrawNav(2);
    TGDIDeskWnd::mouseReleaseEvent(event);
}

void TFrmDeskCal::showEvent(QShowEvent *event)
{
    Redraw();
    TGDIDeskWnd::showEvent(event);
}

void TFrmDeskCal::DoubleClicked(const QPoint &pos)
{
    // The second of two quick clicks on a button arrives as a double click: it pages on and
    // does not open the main window.
    for (const int hit : {DeskCalBackHit, DeskCalNextHit}) {
        if (m_pic.DayRects[size_t(hit)].contains(pos)) {
            m_pressed = hit == DeskCalBackHit ? 0 : 1;
            GoMonths(hit == DeskCalBackHit ? -1 : 1);
            return;
        }
    }
    const int day = m_pic.DayAt(pos);
    TDeskHost *host = Mgr() ? Mgr()->Host() : nullptr;
    if (!host)
        return;
    if (day == 0) {
        host->ShowMainPage(TDeskHost::pgCal);
        return;
    }
    Timer2.stop();
    HideHint();
    if (host->EditMemo(QDate(m_year, m_month, day), mapToGlobal(m_pic.DayRects[size_t(day)].topLeft())))
        Redraw();
    Mgr()->RefreshKind(dkDeskDay);
    if (underMouse())
        Timer2.start();
}

void TFrmDeskCal::enterEvent(QEnterEvent *event)
{
    Timer2.start();
    TGDIDeskWnd::enterEvent(event);
}

void TFrmDeskCal::leaveEvent(QEvent *event)
{
    Timer2.stop();
    HideHint();
    TGDIDeskWnd::leaveEvent(event);
}

void TFrmDeskCal::hideEvent(QHideEvent *event)
{
    HideHint();
    TGDIDeskWnd::hideEvent(event);
}

void TFrmDeskCal::HideHint()
{
    if (m_hint)
        m_hint->hide();
}

// The day under the cursor gets its information beside its cell.
void TFrmDeskCal::Timer2Timer()
{
    const QPoint cursor = QCursor::pos();
    const int day = isVisible() ? m_pic.DayAt(mapFromGlobal(cursor)) : 0;
    if (day == 0 || QApplication::widgetAt(cursor) != this || !DateMgr) {
        HideHint();
        return;
    }
    const QString info = DateMgr->GetDayInfo(QString::number(m_year), QString::number(m_month), QString::number(day));
    if (info.isEmpty()) {
        HideHint();
        return;
    }
    if (!m_hint) {
        m_hint = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_hint->setForegroundRole(QPalette::ToolTipText);
        m_hint->setBackgroundRole(QPalette::ToolTipBase);
        m_hint->setAutoFillBackground(true);
        m_hint->setFrameShape(QFrame::Box);
        m_hint->setMargin(3);
    }
    QString text = info;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_hint->setText(text.trimmed());
    m_hint->adjustSize();
    m_hint->move(mapToGlobal(m_pic.DayRects[size_t(day)].bottomRight() + QPoint(1, 1)));
    m_hint->show();
}

void RegisterDeskCalKind(TDeskWndMgr &mgr)
{
    TDeskKindInfo info;
    info.Kind = dkDeskCal;
    info.ListName = QStringLiteral("桌面日历");
    info.Create = [](TDeskWndMgr *m, const QString &section) -> TBaseDeskWnd * { return new TFrmDeskCal(m, section); };
    info.ApplyImported = [](TBaseDeskWnd *wnd) {
        TFrmDeskCalSet dlg(wnd, wnd->Section());
        dlg.ApplyHidden();
    };
    mgr.RegisterKind(info);
}
