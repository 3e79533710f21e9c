// The today page: date and festival lines, start-time lines, weather panel, task
// summary, today's memo and the coming festivals.
#include "app/main/Main.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>

#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/UCfgMgr.h"
#include "core/UCommon.h"
#include "calendar/UDateMgr.h"
#include "core/UFormatDT.h"
#include "platform/UProcess.h"
#include "platform/USystem.h"
#include "tasks/UTaskMgr.h"

void TFrmMain::ShowDateLine(const QDate &date)
{
    const double value = DateValueOf(date);
    lblDT->setText(FormatDateTime("yyyy\"年\"m\"月\"d\"日\" dddd  ", date.startOfDay()) + DateMgr->GetLunarText(value));
    const QString feast = DateMgr->GetFeastText(value);
    lblJR->setText("节日：" + (feast.isEmpty() ? QStringLiteral("无") : feast));
}

void TFrmMain::ShowComingFeasts()
{
    const QStringList lines = DateMgr->GetFeastList(7);
    for (int i = 0; i < 7; ++i)
        lblDay[i]->setText(lines.value(i));
}

void TFrmMain::LoadMemos()
{
    QString message;
    MemoList = ReadMemoList(MemoPath, &message);
    if (!message.isEmpty()) {
        WriteLog(message);
        if (DateMgr && DateMgr->OnError)
            DateMgr->OnError(message);
    }
    if (lblMemo)
        ShowTodayMemo();
    emit memosChanged();
}

void TFrmMain::ShowTodayMemo()
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    m_todayMemo.clear();
    bool found = false;
    for (const QString &entry : std::as_const(MemoList)) {
        const int eq = entry.indexOf('=');
        if (eq < 0 || entry.left(eq).trimmed() != today)
            continue;
        // The last entry of the day wins.
        m_todayMemo = HexToMemo(entry.mid(eq + 1).trimmed());
        found = true;
    }
    lblMemo->setText(found ? m_todayMemo.join('\n') : QStringLiteral("无备忘信息"));
}

void TFrmMain::RefreshTodayPage()
{
    ShowDateLine(QDate::currentDate());
    ShowComingFeasts();
    ShowTodayMemo();
    ShowTaskInfo();
    CenterTodayLabels();
}

void TFrmMain::ShowTaskInfo()
{
    if (lblTaskInfo)
        lblTaskInfo->setText(TaskMgr ? QStringLiteral("今日 %1 个任务").arg(TaskMgr->TodayTaskCount())
                                     : QStringLiteral("任务信息"));
}

void TFrmMain::CenterTodayLabels()
{
    // The lines are centred by their alignment; only their width follows the page.
    if (!pgcAll || !lblDT)
        return;
    const int w = qMax(0, pnlTDLeft->width() - 8);
    for (QLabel *l : {lblDT, lblJR, lblBoot, lblBoot2})
        l->setMaximumWidth(w);
}

void TFrmMain::RefreshStatus()
{
    const QDateTime now = QDateTime::currentDateTime();
    lblLeft->setText(FormatDateTime("yyyy年m月d日 dddd  ", now) + DateMgr->GetLunarText(DateValueOf(now)) +
                     FormatDateTime("  hh:nn:ss", now));
    if (pgcAll->currentIndex() != 0)
        return;
    lblRight->setText(Action("btnPause")->text() == QStringLiteral("继续")
                          ? QStringLiteral("报时已暂停，点击继续按钮可以启用报时")
                          : QStringLiteral("报时启用中，点击暂停按钮可以暂停报时"));
    lblBoot->setText("已开机: " + UptimeText());
    lblBoot2->setText("开机时间: " + BootTimeText());
}

void TFrmMain::RefreshWeather()
{
    const QString city = CfgMgr->ReadString(Cfg::WeatherCity);
    if (city != m_weaCity) {
        m_weaCity = city;
        for (QLabel *l : {lbl1, lbl2, lbl3, lblCity, lblTemp})
            l->clear();
        for (QLabel *i : {img1, img2, img3}) {
            i->clear();
            i->hide();
        }
    }
    if (CfgMgr->ReadBool(Cfg::WeatherIsClosed) || !IsOnline())
        return;
    const QString fetcher = LibPath + "Weather";
    if (!QFileInfo::exists(fetcher)) {
        WriteLog("获取天气出错!  找不到 " + fetcher);
        return;
    }
    KillProcessesByCommandLine("Weather", "Wea");
    QProcess::startDetached(fetcher, {"Wea", QString::number(quint64(winId()))});
}

namespace {
// At night the fetcher's clear and cloudy pictures have a dark twin "NN_2.png".
QString NightIcon(const QString &path, int hour)
{
    static const QStringList night = {"00.png", "01.png", "03.png", "18.png"};
    const QString name = QFileInfo(path).fileName();
    if ((hour <= 5 || hour >= 18) && night.contains(name))
        return path.left(path.size() - 4) + "_2.png";
    return path;
}
} // namespace

void TFrmMain::ShowWeather()
{
    const QDate today = QDate::currentDate();
    QString days[3];
    for (int i = 0; i < 3; ++i)
        days[i] = FormatDateTime("m月d日", today.addDays(i).startOfDay());
    TIniFile temp;
    temp.Load(AppPath + "Temp.dat");
    const QString city = CfgMgr->ReadString(Cfg::WeatherCity);
    auto value = [&](const QString &key) { return temp.Value(city, key); };
    QString tmp = value("Tmp");
    if (tmp == QStringLiteral("实况℃") || tmp == QStringLiteral("暂无实况℃"))
        tmp = "暂无实况";
    // No results at all for the city: "暂无实况" and nothing else.
    bool any = false;
    for (const char *k : {"Wea1", "Tmp1", "Wind1", "Wea2", "Tmp2", "Wind2", "Wea3", "Tmp3", "Wind3"})
        any = any || !value(k).isEmpty();
    QLabel *lines[] = {lbl1, lbl2, lbl3};
    QLabel *icons[] = {img1, img2, img3};
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        const QString wea = value("Wea" + n), t = value("Tmp" + n), wind = value("Wind" + n);
        const QString text = days[i] + "  温度：" + t + "  天气：" + wea + "  " + wind;
        if (i == 0)
            lines[i]->setText(wea.isEmpty() && t.isEmpty() && wind.isEmpty() ? QStringLiteral("暂无实况") : text);
        else
            lines[i]->setText(any ? text : QString());
        QString icon = value("Img" + n);
        if (i == 0)
            icon = NightIcon(icon, QTime::currentTime().hour());
        icons[i]->show();
        if (!icon.isEmpty() && QFileInfo::exists(icon)) {
            QPixmap pm(icon);
            icons[i]->setPixmap(pm.scaled(87, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
            icons[i]->clear();
            icons[i]->hide();
        }
    }
    m_weaText = value("Wea1");
    lblCity->setText(city);
    lblTemp->setText(tmp);
}
