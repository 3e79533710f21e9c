#include "desk/DeskWidgetManager.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QUuid>

#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ConfigStore.h"
#include "desk/DeskWidget.h"
#include "platform/DeskX11.h"

DeskWidgetManager *DeskWndMgr = nullptr;

DeskWidgetManager::DeskWidgetManager(DeskWidgetHost *host, QObject *parent) : QObject(parent), m_host(host)
{
    // Just past each wall-clock second, with the clocks' ticks: one wake-up a second for all.
    m_watch = new QTimer(this);
    m_watch->setSingleShot(true);
    m_watch->setTimerType(Qt::PreciseTimer);
    connect(m_watch, &QTimer::timeout, this, [this] {
        armWatch();
        WatchDesktop();
    });
}

bool DeskWidgetManager::Compositing()
{
    if (m_compositor < 0)
        m_compositor = DeskX11::CompositorActive() ? 1 : 0;
    return m_compositor == 1;
}

void DeskWidgetManager::armWatch() { m_watch->start(1000 - QTime::currentTime().msec() + 2); }

void DeskWidgetManager::WatchDesktop()
{
    if (List.isEmpty())
        return;
    const int compositor = DeskX11::CompositorActive() ? 1 : 0;
    const bool changed = m_compositor >= 0 && compositor != m_compositor;
    m_compositor = compositor;
    // Only an embedded widget stays through "show desktop".
    bool embedded = false;
    for (const DeskWidgetEntry &w : std::as_const(List))
        embedded = embedded || (w.Handle && w.Handle->Mode() == DeskWidget::wmEmbed);
    const bool showingDesktop = embedded && DeskX11::ShowingDesktop();
    const auto list = List;
    for (const DeskWidgetEntry &w : list) {
        if (!w.Handle)
            continue;
        // The see-through look needs a compositor: each widget draws itself anew for it.
        if (changed)
            w.Handle->Redraw();
        if (showingDesktop)
            w.Handle->KeepOnDesktop();
        else
            w.Handle->ReturnToWindowManager();
    }
    if (changed)
        emit compositingChanged(compositor == 1);
}

DeskWidgetManager::~DeskWidgetManager()
{
    // Widgets are top-level windows; they go with the register (their sections stay).
    const auto list = List;
    for (const DeskWidgetEntry &w : list)
        delete w.Handle.data();
    if (DeskWndMgr == this)
        DeskWndMgr = nullptr;
}

void DeskWidgetManager::RegisterKind(const DeskWidgetKindInfo &info) { m_kinds.insert(info.Kind, info); }

const DeskWidgetKindInfo *DeskWidgetManager::KindInfo(int kind) const
{
    auto it = m_kinds.constFind(kind);
    return it == m_kinds.constEnd() ? nullptr : &it.value();
}

QString DeskWidgetManager::KindName(int kind)
{
    static const char *const names[] = {"桌面时钟", "数字时钟", "桌面天气", "桌面便签", "桌面日程", "桌面日历"};
    return kind >= 0 && kind < 6 ? QString::fromUtf8(names[kind]) : QString();
}

QString DeskWidgetManager::NewSection() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QPoint DeskWidgetManager::FreePlace(const DeskWidget *w) const
{
    QList<QRect> taken;
    for (const DeskWidgetEntry &e : List)
        if (e.Handle && e.Handle != w && e.Handle->Placed() && !e.Handle->UserHidden)
            taken << e.Handle->frameGeometry();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return FreePlace(w->frameGeometry().size(), taken, area);
}

QPoint DeskWidgetManager::FreePlace(const QSize &size, const QList<QRect> &taken, const QRect &area)
{
    constexpr int gap = 10;
    const QSize s = size.isEmpty() ? QSize(1, 1) : size;
    const QRect inner = area.adjusted(gap, gap, -gap, -gap);
    auto isFree = [&](const QRect &at) {
        return std::none_of(taken.begin(), taken.end(),
                            [&](const QRect &r) { return r.adjusted(-gap, -gap, gap, gap).intersects(at); });
    };
    // Rows start at the top and below each widget.
    QList<int> tops{inner.top()};
    for (const QRect &r : taken)
        tops << r.bottom() + 1 + gap;
    std::sort(tops.begin(), tops.end());
    // A column's right edge starts at the work area's; the next column lies left of every
    // widget that stood in the way.
    int right = inner.right();
    while (right + 1 - s.width() >= inner.left()) {
        const int x = right + 1 - s.width();
        for (const int y : tops) {
            if (y + s.height() - 1 > inner.bottom())
                break;
            if (y >= inner.top() && isFree(QRect(QPoint(x, y), s)))
                return QPoint(x, y);
        }
        int next = right;
        for (const QRect &r : taken)
            if (r.left() <= right + gap && r.right() + gap >= x)
                next = qMin(next, r.left() - gap - 1);
        if (next >= right)
            break;
        right = next;
    }
    // No room left: a cascade from the top of the right edge, never exactly on another.
    const int x0 = qMax(area.left(), inner.right() + 1 - s.width());
    const int lowest = qMax(area.top(), area.bottom() + 1 - s.height());
    for (int i = 0; i < 100; ++i) {
        const QPoint at(qMax(area.left(), x0 - 30 * i), qMin(inner.top() + 30 * i, lowest));
        if (std::none_of(taken.begin(), taken.end(), [&](const QRect &r) { return r.topLeft() == at; }))
            return at;
    }
    return QPoint(x0, qMin(inner.top(), lowest));
}

void DeskWidgetManager::AddWnd(DeskWidget *handle, const QString &section, bool refreshList, const QString &text,
                         bool shown, int top, int left, int kind)
{
    DeskWidgetEntry w;
    w.Handle = handle;
    w.Section = section;
    w.Kind = kind;
    w.Left = left;
    w.Top = top;
    w.Shown = shown;
    w.Text = text;
    List << w;
    CfgMgr->WriteDeskInteger(section, DeskKey::WndType, kind);
    CfgMgr->SaveDesk();
    if (refreshList && !AppClosing)
        emit listChanged();
}

void DeskWidgetManager::RemoveWnd(DeskWidget *handle, bool refreshList)
{
    for (qsizetype i = List.size() - 1; i >= 0; --i)
        if (List[i].Handle == handle || List[i].Handle.isNull())
            List.removeAt(i);
    if (refreshList && !AppClosing)
        emit listChanged();
}

DeskWidget *DeskWidgetManager::NewDeskWnd(const QString &section, int kind) { return create(section, kind, false); }

DeskWidget *DeskWidgetManager::create(const QString &section, int kind, bool atStart)
{
    const DeskWidgetKindInfo *info = KindInfo(kind);
    if (!CfgMgr->IsModuleEnabled("DeskWnd") || kind == dkDeskDay || !info || !info->Create)
        return nullptr;
    DeskWidget *w = info->Create(this, section);
    if (!w)
        return nullptr;
    w->setWindowTitle(section);
    w->LoadSettings();
    // At start the widgets go below the windows the user already has; a note made now
    // comes to the front.
    if (atStart)
        w->OpenBelow();
    w->ShowStored();
    if (kind == dkNote && !atStart && w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
    AddWnd(w, section, true, w->ListText(), w->isVisible(), w->y(), w->x(), kind);
    return w;
}

void DeskWidgetManager::createFromFile(const QString &section, int kind)
{
    // The day schedule's section carries no kind of its own (WndType reads 0, the clock's):
    // it is shown by ShowDeskWnd, never made here.
    if (kind == dkDeskDay || section == QLatin1String(DeskDaySection) || Find(section))
        return;
    create(section, kind, true);
}

void DeskWidgetManager::LoadDeskWnds()
{
    const bool dayShown = CfgMgr->ReadDeskBool(DeskDaySection, DeskKey::Show);
    if (CfgMgr->IsModuleEnabled("DeskWnd")) {
        m_atStart = true;
        ShowDeskWnd(DeskDaySection, dayShown, true);
        m_atStart = false;
    }
    emit deskDayShown(dayShown);
    if (!CfgMgr->IsModuleEnabled("DeskWnd"))
        return;
    armWatch();
    // Created once the event loop runs, after the main window is up.
    for (const QString &section : CfgMgr->ReadDeskSections()) {
        if (section.contains('_'))
            continue;
        const int kind = CfgMgr->ReadDeskInteger(section, DeskKey::WndType);
        QTimer::singleShot(0, this, [this, section, kind] { createFromFile(section, kind); });
    }
}

void DeskWidgetManager::CreateDefaultDesk()
{
    // One clock (with an older configuration's clock lines), a numeric clock only when an
    // older configuration had one, a weather panel and a desk calendar.
    IniFile ini;
    auto addSection = [&](int kind, const QStringList &lines) {
        const QString section = NewSection();
        ini.SetValue(section, "WndType", QString::number(kind));
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && line.left(eq).trimmed().compare("WndType", Qt::CaseInsensitive) != 0)
                ini.SetValue(section, line.left(eq).trimmed(), line.mid(eq + 1));
        }
    };
    QStringList lines;
    CfgMgr->ReadSectionValues("Clock", lines);
    addSection(dkClock, lines);
    CfgMgr->ReadSectionValues("NumClk", lines);
    if (!lines.isEmpty())
        addSection(dkNumClk, lines);
    CfgMgr->ReadSectionValues("Weather", lines);
    addSection(dkWeather, lines);
    addSection(dkDeskCal, {});
    QDir().mkpath(QFileInfo(DeskPath).absolutePath());
    if (!ini.Save(DeskPath))
        WriteLog(QStringLiteral("创建桌面窗口配置出错! ") + DeskPath);
    CfgMgr->LoadDesk();
}

void DeskWidgetManager::ShowDeskWnd(const QString &section, bool show, bool refreshList)
{
    CfgMgr->WriteDeskBool(section, DeskKey::Show, show);
    CfgMgr->SaveDesk();
    if (section != QLatin1String(DeskDaySection)) {
        for (DeskWidgetEntry &w : List) {
            if (w.Section != section)
                continue;
            w.Shown = show;
            if (w.Handle) {
                w.Handle->UserHidden = !show;
                w.Handle->setVisible(show);
            }
        }
    } else {
        emit deskDayShown(show);
        // Deferred: this often runs from the day schedule's own menu.
        if (DeskWidget *old = DeskDay()) {
            RemoveWnd(old, false);
            old->hide();
            old->deleteLater();
        }
        if (show) {
            const DeskWidgetKindInfo *info = KindInfo(dkDeskDay);
            DeskWidget *day = info && info->Create ? info->Create(this, section) : nullptr;
            if (day) {
                day->setWindowTitle(section);
                day->LoadSettings();
                if (m_atStart)
                    day->OpenBelow();
                day->show();
                day->Redraw();
                AddWnd(day, section, false, QString(), true, day->y(), day->x(), dkDeskDay);
            }
        }
    }
    if (refreshList && !AppClosing)
        emit listChanged();
}

void DeskWidgetManager::HideAll()
{
    for (DeskWidgetEntry &w : List) {
        if (w.Handle)
            w.Handle->hide();
        w.Shown = false;
    }
    AllShown = false;
    emit listChanged();
}

void DeskWidgetManager::ShowAll()
{
    for (DeskWidgetEntry &w : List) {
        if (w.Handle) {
            w.Handle->UserHidden = false;
            w.Handle->show();
            // One the window manager minimised has no taskbar entry to come back from.
            if (w.Handle->windowState() & Qt::WindowMinimized)
                w.Handle->setWindowState(w.Handle->windowState() & ~Qt::WindowMinimized);
        }
        w.Shown = true;
    }
    AllShown = true;
    emit listChanged();
}

void DeskWidgetManager::SendToKind(int kind, int msg)
{
    // A handler may close its widget: work on guarded copies.
    const auto list = List;
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i].Kind == kind && list[i].Handle)
            list[i].Handle->DeskMessage(msg);
}

void DeskWidgetManager::RefreshKind(int kind)
{
    const auto list = List;
    for (const DeskWidgetEntry &w : list)
        if (w.Kind == kind && w.Handle)
            w.Handle->DeskMessage(WM_DWREFRESH);
}

void DeskWidgetManager::SendToSection(const QString &section, int msg)
{
    const auto list = List;
    for (const DeskWidgetEntry &w : list)
        if (w.Section == section && w.Handle)
            w.Handle->DeskMessage(msg);
}

void DeskWidgetManager::WndMoved(const QString &section, int left, int top)
{
    for (DeskWidgetEntry &w : List)
        if (w.Section == section) {
            w.Left = left;
            w.Top = top;
        }
    emit listChanged();
}

void DeskWidgetManager::WndTextChanged(DeskWidget *handle, const QString &text)
{
    for (DeskWidgetEntry &w : List)
        if (w.Handle == handle)
            w.Text = text;
    if (!AppClosing)
        emit listChanged();
}

DeskWidget *DeskWidgetManager::Find(const QString &section) const
{
    for (const DeskWidgetEntry &w : List)
        if (w.Section == section && w.Handle)
            return w.Handle;
    return nullptr;
}

DeskWidget *DeskWidgetManager::DeskDay() const { return Find(DeskDaySection); }
