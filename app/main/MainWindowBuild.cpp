// Building the main window's controls: caption strip, menus, tool bar, side bar, pages,
// the today page and the status bar.
#include "app/main/MainWindow.h"

#include "ui/Fonts.h"
#include "controls/FramelessWindowHelper.h"
#include "controls/LabelLink.h"
#include "controls/TickingLabelBox.h"
#include "controls/ToolBarStyleFitter.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QUrl>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

#include "app/access/AccessGate.h"
#include "core/ConfigStore.h"
#include "ui/SkinPictures.h"

namespace {
// Creates a QLabel owned by parent and gives it an object name, which style sheets and lookups by
// name can use. The text defaults to empty, so most labels here start blank and are filled
// elsewhere.
QLabel *label(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A heading of the today page: bold text over a thin rule.
QWidget *heading(QWidget *parent, const QString &text)
{
    auto *w = new QWidget(parent);
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 4, 0, 2);
    lay->setSpacing(2);
    auto *l = new QLabel(text, w);
    l->setObjectName("heading");
    l->setFont(DrawnBold(l->font()));
    // The rule is a 1-pixel-high frame that fills its own background instead of drawing a line.
    // The name "headingRule" lets the style sheet give it a colour.
    auto *rule = new QFrame(w);
    rule->setObjectName("headingRule");
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    lay->addWidget(l);
    lay->addWidget(rule);
    return w;
}
} // namespace

// Registers the action in m_actions under name, so menus, the tool bar and other modules can fetch
// it by that name. Example: actLog is given the empty later, so it ends up disabled. actSysTime
// has a run but is disabled when no date tool was found.
QAction *MainWindow::MakeAction(const QString &name, const QString &text, std::function<void()> run, bool available)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    m_actions.insert(name, a);
    // An empty run leaves the action unconnected. The enabled line below then also sees bool(run)
    // as false.
    if (run)
        connect(a, &QAction::triggered, this, [run] { run(); });
    // Actions whose windows arrive with later modules stay visible but unusable.
    a->setEnabled(available && bool(run));
    return a;
}

// Returns a new action owned by parent and named after target with "_proxy". It mirrors the
// target's enabled and checked state and passes its triggers on to the target.
QAction *MainWindow::Proxy(QObject *parent, const QString &text, QAction *target)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(target->objectName() + "_proxy");
    a->setCheckable(target->isCheckable());
    // sync copies enabled and checked state only, not visibility or text. A caller that needs the
    // proxy to hide with its target must connect that itself, as BuildToolBar does.
    auto sync = [a, target] {
        a->setEnabled(target->isEnabled());
        a->setChecked(target->isChecked());
    };
    // Run once now so the proxy starts in step, then again on every changed signal of the target.
    sync();
    connect(target, &QAction::changed, a, sync);
    // Triggering the proxy triggers the target, so a checkable target flips its own state. The
    // target's changed signal then runs sync, and the proxy's check mark follows.
    connect(a, &QAction::triggered, target, [target] { target->trigger(); });
    return a;
}

void MainWindow::MakeLink(QLabel *l, std::function<void()> run)
{
    // run is moved into the lambda rather than copied, and each click on the label calls it.
    connect(LabelLink::Attach(l), &LabelLink::clicked, this, [run = std::move(run)] { run(); });
}

void MainWindow::BuildWindow()
{
    // Without the system title bar, the caption strip and the helper below supply dragging,
    // maximising and resizing.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setMinimumSize(480, 320);
    // Read once while building. LoadSkinPictures scales its images by this value, so a later
    // change of ratio is not picked up here.
    m_dpr = qApp->devicePixelRatio();
    QFont f("Tahoma");
    f.setPixelSize(12);
    setFont(f);

    // frame holds every part of the window, and the 2-pixel margins of its layout leave a border
    // around them.
    frame = new QWidget(this);
    frame->setObjectName("frame");
    frame->setAutoFillBackground(true);
    // The helper must exist before the caption strip, the title labels and the status-bar picture
    // are registered with it through AddCaption and AddGrip.
    m_drag = new FramelessWindowHelper(this);
    // Double-clicking a registered caption area toggles the maximised state, the same as clicking
    // btnMax.
    connect(m_drag, &FramelessWindowHelper::captionDoubleClicked, this, &MainWindow::ToggleMaximized);
    m_drag->AddFrame(frame);
    auto *outer = new QVBoxLayout(frame);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    setCentralWidget(frame);

    // Caption strip.
    pnlCaption = new QWidget(frame);
    pnlCaption->setObjectName("pnlCaption");
    pnlCaption->setAttribute(Qt::WA_StyledBackground);
    pnlCaption->setFixedHeight(22);
    pnlCaption->setMouseTracking(true);
    pnlCaption->installEventFilter(this); // leaving a caption button over the strip
    m_drag->AddCaption(pnlCaption);
    auto *cap = new QHBoxLayout(pnlCaption);
    cap->setContentsMargins(4, 0, 2, 0);
    cap->setSpacing(0);
    // The title label gets stretch 1 below, so the caption buttons stay pinned to the right edge.
    imgTitle = label(pnlCaption, "imgTitle");
    lblTitle = label(pnlCaption, "lblTitle");
    lblTitle->setAlignment(Qt::AlignCenter);
    // Bold drawn from the regular face (the style sheet would map the CJK bold face).
    lblTitle->setFont(DrawnBold(lblTitle->font()));
    m_drag->AddCaption(imgTitle);
    m_drag->AddCaption(lblTitle);
    cap->addWidget(imgTitle);
    cap->addWidget(lblTitle, 1);
    // Each caption button is borderless and fixed at 24x20, two pixels shorter than the 22-pixel
    // strip. Its picture name is stored in m_captionPictures, keyed by the button, and the window
    // itself filters its events.
    auto captionButton = [&](const char *name, const QString &hint, const QString &picture) {
        auto *b = new QToolButton(pnlCaption);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFixedSize(24, 20);
        b->setStyleSheet("QToolButton { border: none; background: transparent; }");
        b->installEventFilter(this);
        m_captionPictures.insert(b, picture);
        cap->addWidget(b);
        return b;
    };
    btnMin = captionButton("btnMin", "隐藏到托盘", "win_minimize");
    btnMax = captionButton("btnMax", "最大化", "win_maximum");
    btnClose = captionButton("btnClose", "关闭", "win_close");
    connect(btnMin, &QToolButton::clicked, this, &MainWindow::btnMinClick);
    connect(btnMax, &QToolButton::clicked, this, &MainWindow::ToggleMaximized);
    connect(btnClose, &QToolButton::clicked, this, &MainWindow::btnCloseClick);
    outer->addWidget(pnlCaption);

    // Actions must exist before BuildMenus and BuildToolBar, which fetch them by name.
    BuildActions();

    AdvPanel3 = new QWidget(frame);
    AdvPanel3->setObjectName("AdvPanel3");
    AdvPanel3->setAttribute(Qt::WA_StyledBackground);
    auto *menuLay = new QHBoxLayout(AdvPanel3);
    menuLay->setContentsMargins(0, 0, 0, 0);
    AdvToolBar4 = new QMenuBar(AdvPanel3);
    AdvToolBar4->setObjectName("AdvToolBar4");
    // Keeps the menu bar inside the frameless window instead of handing it to a desktop-wide menu.
    AdvToolBar4->setNativeMenuBar(false);
    menuLay->addWidget(AdvToolBar4);
    outer->addWidget(AdvPanel3);
    BuildMenus();

    pnlToolBar = new QWidget(frame);
    pnlToolBar->setObjectName("pnlToolBar");
    pnlToolBar->setAttribute(Qt::WA_StyledBackground);
    // As tall as the bar needs (the fit sets that); the layout passes it up.
    pnlToolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *tbLay = new QHBoxLayout(pnlToolBar);
    tbLay->setContentsMargins(2, 0, 2, 0);
    // With SetMinimumSize and the Fixed vertical policy, the panel is as tall as the tool bar's
    // own minimum.
    tbLay->setSizeConstraint(QLayout::SetMinimumSize);
    AdvToolBar1 = new QToolBar(pnlToolBar);
    AdvToolBar1->setObjectName("AdvToolBar1");
    AdvToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    AdvToolBar1->setIconSize({24, 24});
    AdvToolBar1->setMovable(false);
    new ToolBarStyleFitter(AdvToolBar1);
    tbLay->addWidget(AdvToolBar1); // the whole width, so the fit sees what there is
    outer->addWidget(pnlToolBar);
    BuildToolBar();

    auto *body = new QWidget(frame);
    auto *bodyLay = new QHBoxLayout(body);
    bodyLay->setContentsMargins(0, 0, 0, 0);
    bodyLay->setSpacing(0);
    // BuildSideBar runs before BuildPages, so pgcAll is still unset while the side bar is built.
    // Its lambdas only read pgcAll later, on a click or a panel change.
    BuildSideBar();
    bodyLay->addWidget(SideBar);
    BuildPages();
    bodyLay->addWidget(pgcAll, 1);
    // body gets stretch 1, so extra height goes to the side bar and the pages. The caption, menu,
    // tool bar and status bar keep their own heights.
    outer->addWidget(body, 1);

    BuildStatusBar();
    outer->addWidget(StatusBar);

    CreateTray();
}

void MainWindow::BuildActions()
{
    // A default-constructed std::function is empty, so MakeAction leaves every action given later
    // disconnected and disabled.
    auto later = std::function<void()>(); // an action a later module wires
    // Wraps a callback so it runs only when CheckAccessPassword(pkInterface) returns true.
    // Otherwise the trigger does nothing.
    auto guarded = [this](std::function<void()> f) {
        return [this, f] {
            if (CheckAccessPassword(pkInterface))
                f();
        };
    };
    // Pages of the side bar's "信息" panel.
    MakeAction("actToday", "今日", guarded([this] { OpenInfoPage(0); }));
    // The indices 0 to 4 passed to OpenInfoPage follow the order of the five sheets added in
    // BuildPages and of the five lstInfo items.
    MakeAction("actTask", "任务", guarded([this] { OpenInfoPage(1); }));
    MakeAction("actTodo", "待办", guarded([this] { OpenInfoPage(2); }));
    MakeAction("actCal", "日历", guarded([this] { OpenInfoPage(3); }));
    MakeAction("actNote", "便签", guarded([this] { OpenInfoPage(4); }));
    MakeAction("actDWMgr", "管理桌面窗口", guarded([this] { OpenInfoPage(4); }));
    // Tools of the "工具" panel: plug-ins.
    MakeAction("actSyncTime", "时间同步", later);
    MakeAction("actMerivane", "世界时间", later);
    MakeAction("actDateComp", "日期计算", later);
    MakeAction("actYorwick", "历史今日", later);
    MakeAction("actLog", "查看日志", later);

    // PauseRep and actMute are made checkable, so each trigger flips their checked state before
    // the run callback is called.
    auto *pause = MakeAction("PauseRep", "暂停报时", [this] { PauseRepExecute(); });
    pause->setCheckable(true);
    auto *mute = MakeAction("actMute", "静音模式", [this] { actMuteExecute(); });
    mute->setCheckable(true);
    mute->setToolTip("在静音模式下，所有提醒都不播放声音");
    auto *hk = MakeAction("DisableHK", "禁用热键", later);
    hk->setCheckable(true);

    // Each pair gives an object name and a UTF-8 caption. All five get later, so they stay
    // disabled.
    for (auto [name, text] : {std::pair{"act1Min", "1分钟后"},
                              {"act5Min", "5分钟后"},
                              {"act10Min", "10分钟后"},
                              {"act30Min", "30分钟后"},
                              {"actQADef", "自定义分钟"}})
        MakeAction(name, QString::fromUtf8(text), later);
    MakeAction("actReport", "报时", later);
    MakeAction("WeaFresh", "刷新天气", [this] { RefreshWeather(); });
    MakeAction("actSyncNow", "立即同步", [this] { SyncNowExecute(); });
    MakeAction("actNewAlert", "新提醒", later);
    MakeAction("actNewTodo", "新待办", [this] { NewTodoExecute(); });
    MakeAction("actNewEvent", "新备忘", [this] { NewEventExecute(); });
    MakeAction("NewNote", "新便签", later);
    MakeAction("actOpt", "选项", guarded([this] { OpenOptions(0); }));
    MakeAction("actAppear", "外观设置", [this] { OpenOptions(3); });
    MakeAction("actCalSet", "日历设置", [this] { OpenOptions(2); });
    MakeAction("actHKSet", "热键设置", later);
    MakeAction("actMoudle", "界面设置", later);
    MakeAction("actPlugSet", "插件配置", later);
    MakeAction("actFeast", "节日设置", guarded([this] { actFeastExecute(); }));
    MakeAction("actHelp", "使用帮助", [this] { actHelpExecute(); });
    MakeAction("actAbout", "关于", [this] { ShowAbout(0); });
    MakeAction("actDesc", "介绍", [this] { ShowAbout(1); });
    MakeAction("actHis", "历史", [this] { ShowAbout(1); });
    MakeAction("actChkUpdate", "检查更新", [this] { RunUpdater(false); });
    MakeAction("actForum", "论坛交流", [] { QDesktopServices::openUrl(QUrl("https://horalune.example.org/forum/")); });
    MakeAction("actWEB", "访问网站", [] { QDesktopServices::openUrl(QUrl("https://horalune.example.org/")); });
    // The desktop's own date-time settings and system monitor, where one is installed.
    static const QStringList dateTools = {"gnome-control-center datetime", "kcmshell6 kcm_clock", "kcmshell5 clock",
                                          "xfce4-datetime-settings", "time-admin"};
    // Each entry is a command line, and only its first word is checked for on the search path.
    static const QStringList monitors = {
        "gnome-system-monitor", "plasma-systemmonitor", "ksysguard", "xfce4-taskmanager", "lxtask",
        "mate-system-monitor"};
    // Example: for "kcmshell6 kcm_clock", section(' ', 0, 0) gives "kcmshell6". findExecutable
    // returns an empty string when that is not found, so the loop tries the next entry. The answer
    // is true at the first tool found, and false when none is found.
    auto installed = [](const QStringList &tools) {
        for (const QString &t : tools)
            if (!QStandardPaths::findExecutable(t.section(' ', 0, 0)).isEmpty())
                return true;
        return false;
    };
    // The check runs once while building, so a tool installed afterwards leaves the action
    // disabled until the window is built again.
    MakeAction(
        "actSysTime", "系统时间", [this] { RunDesktopTool(dateTools, "日期和时间设置"); }, installed(dateTools));
    MakeAction(
        "actTaskMgr", "任务管理器", [this] { RunDesktopTool(monitors, "系统监视器"); }, installed(monitors));
    MakeAction("actShutdownTask", "定时关机", later);
    MakeAction("actRestTask", "挡屏休息", later);
    MakeAction("actTrayMenuSet", "定制此菜单", [this] { OpenOptions(6); });
    // The task-list file commands are connected by the task module (InstallTaskListActions).
    MakeAction("actExportSel", "导出选中任务");
    MakeAction("actExportAll", "导出所有任务");
    MakeAction("actImport", "导入任务列表");
    MakeAction("actOpen", "打开任务列表");
    MakeAction("actNewClk", "新建模拟时钟", later);
    MakeAction("actNewDClk", "新建数字时钟", later);
    MakeAction("actNewWea", "新建桌面天气", later);
    MakeAction("actNewDeskCal", "新建桌面日历", later);
    auto *dds = MakeAction("DeskDayShow", "显示桌面日程", later);
    dds->setCheckable(true);
    MakeAction("actHideAllDW", "隐藏所有桌面窗口", later);
    MakeAction("actExit", "退出", [this] { ExitProgram(); });
}

void MainWindow::BuildMenus()
{
    // The same QAction can sit in several menus and on the tool bar, so its enabled and checked
    // state shows the same in every place.
    auto add = [this](QMenu *m, const char *name) { m->addAction(Action(name)); };

    QMenu *file = AdvToolBar4->addMenu("文件(&F) ");
    add(file, "actOpen");
    add(file, "actImport");
    QMenu *exp = file->addMenu("导出任务列表");
    add(exp, "actExportSel");
    add(exp, "actExportAll");
    file->addSeparator();
    add(file, "actExit");

    QMenu *desk = AdvToolBar4->addMenu("桌面(&D) ");
    // The proxy lets this entry carry its own caption while following NewNote's enabled state.
    // Triggering it triggers NewNote.
    desk->addAction(Proxy(desk, "新建便签", Action("NewNote")));
    desk->addSeparator();
    for (const char *a : {"actNewClk", "actNewDClk", "actNewWea", "actNewDeskCal"})
        add(desk, a);
    desk->addSeparator();
    add(desk, "DeskDayShow");
    // N56 has no triggered connection here, and it starts hidden and disabled.
    N56 = desk->addAction("桌面窗口已被禁用");
    N56->setObjectName("N56");
    N56->setEnabled(false);
    N56->setVisible(false);
    add(desk, "actHideAllDW");
    add(desk, "actDWMgr");

    QMenu *act = AdvToolBar4->addMenu("动作(&A) ");
    QMenu *quick = act->addMenu("快速提醒");
    for (const char *a : {"act1Min", "act5Min", "act10Min", "act30Min", "actQADef"})
        add(quick, a);
    add(act, "actNewAlert");
    add(act, "actNewTodo");
    add(act, "actNewEvent");
    add(act, "NewNote");
    act->addSeparator();
    add(act, "actReport");
    add(act, "WeaFresh");
    add(act, "actSyncNow");

    QMenu *opt = AdvToolBar4->addMenu("选项(&O) ");
    add(opt, "PauseRep");
    add(opt, "DisableHK");
    add(opt, "actMute");
    opt->addSeparator();
    add(opt, "actFeast");
    add(opt, "actCalSet");
    add(opt, "actAppear");
    add(opt, "actHKSet");
    add(opt, "actMoudle");
    opt->addSeparator();
    add(opt, "actOpt");

    QMenu *go = AdvToolBar4->addMenu("转到(&G) ");
    for (const char *a : {"actToday", "actTask", "actTodo", "actCal", "actDWMgr", "actSyncTime", "actMerivane",
                          "actDateComp", "actYorwick", "actLog", "actSysTime"})
        add(go, a);
    // Hiding the menu's own action removes its title from the menu bar. The actions inside keep
    // their own state.
    go->menuAction()->setVisible(false);

    QMenu *help = AdvToolBar4->addMenu("帮助(&H) ");
    add(help, "actHelp");
    add(help, "actAbout");
    add(help, "actForum");
    add(help, "actChkUpdate");
    // Each of these gets a hidden proxy that copies its target's text. The targets themselves are
    // not hidden by this.
    for (const char *a : {"actHis", "actWEB", "actPlugSet"}) {
        QAction *hidden = Proxy(help, Action(a)->text(), Action(a));
        hidden->setVisible(false);
        help->addAction(hidden);
    }
}

void MainWindow::BuildToolBar()
{
    // Each tool-bar button is a proxy of an action from BuildActions, renamed and stored in
    // m_actions under its own name. This is what lets Action("btnNewAlert") and the like find the
    // button's action.
    auto button = [this](const char *name, const QString &text, int image, const char *target,
                         const QString &hint = QString()) {
        QAction *a = Proxy(AdvToolBar1, text, Action(target));
        a->setObjectName(name);
        // Not checkable, so the button stays a plain push button even for a checkable target such
        // as PauseRep. The target still flips because the proxy triggers it.
        a->setCheckable(false);
        // LoadSkinPictures reads imageIndex to pick the button's icon from ImgLstTB.
        a->setProperty("imageIndex", image);
        if (!hint.isEmpty())
            a->setToolTip(hint);
        m_actions.insert(name, a);
        AdvToolBar1->addAction(a);
        return a;
    };
    button("btnReport", "报时", 0, "actReport");
    // The pause button flips the chime action and runs it.
    button("btnPause", "暂停", 6, "PauseRep", "暂停/继续报时功能");
    button("btnFresh", "刷新", 1, "WeaFresh", "刷新天气");
    AdvToolBar1->addSeparator();
    button("btnNewAlert", "新提醒", 2, "actNewAlert");
    button("btnNewTodo", "新待办", 3, "actNewTodo");
    button("btnNewMemo", "新备忘", 4, "actNewEvent");
    button("btnTBNewNote", "新便签", 7, "NewNote");
    AdvToolBar1->addSeparator();
    button("btnAppear", "外观", 8, "actAppear");
    button("btnMoudle", "界面", 9, "actMoudle");
    button("btnOpt", "选项", 10, "actOpt");
    AdvToolBar1->addSeparator();
    button("btnHelp", "帮助", 11, "actHelp");
    button("btnForum", "论坛", 12, "actForum");
    // These four buttons are hidden at build, and nothing in this file shows them again.
    button("btnHK", "热键", 13, "actHKSet")->setVisible(false);
    button("btnPlug", "插件", 14, "actPlugSet")->setVisible(false);
    button("btnFeast", "节日", 15, "actFeast")->setVisible(false);
    button("btnLog", "日志", 16, "actLog")->setVisible(false);
    // Hiding an action (module switched off) hides its button too.
    for (auto [btnName, target] : {std::pair{"btnNewAlert", "actNewAlert"},
                                   {"btnNewTodo", "actNewTodo"},
                                   {"btnNewMemo", "actNewEvent"},
                                   {"btnTBNewNote", "NewNote"}}) {
        // Relies on the names registered by button above. Since Proxy's sync leaves out
        // visibility, each changed signal of the target copies its visibility to the button here.
        QAction *btn = Action(btnName), *t = Action(target);
        connect(t, &QAction::changed, btn, [btn, t] { btn->setVisible(t->isVisible()); });
    }
}

void MainWindow::BuildSideBar()
{
    // The side bar has a fixed 96-pixel width, and the list items are sized 88 wide to fit inside
    // it.
    SideBar = new QToolBox(frame);
    SideBar->setObjectName("SideBar");
    SideBar->setFixedWidth(96);
    auto list = [this](const char *name) {
        auto *l = new QListWidget(SideBar);
        l->setObjectName(name);
        l->setViewMode(QListView::IconMode);
        l->setFlow(QListView::TopToBottom);
        l->setMovement(QListView::Static);
        l->setWrapping(false);
        l->setIconSize({32, 32});
        l->setSpacing(2);
        l->setFrameShape(QFrame::NoFrame);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return l;
    };
    lstInfo = list("lstInfo");
    // The five captions follow the order of the five sheets of pgcAll, because a click on row i
    // selects page i.
    const char *items[] = {"今日", "任务", "待办", "日历", "桌面"};
    for (int i = 0; i < 5; ++i) {
        auto *it = new QListWidgetItem(QString::fromUtf8(items[i]), lstInfo);
        it->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // The first item is 60 high and the rest are 48: row 0 gets 88x60 and rows 1 to 4 get
        // 88x48.
        it->setSizeHint({88, i == 0 ? 60 : 48});
    }
    lstTools = list("lstTools");
    SideBar->addItem(lstInfo, "信息");
    SideBar->addItem(lstTools, "工具");
    // QToolBox gives its tab buttons this object name, and they only exist after addItem, so this
    // loop must follow the two addItem calls.
    for (QAbstractButton *tab : SideBar->findChildren<QAbstractButton *>("qt_toolbox_toolboxbutton"))
        tab->setFont(DrawnBold(tab->font()));
    // The row index is used directly as the page index, so the list order and the sheet order must
    // stay the same.
    connect(lstInfo, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
        pgcAll->setCurrentIndex(lstInfo->row(it));
        ShowMainWindow();
    });
    // Connected after addItem, so a change signal raised while the items were added cannot reach
    // this lambda while pgcAll is still unset. Returning to the first panel selects its first row
    // and the today page.
    connect(SideBar, &QToolBox::currentChanged, this, [this](int index) {
        if (index == 0) {
            lstInfo->setCurrentRow(0);
            pgcAll->setCurrentIndex(0);
        }
    });
}

void MainWindow::BuildPages()
{
    pgcAll = new QTabWidget(frame);
    pgcAll->setObjectName("pgcAll");
    pgcAll->setDocumentMode(true);
    // Each sheet is owned by pgcAll and added as a tab in call order, which fixes the indices 0 to
    // 4.
    auto sheet = [this](const char *name, const QString &caption) {
        auto *w = new QWidget(pgcAll);
        w->setObjectName(name);
        w->setAutoFillBackground(true);
        pgcAll->addTab(w, caption);
        return w;
    };
    tsToday = sheet("tsToday", "今日");
    tsTask = sheet("tsTask", "任务");
    tsTodo = sheet("tsTodo", "待办");
    tsCal = sheet("tsCal", "日历");
    tsNote = sheet("tsNote", "桌面");
    // Each page but today's is filled by its own module; until then it says so.
    for (QWidget *w : {tsTask, tsTodo, tsCal, tsNote}) {
        auto *lay = new QVBoxLayout(w);
        // Named "placeholder" so SetSheetPage can find and delete it.
        auto *l = new QLabel("此页面所属的模块尚未安装", w);
        l->setObjectName("placeholder");
        l->setAlignment(Qt::AlignCenter);
        l->setEnabled(false);
        lay->addWidget(l);
    }
    SetTabsVisible(pgcAll, false);
    BuildTodayPage(tsToday);
    // Connected after the tabs are added, so the currentChanged raised when the first tab goes in
    // does not call pgcAllChange during building.
    connect(pgcAll, &QTabWidget::currentChanged, this, &MainWindow::pgcAllChange);
}

void MainWindow::SetSheetPage(QWidget *sheet, QWidget *page)
{
    // Only a direct child named placeholder is removed. findChild returns null when there is none,
    // and deleting null does nothing, so a second call on the same sheet finds nothing to delete.
    delete sheet->findChild<QLabel *>("placeholder", Qt::FindDirectChildrenOnly);
    // The four module sheets already have the layout BuildPages gave them, and any other sheet
    // gets a new vertical one. Margins are zeroed so the page fills the sheet.
    auto *lay = sheet->layout() ? sheet->layout() : new QVBoxLayout(sheet);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(page);
}

void MainWindow::BuildTodayPage(QWidget *page)
{
    auto *lay = new QHBoxLayout(page);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(4);

    pnlTDLeft = new QWidget(page);
    pnlTDLeft->setObjectName("pnlTDLeft");
    // A right-click then emits customContextMenuRequested, which the end of this function handles.
    pnlTDLeft->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *left = new QVBoxLayout(pnlTDLeft);
    left->setContentsMargins(4, 0, 4, 0);
    left->setSpacing(3);
    left->addWidget(heading(pnlTDLeft, "日期信息："));
    lblDT = label(pnlTDLeft, "lblDT");
    lblJR = label(pnlTDLeft, "lblJR");
    lblBoot = label(pnlTDLeft, "lblBoot");
    lblBoot2 = label(pnlTDLeft, "lblBoot2");
    // The static_cast gives both branches of the conditional a common QWidget pointer type.
    // lblBoot goes in wrapped in a TickingLabelBox, while the other three labels go in directly.
    for (QLabel *l : {lblDT, lblJR, lblBoot, lblBoot2}) {
        l->setAlignment(Qt::AlignHCenter);
        l->setWordWrap(true);
        // The uptime ticks every second.
        left->addWidget(l == lblBoot ? new TickingLabelBox(l, pnlTDLeft) : static_cast<QWidget *>(l));
    }
    left->addSpacing(6);
    left->addWidget(heading(pnlTDLeft, "天气预报："));
    pnlCity = new QWidget(pnlTDLeft);
    pnlCity->setObjectName("pnlCity");
    auto *city = new QHBoxLayout(pnlCity);
    city->setContentsMargins(0, 0, 0, 0);
    lblCity = label(pnlCity, "lblCity");
    lblTemp = label(pnlCity, "lblTemp");
    city->addStretch();
    city->addWidget(lblCity);
    city->addSpacing(10);
    city->addWidget(lblTemp);
    city->addStretch();
    left->addWidget(pnlCity);
    // These are arrays of pointers to the member fields, so the loop below assigns lbl1 to lbl3
    // and img1 to img3 themselves.
    QLabel **lines[] = {&lbl1, &lbl2, &lbl3};
    QLabel **icons[] = {&img1, &img2, &img3};
    // Each row holds a fixed 87x60 icon label that starts hidden, beside a word-wrapped text label
    // that takes the remaining width. The object names come out as img1 to img3 and lbl1 to lbl3.
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        *icons[i] = label(pnlTDLeft, QString("img%1").arg(i + 1).toLatin1().constData());
        (*icons[i])->setFixedSize(87, 60);
        (*icons[i])->setScaledContents(false);
        (*icons[i])->setAlignment(Qt::AlignCenter);
        (*icons[i])->hide();
        *lines[i] = label(pnlTDLeft, QString("lbl%1").arg(i + 1).toLatin1().constData());
        (*lines[i])->setWordWrap(true);
        row->addWidget(*icons[i]);
        row->addWidget(*lines[i], 1);
        left->addLayout(row);
    }
    auto *links = new QHBoxLayout;
    lblWeaSite = label(pnlTDLeft, "lblWeaSite", "中央气象台");
    lblWeaSet = label(pnlTDLeft, "lblWeaSet", "自定义");
    links->addStretch();
    links->addWidget(lblWeaSite);
    links->addSpacing(8);
    links->addWidget(lblWeaSet);
    left->addLayout(links);
    left->addStretch();
    // Both labels act as links: lblWeaSite calls OpenWeatherSite, and lblWeaSet opens the options
    // at index 4.
    MakeLink(lblWeaSite, [this] { OpenWeatherSite(); });
    MakeLink(lblWeaSet, [this] { OpenOptions(4); });

    pnlTDRight = new QWidget(page);
    pnlTDRight->setObjectName("pnlTDRight");
    auto *right = new QVBoxLayout(pnlTDRight);
    right->setContentsMargins(4, 0, 4, 0);
    right->setSpacing(3);

    pnlTask = new QWidget(pnlTDRight);
    pnlTask->setObjectName("pnlTask");
    auto *task = new QVBoxLayout(pnlTask);
    task->setContentsMargins(0, 0, 0, 0);
    task->addWidget(heading(pnlTask, "任务待办："));
    lblTaskInfo = label(pnlTask, "lblTaskInfo", "任务信息");
    task->addWidget(lblTaskInfo);
    // Clicking the task summary selects page 1, the task sheet, without going through the side
    // bar.
    MakeLink(lblTaskInfo, [this] { pgcAll->setCurrentIndex(1); });
    right->addWidget(pnlTask);

    pnlMemo = new QWidget(pnlTDRight);
    pnlMemo->setObjectName("pnlMemo");
    auto *memo = new QVBoxLayout(pnlMemo);
    memo->setContentsMargins(0, 0, 0, 0);
    memo->addWidget(heading(pnlMemo, "今日备忘："));
    lblMemo = label(pnlMemo, "lblMemo", "无备忘信息");
    lblMemo->setWordWrap(true);
    // PlainText shows memo text exactly as stored, so markup-like characters in a memo are not
    // interpreted.
    lblMemo->setTextFormat(Qt::PlainText);
    memo->addWidget(lblMemo);
    auto *memoLink = new QHBoxLayout;
    Label2 = label(pnlMemo, "Label2", "修改");
    memoLink->addStretch();
    memoLink->addWidget(Label2);
    memo->addLayout(memoLink);
    // The "修改" link triggers the same actNewEvent action used by the menu and the tool bar.
    MakeLink(Label2, [this] { Action("actNewEvent")->trigger(); });
    right->addWidget(pnlMemo);

    pnlFeast = new QWidget(pnlTDRight);
    pnlFeast->setObjectName("pnlFeast");
    auto *feast = new QVBoxLayout(pnlFeast);
    feast->setContentsMargins(0, 0, 0, 0);
    feast->setSpacing(2);
    feast->addWidget(heading(pnlFeast, "节日信息："));
    // Seven labels, lblDay1 to lblDay7, each get the colour at the same index through the
    // WindowText role of their palette. For example, lblDay1 is drawn in clMaroon and lblDay7 in
    // clRed.
    const quint32 colours[7] = {clMaroon, clPurple, clGreen, clOlive, clTeal, clBlue, clRed};
    for (int i = 0; i < 7; ++i) {
        lblDay[i] = label(pnlFeast, QString("lblDay%1").arg(i + 1).toLatin1().constData());
        QPalette pal = lblDay[i]->palette();
        pal.setColor(QPalette::WindowText, ColourOf(colours[i]));
        lblDay[i]->setPalette(pal);
        feast->addWidget(lblDay[i]);
    }
    right->addWidget(pnlFeast);
    right->addStretch();

    // Equal stretch on both columns, so they share the page width evenly.
    lay->addWidget(pnlTDLeft, 1);
    lay->addWidget(pnlTDRight, 1);

    popWea = new QMenu(this);
    popWea->setObjectName("popWea");
    nCopyDate = popWea->addAction("复制日期节日", this, &MainWindow::nCopyDateClick);
    nCopyDate->setObjectName("nCopyDate");
    nCopyWea = popWea->addAction("复制天气", this, &MainWindow::nCopyWeaClick);
    nCopyWea->setObjectName("nCopyWea");
    nCopyAllWea = popWea->addAction("复制全部天气", this, &MainWindow::nCopyAllWeaClick);
    nCopyAllWea->setObjectName("nCopyAllWea");
    // childAt(pos) is the widget under the cursor, or null over empty space. PreparePopWea gets it
    // before the menu pops up at the click point mapped to screen coordinates.
    connect(pnlTDLeft, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PreparePopWea(pnlTDLeft->childAt(pos));
        popWea->popup(pnlTDLeft->mapToGlobal(pos));
    });
}

void MainWindow::BuildStatusBar()
{
    StatusBar = new QWidget(frame);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setAttribute(Qt::WA_StyledBackground);
    // The status bar is fixed at 22 pixels high, the same as the caption strip.
    StatusBar->setFixedHeight(22);
    auto *lay = new QHBoxLayout(StatusBar);
    lay->setContentsMargins(6, 0, 0, 0);
    lblLeft = label(StatusBar, "lblLeft");
    lblRight = label(StatusBar, "lblRight");
    lblRight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // lblRight keeps at least 250 pixels, so the stretch before it gives up space first.
    lblRight->setMinimumWidth(250);
    Image3 = label(StatusBar, "Image3");
    // Image3 shows the diagonal resize cursor, is registered with the helper as a grip below, and
    // sits fixed at 14x20 at the far right of the bar.
    Image3->setCursor(Qt::SizeFDiagCursor);
    Image3->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    Image3->setFixedSize(14, 20);
    m_drag->AddGrip(Image3);
    lay->addWidget(new TickingLabelBox(lblLeft, StatusBar)); // the clock ticks every second
    // The sync's last result; its whole line in the tool tip. Shown once a server is set.
    lblSync = label(StatusBar, "lblSync");
    lblSync->setVisible(false);
    lay->addSpacing(12);
    lay->addWidget(lblSync);
    lay->addStretch();
    lay->addWidget(lblRight);
    lay->addWidget(Image3);
}

void MainWindow::LoadSkinPictures()
{
    // Each image list is loaded at the size given, scaled by the ratio read in BuildWindow.
    ImgLstTB = LoadImageList("ImgLstTB", {24, 24}, m_dpr);
    ImgLstSB = LoadImageList("ImgLstSB", {32, 32}, m_dpr);
    // Tray images use a ratio of at least 2: a ratio of 1.25 gives 2.0, while a ratio of 3 stays
    // 3.
    ImgLstTray = LoadImageList("ImgLstTray", {24, 24}, qMax<qreal>(m_dpr, 2.0));
    m_lvHeader = LoadSkin("LVHeader.bmp", {4, 22}, m_dpr);
    // Must run after BuildToolBar, since it reads the imageIndex set there. Actions without that
    // property, such as separators, give an invalid variant and are skipped.
    for (QAction *a : AdvToolBar1->actions()) {
        const QVariant idx = a->property("imageIndex");
        // An index past the end of the list leaves the button without an icon, for example index
        // 16 when only 12 images were loaded.
        if (idx.isValid() && idx.toInt() < ImgLstTB.size())
            a->setIcon(QIcon(ImgLstTB[idx.toInt()]));
    }
    // Side-bar items take images in row order, up to the smaller of the item count and the image
    // count.
    for (int i = 0; i < lstInfo->count() && i < ImgLstSB.size(); ++i)
        lstInfo->item(i)->setIcon(QIcon(ImgLstSB[i]));
}
