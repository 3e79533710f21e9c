// The register of the desktop widgets: creates them from Data/Desk.dat and on request,
// shows and hides them, routes the widget messages and feeds the desktop page's list.
//
// Widget kinds are not known here: each kind's own code registers a factory (and the
// hidden apply step of its settings dialog, for imports) under its WndType number. A
// section of a kind nobody registered creates nothing and is left in the file as it is.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class DeskWidget;
class QWidget;

// Widget kinds, as stored in WndType.
enum DeskWidgetKind { dkClock = 0, dkNumClk = 1, dkWeather = 2, dkNote = 3, dkDeskDay = 4, dkDeskCal = 5 };

// The program's own widget messages (delivered as direct calls to DeskWidget::DeskMessage).
enum DeskWidgetMessage {
    WM_WEAREADY = 3096,
    WM_DWRELOAD = 3098,
    WM_WEAREDRAW = 3099,
    WM_DWREFRESH = 3100,
    WM_DWCLOSE = 3103,
    WM_DWSETTINGS = 3104,
};

// The section of the one day schedule.
inline constexpr const char *DeskDaySection = "FrmDeskDay";

// What the widgets need from the program's windows; the main window provides it.
class DeskWidgetHost
{
public:
    virtual ~DeskWidgetHost() = default;
    enum MainPage { pgToday, pgTask, pgTodo, pgCal, pgDesk };
    // The main window shown on one of its pages.
    virtual void ShowMainPage(MainPage page) = 0;
    // The memo editor for `day` near `at` (screen); true when the memo was saved.
    virtual bool EditMemo(const QDate &day, const QPoint &at) = 0;
    // The program's exit request (with its confirmation).
    virtual void ExitProgram() = 0;
    // The options dialog at one of its pages (the weather widget's "天气服务器").
    virtual void OpenOptions(int page) = 0;
};

// One live widget.
struct DeskWidgetEntry
{
    QPointer<DeskWidget> Handle;
    QString Section;
    int Kind = 0;
    int Left = 0, Top = 0;
    bool Shown = true;
    QString Text;
};

// One widget kind: its name in lists, how to make one, and how its settings dialog applies
// imported keys without being shown (none for notes).
struct DeskWidgetKindInfo
{
    int Kind = -1;
    QString ListName;
    std::function<DeskWidget *(class DeskWidgetManager *mgr, const QString &section)> Create;
    std::function<void(DeskWidget *wnd)> ApplyImported;
};

class DeskWidgetManager : public QObject
{
    Q_OBJECT
public:
    explicit DeskWidgetManager(DeskWidgetHost *host = nullptr, QObject *parent = nullptr);
    ~DeskWidgetManager() override;

    DeskWidgetHost *Host() const { return m_host; }
    // The window that owns the widgets' dialogs (the main window); none in tests.
    QWidget *DialogOwner = nullptr;

    // The kind table.
    void RegisterKind(const DeskWidgetKindInfo &info);
    const DeskWidgetKindInfo *KindInfo(int kind) const;
    static QString KindName(int kind);

    QList<DeskWidgetEntry> List;
    bool AllShown = true;

    void AddWnd(DeskWidget *handle, const QString &section, bool refreshList, const QString &text, bool shown,
                int top, int left, int kind);
    void RemoveWnd(DeskWidget *handle, bool refreshList);
    // A widget of a registered kind (not the day schedule); none when the module is off.
    DeskWidget *NewDeskWnd(const QString &section, int kind);
    // Every widget of Data/Desk.dat, created once the event loop runs.
    void LoadDeskWnds();
    // The first Data/Desk.dat (written atomically; a failure is logged).
    static void CreateDefaultDesk();
    void ShowDeskWnd(const QString &section, bool show, bool refreshList);
    void HideAll();
    void ShowAll();
    void SendToKind(int kind, int msg);
    void RefreshKind(int kind);
    void SendToSection(const QString &section, int msg);
    void CloseWnd(const QString &section) { SendToSection(section, WM_DWCLOSE); }
    void WndMoved(const QString &section, int left, int top);
    // The text shown for a widget in the list changed (a note's text).
    void WndTextChanged(DeskWidget *handle, const QString &text);

    // The live widget of a section, or none.
    DeskWidget *Find(const QString &section) const;
    DeskWidget *DeskDay() const;

    // New section name: a brace-wrapped upper-case GUID (never contains "_").
    static QString NewSection();

    // Where a widget without a place goes, at its present size: on the primary screen's
    // work area, clear of every other widget that has a place and is not hidden by the user.
    QPoint FreePlace(const DeskWidget *w) const;
    // The same over what the widgets cover: down the right edge, then column by column
    // leftwards; on a full desk, overlapping but never exactly on another widget.
    static QPoint FreePlace(const QSize &size, const QList<QRect> &taken, const QRect &area);

    // Whether a compositor blends the windows, as last seen (asked once, then kept up to
    // date by WatchDesktop), so painting a widget costs no round trip to the X server.
    bool Compositing();
    // Once a second while widgets live: a compositor that started or stopped redraws them,
    // and a "show desktop" of the window manager leaves the embedded ones on the desktop
    // (and gives them back when it ends).
    void WatchDesktop();

signals:
    // The register changed: the desktop page refreshes its list.
    void listChanged();
    // DeskDayShow's check follows the day schedule.
    void deskDayShown(bool shown);
    // A compositor started or stopped.
    void compositingChanged(bool on);

private:
    void armWatch();
    void createFromFile(const QString &section, int kind);
    DeskWidget *create(const QString &section, int kind, bool atStart);
    DeskWidgetHost *m_host;
    QHash<int, DeskWidgetKindInfo> m_kinds;
    class QTimer *m_watch = nullptr;
    int m_compositor = -1;
    bool m_atStart = false; // the day schedule shown by LoadDeskWnds
};

// The program's widget register; created by the main window.
extern DeskWidgetManager *DeskWndMgr;
