// The main window's side of the desktop widgets: the register, the kinds it knows, the
// creation actions, the "桌面" page and what the widgets ask of the main window.
#include "app/main/Main.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QSize>

#include "app/calendar/UMemo.h"
#include "core/Globals.h"
#include "core/UCfgMgr.h"
#include "desk/UDeskWndMgr.h"
#include "app/tasks/UQuickAlert.h"
#include "desk/UfrmDWMgr.h"
#include "desk/cal/UFrmDeskCal.h"
#include "desk/clock/UFrmClock.h"
#include "desk/day/UFrmDeskDay.h"
#include "desk/numclock/UFrmNumClk.h"
#include "desk/weather/UFrmWeaDesk.h"
#include "notes/UFrmNote.h"
#include "tasks/UTaskMgr.h"

// Every widget kind the program has: each registers its factory in its own folder.
static void RegisterDeskKinds(TDeskWndMgr &mgr)
{
    RegisterClockKind(mgr);
    RegisterNumClkKind(mgr);
    RegisterDeskDayKind(mgr);
    RegisterDeskCalKind(mgr);
    RegisterWeaDeskKind(mgr);
    RegisterNoteKind(mgr, [&mgr](QWidget *note, const QString &firstLine) {
        if (TaskMgr && QuickAlertAt(TaskMgr, firstLine, QStringLiteral("便签提醒"), note))
            mgr.RefreshKind(dkDeskDay);
    });
}

void TFrmMain::InstallDesk()
{
    m_desk = new TDeskWndMgr(this, this);
    DeskWndMgr = m_desk;
    m_desk->DialogOwner = this;
    RegisterDeskKinds(*m_desk);
    auto wire = [this](const char *name, std::function<void()> run) {
        QAction *a = Action(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, run);
    };
    auto make = [this](int kind) { return [this, kind] { m_desk->NewDeskWnd(TDeskWndMgr::NewSection(), kind); }; };
    wire("actNewClk", make(dkClock));
    wire("actNewDClk", make(dkNumClk));
    wire("actNewWea", make(dkWeather));
    wire("actNewDeskCal", make(dkDeskCal));
    wire("NewNote", [this] { NewNoteExecute(); });
    QAction *day = Action("DeskDayShow");
    day->setEnabled(true);
    connect(day, &QAction::triggered, this,
            [this](bool checked) { m_desk->ShowDeskWnd(DeskDaySection, checked, true); });
    connect(m_desk, &TDeskWndMgr::deskDayShown, day, &QAction::setChecked);
    wire("actHideAllDW", [this] {
        QAction *a = Action("actHideAllDW");
        if (a->text() == QStringLiteral("隐藏所有桌面窗口")) {
            m_desk->HideAll();
            a->setText(QStringLiteral("显示所有桌面窗口"));
        } else {
            m_desk->ShowAll();
            a->setText(QStringLiteral("隐藏所有桌面窗口"));
        }
    });

    // What the widgets show follows the day, the memos, the festivals and the network.
    auto refreshDated = [this] {
        m_desk->RefreshKind(dkDeskCal);
        m_desk->RefreshKind(dkDeskDay);
    };
    connect(this, &TFrmMain::dayChanged, m_desk, refreshDated);
    connect(this, &TFrmMain::memosChanged, m_desk, refreshDated);
    connect(this, &TFrmMain::feastsChanged, m_desk, [this] { m_desk->RefreshKind(dkDeskCal); });
    connect(this, &TFrmMain::connectionRestored, m_desk, [this] { m_desk->RefreshKind(dkWeather); });
    connect(this, &TFrmMain::todoChanged, m_desk, [this] { m_desk->RefreshKind(dkDeskDay); });
}

void TFrmMain::LoadDeskWnds()
{
    if (!QFileInfo::exists(DeskPath))
        TDeskWndMgr::CreateDefaultDesk();
    WriteLog("加载桌面窗口");
    m_desk->LoadDeskWnds();
}

void TFrmMain::NewNoteExecute()
{
    const QString id = TDeskWndMgr::NewSection();
    CfgMgr->WriteDeskInteger(id, DeskKey::NoteAlpha, 0);
    CfgMgr->WriteDeskBool(id, DeskKey::Org, true);
    CfgMgr->WriteDeskBool(id, DeskKey::OnTop, false);
    CfgMgr->WriteDeskBool(id, DeskKey::Embed, false);
    m_desk->NewDeskWnd(id, dkNote);
}

TfrmDWMgr *TFrmMain::DeskPage()
{
    if (!m_deskPage && m_desk) {
        QList<QAction *> items;
        for (const char *name : {"actNewClk", "actNewDClk", "actNewWea", "actNewDeskCal"})
            items << Action(name);
        items << nullptr << Action("DeskDayShow");
        m_deskPage = new TfrmDWMgr(m_desk, items, Action("NewNote"), tsNote);
        SetSheetPage(tsNote, m_deskPage);
    }
    return m_deskPage;
}

void TFrmMain::ShowMainPage(TPage page)
{
    static const int rows[] = {0, 1, 2, 3, 4};
    OpenInfoPage(rows[page]);
}

bool TFrmMain::EditMemo(const QDate &day, const QPoint &at)
{
    if (!OpenMemoEditor(day, at, QSize(46, 44), nullptr))
        return false;
    // The memo list every view draws from, and the views after it.
    LoadMemos();
    return true;
}
