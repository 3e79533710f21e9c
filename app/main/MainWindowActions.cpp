// The main window's actions: page changes, chime pause, mute mode, styles and fonts,
// the copy menu of the today page and the task-list files.
#include "app/main/MainWindow.h"
#include "app/tasks/TaskPage.h"

#include "app/calendar/MemoDialog.h"
#include "app/calendar/CalendarPage.h"
#include "app/options/OptionsDialog.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QMessageBox>
#include <QScreen>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBox>
#include <QUrl>

#include "app/calendar/FestivalListWindow.h"
#include "app/main/AboutDialog.h"
#include "notes/TodoPage.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ConfigStore.h"
#include "ui/WindowHelpers.h"
#include "ui/InterfaceStyles.h"
#include "platform/SystemState.h"

void MainWindow::actFeastExecute()
{
    // The QPointer turns null once the window closes (it deletes itself on close), so a second
    // request only brings the open window forward.
    if (m_frmFeastList) {
        ForceForeground(m_frmFeastList);
        return;
    }
    m_frmFeastList = new FestivalListWindow(this);
    m_frmFeastList->setAttribute(Qt::WA_DeleteOnClose);
    // After the festival store is saved, the date line and coming feasts are redrawn for today and
    // recentred before listeners are told.
    connect(m_frmFeastList, &FestivalListWindow::feastsSaved, this, [this] {
        ShowDateLine(QDate::currentDate());
        ShowComingFeasts();
        CenterTodayLabels();
        emit feastsChanged();
    });
    m_frmFeastList->show();
}

void MainWindow::ShowMainWindow()
{
    // showNormal undoes a minimise; a plain show would leave a minimised window iconified.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::OpenInfoPage(int item)
{
    // Selects the first section of the side bar, then the info row and the page with the same
    // index; this relies on rows and page indexes matching one to one.
    SideBar->setCurrentIndex(0);
    lstInfo->setCurrentRow(item);
    pgcAll->setCurrentIndex(item);
    ShowMainWindow();
}

void MainWindow::pgcAllChange(int index)
{
    // Keeps the side list in step with the tab; the check skips reselecting a row when the change
    // came from the list itself.
    if (lstInfo->currentRow() != index)
        lstInfo->setCurrentRow(index);
    // Pages 1 to 4 are built on their first visit, and later visits reuse them; any other index
    // needs nothing here. Only the calendar and desk pages also bring the window forward.
    switch (index) {
    case 1: taskPage(); break;
    case 2: todoPage()->ShowTodoCounts(); break;
    case 3:
        calendarPage();
        lblRight->setText("双击日期添加备注，备注窗口可以拉大拉小");
        ShowMainWindow();
        break;
    case 4:
        DeskPage();
        ShowMainWindow();
        break;
    default: break;
    }
}

QWidget *MainWindow::taskPage()
{
    // Built once inside the tsTask sheet; every later call returns the same widget.
    if (!m_taskPage)
        m_taskPage = CreateTaskPage(this, tsTask);
    return m_taskPage;
}

CalendarPage *MainWindow::calendarPage()
{
    if (!m_calPage)
        m_calPage = CreateCalendarPage(this, tsCal);
    return m_calPage;
}

void MainWindow::OpenOptions(int page)
{
    // What the weather depends on, as it was when the dialog opened and at each 应用.
    struct WeatherSettings
    {
        QString city;
        int server;
        bool closed;
        bool operator==(const WeatherSettings &) const = default;
    };
    // Read fresh from CfgMgr on each call, so each comparison sees what the dialog has just
    // stored.
    auto weather = [] {
        return WeatherSettings{CfgMgr->ReadString(Cfg::WeatherCity), CfgMgr->ReadInteger(Cfg::WeatherServer),
                        CfgMgr->ReadBool(Cfg::WeatherIsClosed)};
    };
    WeatherSettings before = weather();
    OptionsDialog dlg(PopupMenu1, this);
    dlg.ApplyScheme(m_scheme);
    dlg.SetLiveKeys(m_hotKeys);
    dlg.ShowPage(page);
    // The handler captures `before` and the dialog by reference, which holds because the dialog
    // lives on the stack only while exec() below runs.
    connect(&dlg, &OptionsDialog::applied, this, [&](bool changed) {
        if (!changed)
            return;
        ApplyOptions();
        const WeatherSettings now = weather();
        // Only a real change of city, service or switch is announced. EnableWeather runs when the
        // switch flipped, or when weather stays on with a new city or service; a change while it
        // stays off does nothing more. Example: closed going from false to true gives switched
        // true and EnableWeather(false).
        if (!(now == before)) {
            const bool switched = now.closed != before.closed;
            before = now;
            emit weatherSettingsChanged();
            if (switched || !now.closed)
                EnableWeather(!now.closed);
        }
    });
    dlg.exec();
}

void MainWindow::ApplyOptions()
{
    ApplyAutoStart();
    ApplySyncSettings();
    // The interval is in minutes with a floor of 1: a stored 0 or a negative value gives 60000 ms.
    if (CfgMgr->ReadBool(Cfg::GeneralAutoClrMem))
        tmrMem.start(qMax(1, CfgMgr->ReadInteger(Cfg::GeneralClrMemTime)) * 60000);
    else
        tmrMem.stop();
    if (Tray)
        Tray->setVisible(CfgMgr->ReadBool(Cfg::TrayClockShowTrayIcon));
    ApplyUIFont(CfgMgr->ReadFont(Cfg::AppearanceGFont));
    const int style = CfgMgr->ReadInteger(Cfg::AppearanceStyle);
    // Restyling is skipped when the stored scheme is already in force.
    if (style != m_scheme)
        ApplyStyle(style);
    if (TrayClockAvailable)
        SetTrayClockActive(CfgMgr->ReadBool(Cfg::TrayClockExtTrayClk));
    ApplyTodaySettings();
    // The hot keys from the rows just stored, or none when switched off.
    if (QAction *disable = Action("DisableHK")) {
        // The check state is set from the stored switch first, so DisableHKExecute applies what
        // the dialog saved.
        disable->setChecked(CfgMgr->ReadBool(Cfg::GeneralDisableHK));
        DisableHKExecute();
    }
    emit optionsApplied();
}

void MainWindow::NewEventExecute()
{
    // Without a screen a 1024×768 area is assumed; QRect::center then gives (511, 383).
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The editor's top-left lands at the centre less 100 in each direction.
    if (OpenMemoEditor(QDate::currentDate(), area.center(), QSize(100, 100), this))
        LoadMemos();
}

void MainWindow::PauseRepExecute()
{
    // The checked state of PauseRep drives the button text and icon, the tray background (1
    // paused, 0 running) and the stored GeneralPause.
    const bool paused = Action("PauseRep")->isChecked();
    QAction *btn = Action("btnPause");
    btn->setText(paused ? "继续" : "暂停");
    const int image = paused ? 5 : 6;
    // The skin's tool-bar icon 5 (paused) or 6 (running) is set only if the loaded list is long
    // enough.
    if (image < ImgLstTB.size())
        btn->setIcon(QIcon(ImgLstTB[image]));
    m_trayBackground = paused ? 1 : 0;
    UpdateTrayIcon();
    CfgMgr->WriteBool(Cfg::GeneralPause, paused);
    CfgMgr->SaveConfig();
}

void MainWindow::actMuteExecute()
{
    CfgMgr->WriteBool(Cfg::GeneralMuteMode, Action("actMute")->isChecked());
    CfgMgr->SaveConfig();
}

void MainWindow::ApplyStyle(int style)
{
    // An unknown style number leaves m_scheme unchanged.
    if (const InterfaceStyle *s = StyleScheme(style)) {
        m_scheme = style;
        setStyleSheet(MainStyleSheet(*s));
        if (PopupMenu1)
            PopupMenu1->setStyleSheet(MainStyleSheet(*s));
        popWea->setStyleSheet(MainStyleSheet(*s));
        // Caption buttons that have an icon and are not hovered get the new scheme's normal
        // picture; hovered ones keep their hover picture.
        for (auto it = m_captionPictures.cbegin(); it != m_captionPictures.cend(); ++it)
            if (!m_captionHover.value(it.key()) && !it.key()->icon().isNull())
                it.key()->setIcon(CaptionPicture(it.value(), false));
    }
    // Every value recolours pages and frame, with the scheme in force.
    const InterfaceStyle *s = StyleScheme(m_scheme);
    ColorPages(pgcAll, s->color, s->colorTo);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, s->border);
    frame->setPalette(pal);
    frame->setProperty("frameColor", s->color);
    // The heading rules take the gradient's end colour darkened to 115%.
    for (QWidget *rule : findChildren<QWidget *>("headingRule")) {
        QPalette rp = rule->palette();
        rp.setColor(QPalette::Window, s->colorTo.darker(115));
        rule->setPalette(rp);
    }
    emit styleApplied(m_scheme);
}

void MainWindow::ColorPages(QTabWidget *pages, const QColor &color, const QColor &colorTo)
{
    if (!pages)
        return;
    // The colours are also stored as properties on the tab widget and on each page.
    pages->setProperty("Color", color);
    pages->setProperty("ColorTo", colorTo);
    const QBrush fill = PanelBrush(color, colorTo);
    for (int i = 0; i < pages->count(); ++i) {
        QWidget *w = pages->widget(i);
        QPalette pal = w->palette();
        pal.setBrush(QPalette::Window, fill);
        w->setPalette(pal);
        // Without autoFillBackground the page would not paint the palette brush set above.
        w->setAutoFillBackground(true);
        w->setProperty("Color", color);
        w->setProperty("ColorTo", colorTo);
    }
    QPalette tp = pages->tabBar()->palette();
    tp.setColor(QPalette::Window, color);
    tp.setColor(QPalette::Button, colorTo);
    pages->tabBar()->setPalette(tp);
}

void MainWindow::SetTabsVisible(QTabWidget *pages, bool visible)
{
    if (pages)
        pages->tabBar()->setVisible(visible);
}

void MainWindow::ApplyUIFont(const FontSpec &fontText)
{
    // Resolved once on the window: its children inherit it; only the menus (windows of
    // their own) and the labels with sizes of their own take it separately.
    UIFont = FontOfSpec(fontText);
    setFont(UIFont);
    if (PopupMenu1)
        PopupMenu1->setFont(UIFont);
    popWea->setFont(UIFont);
    for (QLabel *l : {lblWeaSite, lblWeaSet, lblTaskInfo, Label2}) {
        // Only the family is copied, so each label keeps its own size and weight.
        QFont f = l->font();
        f.setFamilies(UIFont.families());
        l->setFont(f);
    }
    for (QLabel *l : lblDay) {
        QFont f = l->font();
        f.setFamilies(UIFont.families());
        l->setFont(f);
    }
}

void MainWindow::PreparePopWea(QWidget *on)
{
    // Only a hit on one of the three forecast lines sets m_popWeaLine. Anywhere else clears it and
    // hides the single-line copy.
    QLabel *line = nullptr;
    for (QLabel *l : {lbl1, lbl2, lbl3})
        if (on == l)
            line = l;
    m_popWeaLine = line;
    nCopyWea->setVisible(line && !line->text().isEmpty());
    // The copy-all item shows when at least one forecast line has text.
    nCopyAllWea->setVisible(!lbl1->text().isEmpty() || !lbl2->text().isEmpty() || !lbl3->text().isEmpty());
}

// Line breaks in the clipboard are the desktop's own ("\n").
void MainWindow::nCopyDateClick() { QGuiApplication::clipboard()->setText(lblDT->text() + "\n" + lblJR->text()); }

void MainWindow::nCopyWeaClick()
{
    // The QPointer is null if the line was deleted after the menu opened, and then nothing is
    // copied.
    if (m_popWeaLine)
        QGuiApplication::clipboard()->setText(m_popWeaLine->text());
}

void MainWindow::nCopyAllWeaClick()
{
    QGuiApplication::clipboard()->setText(lbl1->text() + "\n" + lbl2->text() + "\n" + lbl3->text());
}

void MainWindow::actHelpExecute()
{
    // The candidates are tried in order, and the first that exists opens with the desktop's
    // handler. If none exists, a box names Help.html.
    for (const char *name : {"Help.html", "Help/index.html", "Help.chm"}) {
        const QString path = ResPath + name;
        if (QFile::exists(path)) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            return;
        }
    }
    QMessageBox::information(this, "帮助", "找不到帮助文件：" + ResPath + "Help.html");
}

void MainWindow::ShowAbout(int page)
{
    if (m_frmAbout) {
        m_frmAbout->pgcHelp->setCurrentIndex(page);
        ForceForeground(m_frmAbout);
        return;
    }
    m_frmAbout = new AboutDialog(this, page);
    m_frmAbout->setAttribute(Qt::WA_DeleteOnClose);
    // The update check is asked from the about box so that its messages sit over it.
    connect(m_frmAbout, &AboutDialog::checkUpdate, this, [this] { RunUpdater(false, m_frmAbout); });
    m_frmAbout->show();
}

void MainWindow::RunUpdater(bool silent, QWidget *asker)
{
    // A box under the window it answers (the about box stays on top) could not be seen.
    if (!asker)
        asker = this;
    // When offline or when the updater is missing, a silent run just returns; otherwise a box
    // under `asker` says why.
    if (!IsOnline()) {
        if (!silent)
            QMessageBox::information(asker, "检查更新", "当前没有网络连接，无法检查更新。");
        return;
    }
    const QString updater = LibPath + "Update";
    if (!QFile::exists(updater)) {
        if (!silent)
            QMessageBox::information(asker, "检查更新", "找不到更新程序：" + updater);
        return;
    }
    QStringList args;
    // A silent run passes "Silent". An interactive run on X11 passes the asker's top-level window
    // id so that the updater's boxes sit over it.
    if (silent)
        args << "Silent";
    else if (QGuiApplication::platformName() == QLatin1String("xcb"))
        args << "--parent-window" << QString::number(asker->window()->winId());
    // The updater reads the same Config.ini and writes the same log as this copy, also
    // when it lives beside the libraries of an installed copy.
    args << "--data-dir" << QDir::cleanPath(AppPath);
    // Started detached with LibPath as its working directory; its end is not waited for.
    QProcess::startDetached(updater, args, LibPath);
}

void MainWindow::RunDesktopTool(const QStringList &candidates, const QString &what)
{
    for (const QString &cmd : candidates) {
        // Each candidate is a command line: its first word is looked up on PATH and the rest are
        // its arguments. The first one found is started, and if none is found a box names `what`.
        QStringList args = QProcess::splitCommand(cmd);
        const QString exe = QStandardPaths::findExecutable(args.takeFirst());
        if (!exe.isEmpty()) {
            QProcess::startDetached(exe, args);
            return;
        }
    }
    QMessageBox::information(this, "Horalune", "本机没有安装" + what + "程序");
}

void MainWindow::OpenWeatherSite()
{
    IniFile codes;
    codes.Load(ResPath + "Weather.dll");
    const QString city = CfgMgr->ReadString(Cfg::WeatherCity);
    // Both city codes come from sections of the same ini file; a city with no entry falls back to
    // the fixed default codes.
    const QString base = codes.Value("Base", city, "54511");
    const QString zgtq = codes.Value("ZGTQ", city, "101010100");
    QString url;
    // Service 1 opens its site as stored, and service 2 appends a page path built from the ZGTQ
    // code. Any other value, 0 included, searches site 0 by the Base code.
    switch (CfgMgr->ReadInteger(Cfg::WeatherServer)) {
    case 1: url = CfgMgr->ReadString(Cfg::WeatherSite1); break;
    case 2: url = CfgMgr->ReadString(Cfg::WeatherSite2) + "/html/weather/" + zgtq + ".shtml"; break;
    default: url = CfgMgr->ReadString(Cfg::WeatherSite0) + "/search_result.php?keys=" + base; break;
    }
    QDesktopServices::openUrl(QUrl(url));
}
