#include "app/main/UFrmTrayClock.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QToolTip>

#include "app/main/Main.h"
#include "core/UCfgMgr.h"
#include "core/UColors.h"
#include "core/UFormatDT.h"

TFrmTrayClock::TFrmTrayClock(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName("TrayClock");
    setWindowTitle("HoraluneTrayClock");
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(160, 38);
}

void TFrmTrayClock::PlaceBesidePanel()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    move(free.right() - width() + 1, free.bottom() - height() + 1);
}

QString TFrmTrayClock::ReplaceMemory(QString text, const TMemFigures &mem)
{
    const quint64 used = mem.total > mem.free ? mem.total - mem.free : 0;
    const quint64 freePct = mem.total ? mem.free * 100 / mem.total : 0;
    text.replace("@a", QString::number(mem.free >> 20), Qt::CaseInsensitive);
    text.replace("@u", QString::number(used >> 20), Qt::CaseInsensitive);
    text.replace("@r", QString::number(freePct), Qt::CaseInsensitive);
    text.replace("@p", QString::number(mem.total ? used * 100 / mem.total : 0), Qt::CaseInsensitive);
    return text;
}

QString TFrmTrayClock::FormatType0(const QString &format, const QDateTime &now, int cpu, const TMemFigures &mem)
{
    QString f = format;
    f.replace("@c", "@PU", Qt::CaseInsensitive);
    QString text = FormatDateTime(f, now);
    text.replace("@PU", QString::number(cpu), Qt::CaseInsensitive);
    return ReplaceMemory(text, mem);
}

TMemFigures TFrmTrayClock::ReadMemory()
{
    TMemFigures m;
    QFile f("/proc/meminfo");
    if (!f.open(QIODevice::ReadOnly))
        return m;
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
    for (const QString &line : lines) {
        const QStringList parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            m.total = parts[1].toULongLong() << 10;
        else if (parts[0] == "MemAvailable:")
            m.free = parts[1].toULongLong() << 10;
    }
    return m;
}

int TFrmTrayClock::SampleCpu()
{
    QFile f("/proc/stat");
    if (!f.open(QIODevice::ReadOnly))
        return m_cpu;
    const QStringList parts = QString::fromLatin1(f.readLine()).simplified().split(' ');
    quint64 total = 0, idle = 0;
    for (int i = 1; i < parts.size(); ++i) {
        const quint64 v = parts[i].toULongLong();
        total += v;
        if (i == 4 || i == 5) // idle and iowait
            idle += v;
    }
    const quint64 busy = total - idle;
    if (m_lastTotal && total > m_lastTotal)
        m_cpu = int(qRound(100.0 * double(busy - m_lastBusy) / double(total - m_lastTotal)));
    m_lastBusy = busy;
    m_lastTotal = total;
    return m_cpu;
}

static void drawPart(QPainter &p, const QString &fontKey, const QString &fontDef, int x, int y, const QString &text)
{
    TFontSpec fontText;
    StrToFont(CfgMgr->ReadString("TrayClock", fontKey, fontDef), fontText);
    p.setFont(FontOfSpec(fontText));
    p.setPen(QColor::fromRgba(ColorToArgb(fontText.color)));
    const QFontMetrics fm(p.font());
    p.drawText(x, y + fm.ascent(), text);
}

void TFrmTrayClock::paintEvent(QPaintEvent *)
{
    const int w = CfgMgr->ReadInteger("TrayClock", "Width", 140);
    if (w > 0 && w != width()) {
        resize(w, height());
        PlaceBesidePanel();
    }
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The panel's dark strip stands behind the clock, as the system clock's did.
    p.fillRect(rect(), QColor(0x20, 0x2a, 0x38));
    const QDateTime now = QDateTime::currentDateTime();
    const int cpu = SampleCpu();
    const TMemFigures mem = ReadMemory();
    const QString small = "\"Tahoma\", 8, [], [clWhite]";
    const int type = CfgMgr->ReadInteger("TrayClock", "Type", 0);
    if (type == 0) {
        const QString text = FormatType0(CfgMgr->ReadString("TrayClock", "TrayClkFormat", "m月d日 dddd hh:nn:ss"), now,
                                         cpu, mem);
        drawPart(p, "TrayClkFont", small, CfgMgr->ReadInteger("TrayClock", "ExtX", 2),
                 CfgMgr->ReadInteger("TrayClock", "ExtY", 8), text);
    } else if (type == 1) {
        auto part = [&](const char *show, bool showDef, const char *font, const QString &fontDef, const char *x,
                        int xDef, const char *y, int yDef, const QString &text) {
            if (CfgMgr->ReadBool("TrayClock", show, showDef))
                drawPart(p, font, fontDef, CfgMgr->ReadInteger("TrayClock", x, xDef),
                         CfgMgr->ReadInteger("TrayClock", y, yDef), text);
        };
        auto fmt = [&](const char *key, const char *def) {
            return FormatDateTime(CfgMgr->ReadString("TrayClock", key, QString::fromUtf8(def)), now);
        };
        part("ShowYear", false, "YearFont", small, "YearX", 2, "YearY", 8, fmt("YearFormat", "yyyy"));
        part("ShowMD", true, "MDFont", small, "MDX", 6, "MDY", 0, fmt("MDFormat", "m月d日"));
        part("ShowWeek", true, "WeekFont", small, "WeekX", 8, "WeekY", 15, fmt("WeekFormat", "dddd"));
        part("ShowTime", true, "TimeFont", "\"Tahoma\", 12, [], [clWhite]", "TimeX", 50, "TimeY", 5,
             fmt("TimeFormat", "h:nn"));
        QString cpuText = CfgMgr->ReadString("TrayClock", "CPUFormat", "C:@c%");
        cpuText.replace("@c", QString::number(cpu), Qt::CaseInsensitive);
        part("ShowCPU", false, "CPUFont", small, "CPUX", 6, "CPUY", 0, cpuText);
        part("ShowMem", false, "MemFont", small, "MemX", 8, "MemY", 15,
             ReplaceMemory(CfgMgr->ReadString("TrayClock", "MemFormat", "M:@aM"), mem));
    }
}

void TFrmTrayClock::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked();
}

void TFrmTrayClock::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

void TFrmTrayClock::contextMenuEvent(QContextMenuEvent *e)
{
    if (m_menu) {
        if (FrmMain)
            FrmMain->PrepareTrayMenu();
        m_menu->popup(e->globalPos());
    }
}

bool TFrmTrayClock::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        if (FrmMain && CfgMgr->ReadBool("TrayClock", "ShowHint", true))
            QToolTip::showText(he->globalPos(), FrmMain->BuildTrayHint(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}
