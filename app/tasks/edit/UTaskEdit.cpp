#include "app/tasks/edit/UTaskEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "app/main/Main.h"
#include "ui/SoundPlay.h"
#include "core/UCfgMgr.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "ui/UStyles.h"
#include "app/tasks/UTaskCat.h"
#include "app/tasks/edit/UScheduleEdit.h"
#include "tasks/UTaskMgr.h"

int EditedRow = -1;

const QList<TActionNode> &ActionNodes()
{
    static const QList<TActionNode> nodes = [] {
        QList<TActionNode> n;
        auto group = [&n](const QString &g, std::initializer_list<std::pair<const char *, int>> actions) {
            n.append({g, -1, QString()});
            for (const auto &[caption, code] : actions)
                n.append({QString::fromUtf8(caption), code, g});
        };
        n.append({QStringLiteral("提醒"), 0, QString()});
        n.append({QStringLiteral("挡屏休息"), 13, QString()});
        group(QStringLiteral("控制计算机"), {{"关机", 1}, {"重启", 2}, {"注销", 3}, {"挂起", 4}, {"休眠", 5},
                                             {"锁定屏幕", 6}, {"关闭显示器", 7}});
        group(QStringLiteral("媒体控制"), {{"报时", 12}, {"增大音量", 14}, {"减小音量", 15}, {"静音", 22},
                                           {"取消静音", 23}, {"桌面截图", 24}, {"更换墙纸", 25}});
        group(QStringLiteral("控制程序"), {{"执行程序", 8}, {"结束进程", 9}, {"打开屏保", 11}, {"启动服务", 16},
                                           {"停止服务", 17}});
        group(QStringLiteral("清除"), {{"清理系统内存", 34}, {"清空回收站", 18}, {"清除最近文档记录", 19},
                                       {"清除系统临时文件", 20}, {"清除IE临时文件", 21}});
        group(QStringLiteral("文件操作"), {{"复制文件", 26}, {"复制目录", 27}, {"删除文件", 28}, {"删除目录", 29}});
        group(QStringLiteral("网络"), {{"打开网页", 10}, {"发送邮件", 30}, {"时间同步", 31}, {"拨号上网", 32},
                                       {"挂断拨号", 33}});
        return n;
    }();
    return nodes;
}

namespace {

constexpr int NodeCode = Qt::UserRole;
constexpr int NodeGroup = Qt::UserRole + 1;

QSpinBox *Spin(QWidget *parent, const char *name, int lo, int hi, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

QLineEdit *Edit(QWidget *parent, const char *name, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QCheckBox *CheckBox(QWidget *parent, const char *name, const QString &text, bool on = false)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(on);
    return c;
}

QRadioButton *Radio(QWidget *parent, const char *name, const QString &text)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

QComboBox *Combo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

// An entry of a stored number, or the fallback when it is not a number or below `min`.
int Stored(const QString &text, int min, int fallback)
{
    const int v = TaskInt(text, fallback);
    return v < min ? fallback : v;
}

QString Shown(const QString &text)
{
    return text == QLatin1String("-1") ? QString() : text;
}

QWidget *Labelled(QWidget *parent, const QString &label, QWidget *field, const QString &after = {})
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(label, w));
    l->addWidget(field, 1);
    if (!after.isEmpty())
        l->addWidget(new QLabel(after, w));
    return w;
}

QPushButton *Browse(QWidget *parent, QLineEdit *target, std::function<QString(QWidget *, QString)> pick)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setFixedWidth(28);
    QObject::connect(b, &QPushButton::clicked, parent, [parent, target, pick] {
        const QString chosen = pick(parent, target->text());
        if (!chosen.isEmpty())
            target->setText(chosen);
    });
    return b;
}

QWidget *Row(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *x : widgets)
        l->addWidget(x);
    return w;
}

} // namespace

// ---------------------------------------------------------------------------------------

TFrmTaskEdit::TFrmTaskEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName("FrmTaskEdit");
    setWindowTitle(QStringLiteral("任务"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    outer->addLayout(top, 1);

    BuildTree();
    top->addWidget(tvTask);

    auto *right = new QVBoxLayout;
    top->addLayout(right, 1);
    auto *grpAction = new QGroupBox(QStringLiteral("任务参数"), this);
    auto *ga = new QVBoxLayout(grpAction);
    pgcTask = new QStackedWidget(grpAction);
    pgcTask->setObjectName("pgcTask");
    ga->addWidget(pgcTask);
    right->addWidget(grpAction, 1);
    BuildActionPages();

    auto *grpSch = new QGroupBox(QStringLiteral("执行方式"), this);
    m_schedule = new TScheduleEdit(grpSch);
    (new QVBoxLayout(grpSch))->addWidget(m_schedule);
    right->addWidget(grpSch);
    pgcSch = m_schedule->pgcSch;
    rbSch = m_schedule->rbSch;
    dtSpec = m_schedule->dtSpec;
    tmSpec = m_schedule->tmSpec;

    auto *grpOpt = new QGroupBox(QStringLiteral("其它选项"), this);
    BuildOptions(grpOpt);
    right->addWidget(grpOpt);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName("btnCancel");
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (btnOKClick())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog takes the panel colours of the main window's style.
    if (const TStyleScheme *scheme = StyleScheme(FrmMain ? FrmMain->CurrentScheme() : 4)) {
        QPalette pal = palette();
        pal.setBrush(QPalette::Window, PanelBrush(scheme->color, scheme->colorTo));
        setPalette(pal);
        // Greyed captions must stay readable on the darker panels.
        setStyleSheet(QStringLiteral("QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: %1; }")
                          .arg(scheme->colorTo.darker(170).name()));
        setAutoFillBackground(true);
    }

    // Start values.
    tvTask->setCurrentItem(tvTask->topLevelItem(0));
    m_schedule->ShowKind(TScheduleEdit::skMinutes);
}

void TFrmTaskEdit::BuildTree()
{
    tvTask = new QTreeWidget(this);
    tvTask->setObjectName("tvTask");
    tvTask->setHeaderHidden(true);
    tvTask->setFixedWidth(150);
    tvTask->setStyleSheet(QStringLiteral("QTreeView::item { height: 16px; }"));
    QTreeWidgetItem *group = nullptr;
    for (const TActionNode &n : ActionNodes()) {
        QTreeWidgetItem *item;
        if (n.Group.isEmpty() || n.Code < 0) {
            item = new QTreeWidgetItem(tvTask, {n.Caption});
            if (n.Code < 0)
                group = item;
        } else {
            item = new QTreeWidgetItem(group, {n.Caption});
        }
        item->setData(0, NodeCode, n.Code);
        item->setData(0, NodeGroup, n.Group);
    }
    tvTask->expandAll();
    connect(tvTask, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur) { tvTaskChange(cur); });
}

void TFrmTaskEdit::BuildActionPages()
{
    auto page = [this](std::initializer_list<int> codes, const char *name) {
        auto *w = new QWidget(pgcTask);
        w->setObjectName(name);
        pgcTask->addWidget(w);
        for (int c : codes)
            m_pages.insert(c, w);
        return w;
    };
    m_emptyPage = page({4, 5, 6, 7, 11, 12, 18, 19, 20, 21, 22, 23, 34}, "tsEmpty");
    (new QVBoxLayout(m_emptyPage))->addWidget(new QLabel(QStringLiteral("此任务无需设置参数"), m_emptyPage));

    // Reminder.
    {
        QWidget *w = page({0}, "tsAlert");
        auto *f = new QVBoxLayout(w);
        edtTitle = Edit(w, "edtTitle");
        f->addWidget(Labelled(w, QStringLiteral("标题："), edtTitle));
        Memo1 = new QPlainTextEdit(w);
        Memo1->setObjectName("Memo1");
        Memo1->setMaximumHeight(70);
        f->addWidget(new QLabel(QStringLiteral("内容："), w));
        f->addWidget(Memo1);
        rbSndNo = Radio(w, "rbSndNo", QStringLiteral("无声音"));
        rbSndBeep = Radio(w, "rbSndBeep", QStringLiteral("喇叭声音"));
        rbSndFile = Radio(w, "rbSndFile", QStringLiteral("声音文件"));
        rbSndFile->setChecked(true);
        f->addWidget(Row(w, {rbSndNo, rbSndBeep, rbSndFile}));
        edtSnd = Combo(w, "edtSnd", {});
        edtSnd->setEditable(true);
        if (CfgMgr)
            for (const QString &s : CfgMgr->ReadString("General", "SndHistory").split(';', Qt::SkipEmptyParts))
                if (QFileInfo::exists(s))
                    edtSnd->addItem(s);
        auto *sndPick = new QPushButton(QStringLiteral("..."), w);
        sndPick->setFixedWidth(28);
        connect(sndPick, &QPushButton::clicked, this, [this] {
            const QString f = QFileDialog::getOpenFileName(
                this, QString(), edtSnd->currentText(),
                QStringLiteral("所有支持类型 (*.mp3 *.wma *.wav);;MP3文件 (*.mp3);;WMA文件(*.wma);;WAVE文件 (*.wav)"));
            if (!f.isEmpty())
                edtSnd->setEditText(f);
        });
        auto *play = new QPushButton(QStringLiteral("播放"), w);
        auto *stop = new QPushButton(QStringLiteral("停止"), w);
        // The player is made on first use: most dialogs never play anything.
        connect(play, &QPushButton::clicked, this, [this] {
            auto *player = findChild<TSoundPlay *>();
            if (!player)
                player = new TSoundPlay(this);
            player->Play(edtSnd->currentText(), qMax(1, edtPlayTimes->value()));
        });
        connect(stop, &QPushButton::clicked, this, [this] {
            if (auto *player = findChild<TSoundPlay *>())
                player->Stop();
        });
        edtPlayTimes = Spin(w, "edtPlayTimes", 0, 9999, 10);
        f->addWidget(Row(w, {edtSnd, sndPick, play, stop, new QLabel(QStringLiteral("播放次数："), w), edtPlayTimes}));
        edtSnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        edtFrq = Edit(w, "edtFrq", QStringLiteral("200"));
        edtDur = Edit(w, "edtDur", QStringLiteral("100"));
        auto *listen = new QPushButton(QStringLiteral("试听"), w);
        connect(listen, &QPushButton::clicked, this, [this] {
            SpeakerBeep(Stored(edtFrq->text(), 1, 200), Stored(edtDur->text(), 1, 100));
        });
        f->addWidget(Row(w, {new QLabel(QStringLiteral("频率："), w), edtFrq, new QLabel(QStringLiteral("时长："), w),
                             edtDur, listen}));
        chkAutoOff = CheckBox(w, "chkAutoOff", QStringLiteral("自动关闭(秒)"), true);
        edtAutoOff = Spin(w, "edtAutoOff", 1, 99999, 60);
        chkShake = CheckBox(w, "chkShake", QStringLiteral("抖动窗口(秒)"));
        edtShake = Spin(w, "edtShake", 0, 9999, 2);
        f->addWidget(Row(w, {chkAutoOff, edtAutoOff, chkShake, edtShake}));
        cbPos = Combo(w, "cbPos", {QStringLiteral("屏幕中央"), QStringLiteral("右下角")});
        cbRmdStyle = Combo(w, "cbRmdStyle", {QStringLiteral("经典"), QStringLiteral("MSN"), QStringLiteral("透明")});
        chkOnTop = CheckBox(w, "chkOnTop", QStringLiteral("总在最前"), true);
        f->addWidget(Row(w, {new QLabel(QStringLiteral("位置："), w), cbPos, new QLabel(QStringLiteral("样式："), w),
                             cbRmdStyle, chkOnTop}));
        chkDelayAlert = CheckBox(w, "chkDelayAlert", QStringLiteral("多次提醒(打盹模式)"));
        btnSnooze = new QPushButton(QStringLiteral("打盹模式>>"), w);
        btnSnooze->setObjectName("btnSnooze");
        f->addWidget(Row(w, {chkDelayAlert, btnSnooze}));
        grpSnooze = new QGroupBox(w);
        grpSnooze->setObjectName("grpSnooze");
        edtDelayAlert = Spin(grpSnooze, "edtDelayAlert", 0, 99999, 60);
        edtAlertCnt = Spin(grpSnooze, "edtAlertCnt", 0, 32767, 10);
        cbAlertCat = Combo(grpSnooze, "cbAlertCat", {QStringLiteral("分钟"), QStringLiteral("次")});
        auto *gs = new QHBoxLayout(grpSnooze);
        gs->addWidget(new QLabel(QStringLiteral("间隔(秒)："), grpSnooze));
        gs->addWidget(edtDelayAlert);
        gs->addWidget(new QLabel(QStringLiteral("持续："), grpSnooze));
        gs->addWidget(edtAlertCnt);
        gs->addWidget(cbAlertCat);
        f->addWidget(grpSnooze);
        grpSnooze->setVisible(false);
        connect(chkDelayAlert, &QCheckBox::toggled, this, [this](bool on) { SetSnoozeVisible(on); });
        connect(btnSnooze, &QPushButton::clicked, this, [this] { SetSnoozeVisible(grpSnooze->isHidden()); });
        f->addStretch(1);
    }
    // Shutdown, restart, log-off.
    {
        QWidget *w = page({1, 2, 3}, "tsShutdown");
        auto *f = new QVBoxLayout(w);
        chkForceOff = CheckBox(w, "chkForceOff", QStringLiteral("强制关机"));
        f->addWidget(chkForceOff);
        f->addStretch(1);
    }
    // Program.
    {
        QWidget *w = page({8}, "tsExe");
        auto *f = new QVBoxLayout(w);
        edtExePath = Edit(w, "edtExePath");
        auto *pick = Browse(w, edtExePath, [](QWidget *p, const QString &cur) {
            return QFileDialog::getOpenFileName(p, QString(), cur, QStringLiteral("可执行程序 (*.sh *.desktop *.py);;其它类型 (*)"));
        });
        f->addWidget(Row(w, {new QLabel(QStringLiteral("程序路径："), w), edtExePath, pick}));
        edtParam = Edit(w, "edtParam");
        f->addWidget(Labelled(w, QStringLiteral("运行参数："), edtParam));
        chkCheckProcess = CheckBox(w, "chkCheckProcess", QStringLiteral("程序已运行时不再启动"), true);
        f->addWidget(chkCheckProcess);
        f->addStretch(1);
    }
    // Process.
    {
        QWidget *w = page({9}, "tsProcess");
        auto *f = new QVBoxLayout(w);
        edtProcName = Edit(w, "edtProcName");
        f->addWidget(Labelled(w, QStringLiteral("进程名称："), edtProcName));
        rbByProcName = Radio(w, "rbByProcName", QStringLiteral("根据进程名称"));
        rbByPID = Radio(w, "rbByPID", QStringLiteral("根据进程ID"));
        rbByProcName->setChecked(true);
        auto *refresh = new QPushButton(QStringLiteral("刷新"), w);
        f->addWidget(Row(w, {rbByProcName, rbByPID, refresh}));
        lvProcess = new QTreeWidget(w);
        lvProcess->setObjectName("lvProcess");
        lvProcess->setHeaderLabels({QStringLiteral("进程"), QStringLiteral("ID")});
        lvProcess->setRootIsDecorated(false);
        f->addWidget(lvProcess, 1);
        auto fill = [this] {
            lvProcess->clear();
            const QDir proc(QStringLiteral("/proc"));
            for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                bool ok = false;
                pid.toLongLong(&ok);
                if (!ok)
                    continue;
                QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
                if (!comm.open(QIODevice::ReadOnly))
                    continue;
                const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
                if (!name.isEmpty())
                    new QTreeWidgetItem(lvProcess, {name, pid});
            }
        };
        connect(refresh, &QPushButton::clicked, this, fill);
        connect(lvProcess, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) {
            edtProcName->setText(rbByProcName->isChecked() ? it->text(0) : it->text(1));
        });
        m_pages.value(9)->setProperty("fill", QVariant::fromValue<QObject *>(refresh));
    }
    // Web page.
    {
        QWidget *w = page({10}, "tsWeb");
        auto *f = new QVBoxLayout(w);
        edtWebAddr = Edit(w, "edtWebAddr", QStringLiteral("http://"));
        f->addWidget(Labelled(w, QStringLiteral("网址："), edtWebAddr));
        f->addStretch(1);
    }
    // Screen rest.
    {
        QWidget *w = page({13}, "tsBlock");
        auto *f = new QVBoxLayout(w);
        edtBlock = Spin(w, "edtBlock", 1, 99999, 60);
        edtAlpha = Spin(w, "edtAlpha", 1, 100, 60);
        f->addWidget(Row(w, {new QLabel(QStringLiteral("挡屏时间："), w), edtBlock, new QLabel(QStringLiteral("秒"), w)}));
        f->addWidget(Row(w, {new QLabel(QStringLiteral("透明度："), w), edtAlpha,
                             new QLabel(QStringLiteral("(1-100，越高越透明)"), w)}));
        chkBlock = CheckBox(w, "chkBlock", QStringLiteral("锁定键盘和鼠标"));
        f->addWidget(chkBlock);
        chkPlaySnd = CheckBox(w, "chkPlaySnd", QStringLiteral("播放声音"));
        cbSndPath = Edit(w, "cbSndPath");
        f->addWidget(Row(w, {chkPlaySnd, cbSndPath}));
        chkExecProg = CheckBox(w, "chkExecProg", QStringLiteral("运行程序"));
        edtProgPath = Edit(w, "edtProgPath");
        edtProgParam = Edit(w, "edtProgParam");
        chkProgExists = CheckBox(w, "chkProgExists", QStringLiteral("程序已运行时不再启动"));
        f->addWidget(Row(w, {chkExecProg, edtProgPath}));
        f->addWidget(Labelled(w, QStringLiteral("参数："), edtProgParam));
        f->addWidget(chkProgExists);
        f->addStretch(1);
    }
    // Volume.
    {
        QWidget *w = page({14, 15}, "tsVolume");
        auto *f = new QVBoxLayout(w);
        edtVol = Spin(w, "edtVol", 0, 100, 10);
        f->addWidget(Labelled(w, QStringLiteral("幅度："), edtVol));
        f->addStretch(1);
    }
    // Service.
    {
        QWidget *w = page({16, 17}, "tsService");
        auto *f = new QVBoxLayout(w);
        edtSvcName = Edit(w, "edtSvcName");
        f->addWidget(Labelled(w, QStringLiteral("服务名称："), edtSvcName));
        f->addStretch(1);
    }
    // Screenshot.
    {
        QWidget *w = page({24}, "tsSnap");
        auto *f = new QVBoxLayout(w);
        edtSnapPath = Edit(w, "edtSnapPath");
        auto *pick = Browse(w, edtSnapPath, [](QWidget *p, const QString &cur) {
            QString path = cur;
            return BrowseForFolder(p, QStringLiteral("保存目录"), path) ? path : QString();
        });
        f->addWidget(Row(w, {new QLabel(QStringLiteral("保存目录："), w), edtSnapPath, pick}));
        edtSnapQua = Spin(w, "edtSnapQua", 1, 100, 80);
        f->addWidget(Labelled(w, QStringLiteral("图片质量："), edtSnapQua));
        f->addStretch(1);
    }
    // Wallpaper.
    {
        QWidget *w = page({25}, "tsWallpaper");
        auto *f = new QVBoxLayout(w);
        rbWPOne = Radio(w, "rbWPOne", QStringLiteral("更换单张墙纸"));
        rbWPDir = Radio(w, "rbWPDir", QStringLiteral("从目录中更换墙纸"));
        rbWPOne->setChecked(true);
        f->addWidget(Row(w, {rbWPOne, rbWPDir}));
        lblWPPath = new QLabel(QStringLiteral("选择文件："), w);
        edtWPPath = Edit(w, "edtWPPath");
        auto *pick = new QPushButton(QStringLiteral("..."), w);
        pick->setFixedWidth(28);
        connect(pick, &QPushButton::clicked, this, [this] {
            QString path = edtWPPath->text();
            if (rbWPOne->isChecked())
                path = QFileDialog::getOpenFileName(
                    this, QString(), path,
                    QStringLiteral("所有图像 (*.bmp *.jpg *.jpeg);;位图 Bitmaps (*.bmp);;JPEG图像(*.jpg *.jpeg)"));
            else if (!BrowseForFolder(this, QStringLiteral("选择文件夹"), path))
                path.clear();
            if (!path.isEmpty())
                edtWPPath->setText(path);
        });
        f->addWidget(Row(w, {lblWPPath, edtWPPath, pick}));
        chkWPSubDir = CheckBox(w, "chkWPSubDir", QStringLiteral("包含子目录"));
        chkWPRandom = CheckBox(w, "chkWPRandom", QStringLiteral("随机更换"));
        f->addWidget(Row(w, {chkWPSubDir, chkWPRandom}));
        cbWPPos = Combo(w, "cbWPPos", {QStringLiteral("平铺"), QStringLiteral("居中"), QStringLiteral("拉伸")});
        f->addWidget(Labelled(w, QStringLiteral("显示方式："), cbWPPos));
        f->addStretch(1);
        connect(rbWPOne, &QRadioButton::toggled, this, [this] { UpdateWallpaperMode(); });
        UpdateWallpaperMode();
    }
    // File operations.
    {
        QWidget *w = page({26}, "tsCopyFile");
        auto *f = new QVBoxLayout(w);
        edtSrcFile = Edit(w, "edtSrcFile");
        edtDestFile = Edit(w, "edtDestFile");
        f->addWidget(Labelled(w, QStringLiteral("源文件："), edtSrcFile));
        f->addWidget(Labelled(w, QStringLiteral("目标文件："), edtDestFile));
        f->addStretch(1);
    }
    {
        QWidget *w = page({27}, "tsCopyDir");
        auto *f = new QVBoxLayout(w);
        edtSrcDir = Edit(w, "edtSrcDir");
        edtDestDir = Edit(w, "edtDestDir");
        f->addWidget(Labelled(w, QStringLiteral("源目录："), edtSrcDir));
        f->addWidget(Labelled(w, QStringLiteral("目标目录："), edtDestDir));
        f->addStretch(1);
    }
    {
        QWidget *w = page({28}, "tsDelFile");
        auto *f = new QVBoxLayout(w);
        edtDelFile = Edit(w, "edtDelFile");
        f->addWidget(Labelled(w, QStringLiteral("文件路径："), edtDelFile));
        f->addStretch(1);
    }
    {
        QWidget *w = page({29}, "tsDelDir");
        auto *f = new QVBoxLayout(w);
        edtDelDir = Edit(w, "edtDelDir");
        f->addWidget(Labelled(w, QStringLiteral("目录名称："), edtDelDir));
        f->addStretch(1);
    }
    // Mail.
    {
        QWidget *w = page({30}, "tsMail");
        auto *g = new QGridLayout(w);
        edtHost = Edit(w, "edtHost");
        edtPort = Edit(w, "edtPort", QStringLiteral("25"));
        edtUser = Edit(w, "edtUser");
        edtPass = Edit(w, "edtPass");
        edtPass->setEchoMode(QLineEdit::Password);
        edtFromName = Edit(w, "edtFromName", QStringLiteral("Velmora"));
        edtFromAddr = Edit(w, "edtFromAddr");
        edtToName = Edit(w, "edtToName");
        edtToAddr = Edit(w, "edtToAddr");
        edtSubject = Edit(w, "edtSubject");
        mMail = new QPlainTextEdit(w);
        mMail->setObjectName("mMail");
        int r = 0;
        auto add = [&](const QString &label, QWidget *a, const QString &label2 = {}, QWidget *b = nullptr) {
            g->addWidget(new QLabel(label, w), r, 0);
            g->addWidget(a, r, 1);
            if (b) {
                g->addWidget(new QLabel(label2, w), r, 2);
                g->addWidget(b, r, 3);
            }
            ++r;
        };
        add(QStringLiteral("发送服务器："), edtHost, QStringLiteral("端口："), edtPort);
        add(QStringLiteral("用户名："), edtUser, QStringLiteral("密码："), edtPass);
        add(QStringLiteral("发件人："), edtFromName, QStringLiteral("地址："), edtFromAddr);
        add(QStringLiteral("收件人："), edtToName, QStringLiteral("地址："), edtToAddr);
        g->addWidget(new QLabel(QStringLiteral("主题："), w), r, 0);
        g->addWidget(edtSubject, r++, 1, 1, 3);
        g->addWidget(mMail, r, 0, 1, 4);
    }
    // Time synchronisation.
    {
        QWidget *w = page({31}, "tsSyncTime");
        auto *f = new QVBoxLayout(w);
        const QString host = CfgMgr ? CfgMgr->ReadString("General", "TimeHost", "pool.ntp.org") : QString();
        f->addWidget(new QLabel(QStringLiteral("时间服务器：") + host, w));
        f->addStretch(1);
    }
    // Dial-up and hang-up.
    {
        const QStringList entries = DialEntries ? DialEntries() : QStringList();
        QWidget *w = page({32}, "tsDial");
        auto *f = new QVBoxLayout(w);
        cbNetConn = Combo(w, "cbNetConn", entries);
        edtNetUser = Edit(w, "edtNetUser");
        edtNetPass = Edit(w, "edtNetPass");
        edtNetPass->setEchoMode(QLineEdit::Password);
        f->addWidget(Labelled(w, QStringLiteral("连接："), cbNetConn));
        f->addWidget(Labelled(w, QStringLiteral("用户名："), edtNetUser));
        f->addWidget(Labelled(w, QStringLiteral("密码："), edtNetPass));
        f->addStretch(1);
        QWidget *h = page({33}, "tsHangUp");
        auto *fh = new QVBoxLayout(h);
        cbNetConn2 = Combo(h, "cbNetConn2", entries);
        fh->addWidget(Labelled(h, QStringLiteral("连接："), cbNetConn2));
        fh->addStretch(1);
    }
}

void TFrmTaskEdit::BuildOptions(QWidget *host)
{
    auto *lay = new QGridLayout(host);
    chkExecHint = CheckBox(host, "chkExecHint", QStringLiteral("执行前显示提示窗口"));
    edtCnt = Spin(host, "edtCnt", 0, 99999, 30);
    lay->addWidget(Row(host, {chkExecHint, new QLabel(QStringLiteral("倒计时："), host), edtCnt,
                              new QLabel(QStringLiteral("秒"), host)}),
                   0, 0);
    chkRunMiss = CheckBox(host, "chkRunMiss", QStringLiteral("错过的任务在下次启动后执行"), true);
    chkShowInDD = CheckBox(host, "chkShowInDD", QStringLiteral("在桌面日程中显示"), true);
    chkDelSelf = CheckBox(host, "chkDelSelf", QStringLiteral("执行后自动删除"));
    lay->addWidget(chkRunMiss, 0, 1);
    lay->addWidget(chkShowInDD, 1, 0);
    lay->addWidget(chkDelSelf, 1, 1);
    FrameCat1 = new TFrameCat(host);
    lay->addWidget(FrameCat1, 2, 0, 1, 2);
}

QWidget *TFrmTaskEdit::Page(int code) const
{
    return m_pages.value(code, m_emptyPage);
}

void TFrmTaskEdit::tvTaskChange(QTreeWidgetItem *node)
{
    if (!node)
        return;
    TaskType = node->data(0, NodeCode).toInt();
    if (node->childCount() > 0 || TaskType < 0) {
        pgcTask->setCurrentWidget(m_emptyPage);
        return;
    }
    const bool reminder = TaskType == 0;
    chkExecHint->setChecked(!reminder);
    chkExecHint->setEnabled(!reminder);
    edtCnt->setEnabled(!reminder);
    ShowActionPage();
}

void TFrmTaskEdit::ShowActionPage()
{
    QWidget *p = TaskType < 0 ? m_emptyPage : Page(TaskType);
    pgcTask->setCurrentWidget(p);
    if (TaskType == 9 && lvProcess->topLevelItemCount() == 0)
        if (auto *refresh = qobject_cast<QPushButton *>(p->property("fill").value<QObject *>()))
            refresh->click();
    // The page's first field takes the focus.
    const QList<QWidget *> fields = p->findChildren<QWidget *>();
    for (QWidget *w : fields)
        if (w->focusPolicy() & Qt::TabFocus && (qobject_cast<QLineEdit *>(w) || qobject_cast<QSpinBox *>(w) ||
                                                qobject_cast<QCheckBox *>(w) || qobject_cast<QComboBox *>(w))) {
            w->setFocus();
            break;
        }
}

void TFrmTaskEdit::UpdateWallpaperMode()
{
    const bool one = rbWPOne->isChecked();
    lblWPPath->setText(one ? QStringLiteral("选择文件：") : QStringLiteral("选择目录："));
    chkWPSubDir->setVisible(!one);
    chkWPRandom->setVisible(!one);
}

void TFrmTaskEdit::SetSnoozeVisible(bool visible)
{
    if (grpSnooze->isVisible() == visible && !grpSnooze->isHidden() == visible)
        return;
    grpSnooze->setVisible(visible);
    btnSnooze->setText(visible ? QStringLiteral("打盹模式<<") : QStringLiteral("打盹模式>>"));
    if (isVisible())
        resize(width(), height() + (visible ? 56 : -56));
}

QString TFrmTaskEdit::ActionCaption() const
{
    QTreeWidgetItem *n = tvTask->currentItem();
    return n ? n->text(0) : QString();
}

QString TFrmTaskEdit::GroupCaption() const
{
    QTreeWidgetItem *n = tvTask->currentItem();
    if (!n)
        return {};
    return n->parent() ? n->parent()->text(0) : n->text(0);
}

int TFrmTaskEdit::ScheduleIndex() const
{
    return m_schedule->Kind();
}

TScheduleInput TFrmTaskEdit::ScheduleValues() const
{
    return m_schedule->Values();
}

void TFrmTaskEdit::WriteParams(TTaskItem &r) const
{
    auto set = [&r](int i, const QString &v) { r.P(i) = StoredPiece(v); };
    auto num = [&r](int i, int v) { r.P(i) = QString::number(v); };
    auto flag = [&r](int i, bool v) { r.P(i) = FlagText(v); };
    const int code = TaskType;
    r.Name = StoredPiece(code == 0 ? edtTitle->text().trimmed() : ActionCaption());
    set(TP::ActionGroup, GroupCaption());
    r.P(TP::ActionDetail).clear();
    r.P(TP::ScratchList).clear();
    r.P(TP::State) = TaskWords::Started;
    r.P(TP::ReminderText) = MemoTextToHex(Memo1->toPlainText());
    set(TP::SoundFile, edtSnd->currentText().trimmed());
    set(TP::ProgramPath, edtExePath->text().trimmed());
    set(TP::ProcessName, edtProcName->text().trimmed());
    num(TP::ActionCode, code);
    num(TP::SnoozeSeconds, edtDelayAlert->value() < 1 ? 60 : edtDelayAlert->value());
    num(TP::AutoCloseSeconds, edtAutoOff->value() < 1 ? 60 : edtAutoOff->value());
    num(TP::RepeatAmount, edtAlertCnt->value() < 1 ? 32767 : edtAlertCnt->value());
    r.P(TP::ReminderShown) = QStringLiteral("0");
    r.P(TP::ReminderHidden) = QStringLiteral("0");
    flag(TP::RunMissed, chkRunMiss->isChecked());
    set(TP::WebAddress, edtWebAddr->text().trimmed());
    num(TP::RepeatUnit, cbAlertCat->currentIndex());
    flag(TP::Shake, chkShake->isChecked());
    num(TP::ShakeSeconds, edtShake->value() == 0 ? 2 : edtShake->value());
    set(TP::ActionName, ActionCaption());
    num(TP::RestSeconds, edtBlock->value());
    num(TP::VolumeStep, edtVol->value());
    r.P(TP::SoundMode) = rbSndNo->isChecked() ? QStringLiteral("0") : rbSndBeep->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    set(TP::BeepFrequency, edtFrq->text().trimmed());
    set(TP::BeepDuration, edtDur->text().trimmed());
    num(TP::ConfirmSeconds, edtCnt->value());
    set(TP::ServiceName, edtSvcName->text().trimmed());
    flag(TP::AutoClose, chkAutoOff->isChecked());
    flag(TP::Snooze, chkDelayAlert->isChecked());
    num(TP::RestAlpha, edtAlpha->value());
    flag(TP::BlockInput, chkBlock->isChecked());
    set(TP::SnapFolder, edtSnapPath->text().trimmed());
    num(TP::SnapQuality, edtSnapQua->value());
    flag(TP::WallpaperSingle, rbWPOne->isChecked());
    set(TP::WallpaperPath, edtWPPath->text().trimmed());
    flag(TP::WallpaperSubDirs, chkWPSubDir->isChecked());
    flag(TP::WallpaperRandom, chkWPRandom->isChecked());
    num(TP::WallpaperStyle, cbWPPos->currentIndex());
    r.P(TP::DeleteAfterRun) = chkDelSelf->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    flag(TP::ForceAction, chkForceOff->isChecked());
    set(TP::CopyFileSource, edtSrcFile->text().trimmed());
    set(TP::CopyFileTarget, edtDestFile->text().trimmed());
    set(TP::CopyDirSource, edtSrcDir->text().trimmed());
    set(TP::CopyDirTarget, edtDestDir->text().trimmed());
    set(TP::DeleteFilePath, edtDelFile->text().trimmed());
    set(TP::DeleteDirPath, edtDelDir->text().trimmed());
    num(TP::PlayTimes, edtPlayTimes->value());
    set(TP::MailHost, edtHost->text().trimmed());
    set(TP::MailPort, edtPort->text().trimmed());
    set(TP::MailUser, edtUser->text().trimmed());
    // Passwords go to the keyring when the task is saved; the record only carries them there.
    r.P(TP::MailPassword) = code == 30 ? edtPass->text() : QString();
    set(TP::MailFromName, edtFromName->text());
    set(TP::MailFromAddress, edtFromAddr->text().trimmed());
    set(TP::MailToName, edtToName->text());
    set(TP::MailToAddress, edtToAddr->text().trimmed());
    set(TP::MailSubject, edtSubject->text());
    r.P(TP::MailBody) = MemoTextToHex(mMail->toPlainText());
    flag(TP::ShowInDeskDay, chkShowInDD->isChecked());
    set(TP::ProgramParams, edtParam->text());
    flag(TP::SkipIfRunning, chkCheckProcess->isChecked());
    num(TP::WindowPosition, cbPos->currentIndex());
    set(TP::DialEntry, cbNetConn->currentText());
    set(TP::DialUser, edtNetUser->text());
    r.P(TP::DialPassword) = code == 32 ? edtNetPass->text() : QString();
    set(TP::HangUpEntry, cbNetConn2->currentText());
    num(TP::ReminderStyle, cbRmdStyle->currentIndex());
    flag(TP::OnTop, chkOnTop->isChecked());
    set(TP::Category, FrameCat1->Category());
    flag(TP::RestPlaySound, chkPlaySnd->isChecked());
    set(TP::RestSoundFile, cbSndPath->text().trimmed());
    flag(TP::RestRunProgram, chkExecProg->isChecked());
    set(TP::RestProgramPath, edtProgPath->text().trimmed());
    set(TP::RestProgramParams, edtProgParam->text());
    flag(TP::RestSkipIfRunning, chkProgExists->isChecked());
    flag(TP::ConfirmFirst, code != 0 && chkExecHint->isChecked());
    r.P(TP::EndByPID) = rbByPID->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    m_schedule->Write(r);
}

void TFrmTaskEdit::SelectAction(int code)
{
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItemIterator it(tvTask); *it; ++it)
        if ((*it)->data(0, NodeCode).toInt() == code && (*it)->childCount() == 0)
            found = *it;
    if (found)
        tvTask->setCurrentItem(found);
}

void TFrmTaskEdit::LoadFromTask(int row)
{
    if (!TaskMgr || !TaskMgr->TaskView || row < 0 || row >= TaskMgr->TaskView->RowCount())
        return;
    if (const TTaskItem *t = TaskMgr->FindTask(TaskMgr->TaskView->SubItem(row, 10)))
        LoadFromRecord(*t);
}

void TFrmTaskEdit::LoadFromRecord(const TTaskItem &t)
{
    m_editId = t.ID;
    // The last node with the stored caption.
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItemIterator it(tvTask); *it; ++it)
        if ((*it)->text(0) == t.P(TP::ActionName))
            found = *it;
    if (found)
        tvTask->setCurrentItem(found);
    TaskType = TaskInt(t.P(TP::ActionCode), 0);
    if (!found)
        SelectAction(TaskType);
    TaskType = TaskInt(t.P(TP::ActionCode), 0);

    auto text = [&t](int i) { return Shown(t.P(i)); };
    auto flag = [&t](int i, bool def = false) { return TaskFlag(t.P(i), def); };
    edtTitle->setText(TaskType == 0 ? Shown(t.Name) : QString());
    Memo1->setPlainText(HexToMemo(text(TP::ReminderText)).join(QLatin1Char('\n')));
    const int sndMode = TaskInt(t.P(TP::SoundMode), 2) < 0 ? 2 : TaskInt(t.P(TP::SoundMode), 2);
    (sndMode == 0 ? rbSndNo : sndMode == 1 ? rbSndBeep : rbSndFile)->setChecked(true);
    edtSnd->setEditText(text(TP::SoundFile));
    edtExePath->setText(text(TP::ProgramPath));
    edtProcName->setText(text(TP::ProcessName));
    edtDelayAlert->setValue(Stored(t.P(TP::SnoozeSeconds), 1, 60));
    const QString autoClose = t.P(TP::AutoCloseSeconds);
    if (autoClose == QLatin1String("-1") || autoClose.isEmpty()) {
        edtAutoOff->setValue(60);
        chkAutoOff->setChecked(false);
    } else {
        edtAutoOff->setValue(Stored(autoClose, 1, 60));
        chkAutoOff->setChecked(flag(TP::AutoClose));
    }
    const int repeat = TaskInt(t.P(TP::RepeatAmount), 10);
    edtAlertCnt->setValue(repeat == -1 || repeat == 32767 ? 0 : qMax(0, repeat));
    chkRunMiss->setChecked(flag(TP::RunMissed));
    edtWebAddr->setText(text(TP::WebAddress));
    cbAlertCat->setCurrentIndex(qBound(0, TaskInt(t.P(TP::RepeatUnit), 0), 1));
    chkShake->setChecked(flag(TP::Shake));
    const int shake = TaskInt(t.P(TP::ShakeSeconds), 2);
    edtShake->setValue(shake == 0 ? 2 : shake < 1 ? 60 : shake);
    edtBlock->setValue(Stored(t.P(TP::RestSeconds), 1, 60));
    edtVol->setValue(qBound(0, TaskInt(t.P(TP::VolumeStep), 0), 100));
    edtFrq->setText(QString::number(Stored(t.P(TP::BeepFrequency), 1, 200)));
    edtDur->setText(QString::number(Stored(t.P(TP::BeepDuration), 1, 100)));
    edtCnt->setValue(Stored(t.P(TP::ConfirmSeconds), 0, 30));
    edtSvcName->setText(text(TP::ServiceName));
    chkDelayAlert->setChecked(flag(TP::Snooze));
    SetSnoozeVisible(flag(TP::Snooze));
    edtAlpha->setValue(qBound(1, TaskInt(t.P(TP::RestAlpha), 60), 100));
    chkBlock->setChecked(flag(TP::BlockInput));
    edtSnapPath->setText(text(TP::SnapFolder));
    edtSnapQua->setValue(Stored(t.P(TP::SnapQuality), 1, 80));
    (flag(TP::WallpaperSingle, true) ? rbWPOne : rbWPDir)->setChecked(true);
    edtWPPath->setText(text(TP::WallpaperPath));
    chkWPSubDir->setChecked(flag(TP::WallpaperSubDirs));
    chkWPRandom->setChecked(flag(TP::WallpaperRandom));
    cbWPPos->setCurrentIndex(qBound(0, TaskInt(t.P(TP::WallpaperStyle), 0), 2));
    chkDelSelf->setChecked(t.P(TP::DeleteAfterRun) == QLatin1String("1"));
    chkForceOff->setChecked(flag(TP::ForceAction));
    edtSrcFile->setText(text(TP::CopyFileSource));
    edtDestFile->setText(text(TP::CopyFileTarget));
    edtSrcDir->setText(text(TP::CopyDirSource));
    edtDestDir->setText(text(TP::CopyDirTarget));
    edtDelFile->setText(text(TP::DeleteFilePath));
    edtDelDir->setText(text(TP::DeleteDirPath));
    edtPlayTimes->setValue(qMax(0, TaskInt(t.P(TP::PlayTimes), 0)));
    edtHost->setText(text(TP::MailHost));
    edtPort->setText(text(TP::MailPort));
    edtUser->setText(text(TP::MailUser));
    edtPass->setText(TaskMgr ? Shown(TaskMgr->TaskSecret(t.ID, TP::MailPassword)) : text(TP::MailPassword));
    edtFromName->setText(text(TP::MailFromName));
    edtFromAddr->setText(text(TP::MailFromAddress));
    edtToName->setText(text(TP::MailToName));
    edtToAddr->setText(text(TP::MailToAddress));
    edtSubject->setText(text(TP::MailSubject));
    mMail->setPlainText(HexToMemo(text(TP::MailBody)).join(QLatin1Char('\n')));
    chkShowInDD->setChecked(flag(TP::ShowInDeskDay));
    edtParam->setText(text(TP::ProgramParams));
    chkCheckProcess->setChecked(flag(TP::SkipIfRunning, true));
    cbPos->setCurrentIndex(qBound(0, TaskInt(t.P(TP::WindowPosition), 0), 1));
    if (int i = cbNetConn->findText(text(TP::DialEntry)); i >= 0)
        cbNetConn->setCurrentIndex(i);
    edtNetUser->setText(text(TP::DialUser));
    edtNetPass->setText(TaskMgr ? Shown(TaskMgr->TaskSecret(t.ID, TP::DialPassword)) : QString());
    if (int i = cbNetConn2->findText(text(TP::HangUpEntry)); i >= 0)
        cbNetConn2->setCurrentIndex(i);
    cbRmdStyle->setCurrentIndex(qBound(0, TaskInt(t.P(TP::ReminderStyle), 0), 2));
    chkOnTop->setChecked(flag(TP::OnTop, true));
    FrameCat1->SetCategory(t.P(TP::Category) == QLatin1String("-1") ? TaskWords::DefaultCategory : t.P(TP::Category));
    chkPlaySnd->setChecked(flag(TP::RestPlaySound));
    cbSndPath->setText(text(TP::RestSoundFile));
    chkExecProg->setChecked(flag(TP::RestRunProgram));
    edtProgPath->setText(text(TP::RestProgramPath));
    edtProgParam->setText(text(TP::RestProgramParams));
    chkProgExists->setChecked(flag(TP::RestSkipIfRunning));
    if (TaskType != 0)
        chkExecHint->setChecked(flag(TP::ConfirmFirst));
    (t.P(TP::EndByPID) == QLatin1String("1") ? rbByPID : rbByProcName)->setChecked(true);
    m_schedule->Load(t);
}

bool TFrmTaskEdit::Fail(const QString &text, bool schedulePage, QWidget *focus)
{
    m_lastError = text;
    Q_UNUSED(schedulePage);
    // Both the action page and the schedule are on the one face of the dialog; the
    // field concerned takes the focus.
    if (focus)
        focus->setFocus();
    QMessageBox::critical(this, QStringLiteral("错误"), text);
    return false;
}

bool TFrmTaskEdit::Check()
{
    m_lastError.clear();
    QTreeWidgetItem *node = tvTask->currentItem();
    if (!node || node->childCount() > 0 || node->data(0, NodeCode).toInt() < 0)
        return Fail(QStringLiteral("请选择任务类型！"), false, tvTask);
    QString message;
    if (QWidget *field = m_schedule->CheckInterval(&message))
        return Fail(message, true, field);
    auto empty = [](const QLineEdit *e) { return e->text().trimmed().isEmpty(); };
    switch (TaskType) {
    case 0:
        if (empty(edtTitle))
            return Fail(QStringLiteral("标题不能为空"), false, edtTitle);
        break;
    case 16: case 17:
        if (empty(edtSvcName))
            return Fail(QStringLiteral("服务名称不能为空"), false, edtSvcName);
        break;
    case 8:
        if (empty(edtExePath))
            return Fail(QStringLiteral("程序路径不能为空"), false, edtExePath);
        break;
    case 9:
        if (empty(edtProcName))
            return Fail(QStringLiteral("进程名称不能为空"), false, edtProcName);
        break;
    case 24:
        if (empty(edtSnapPath))
            return Fail(QStringLiteral("保存目录不能为空"), false, edtSnapPath);
        break;
    case 25: {
        if (empty(edtWPPath))
            return Fail(QStringLiteral("墙纸路径不能为空"), false, edtWPPath);
        const QFileInfo fi(edtWPPath->text().trimmed());
        if (rbWPOne->isChecked() ? !(fi.exists() && fi.isFile()) : !(fi.exists() && fi.isDir()))
            return Fail(QStringLiteral("墙纸路径不存在"), false, edtWPPath);
        break;
    }
    case 26:
        if (empty(edtSrcFile))
            return Fail(QStringLiteral("源文件路径不能为空"), false, edtSrcFile);
        if (empty(edtDestFile))
            return Fail(QStringLiteral("目标文件路径不能为空"), false, edtDestFile);
        break;
    case 27:
        if (empty(edtSrcDir))
            return Fail(QStringLiteral("源目录不能为空"), false, edtSrcDir);
        if (empty(edtDestDir))
            return Fail(QStringLiteral("目标目录不能为空"), false, edtDestDir);
        break;
    case 28:
        if (empty(edtDelFile))
            return Fail(QStringLiteral("文件路径不能为空"), false, edtDelFile);
        break;
    case 29:
        if (empty(edtDelDir))
            return Fail(QStringLiteral("目录名称不能为空"), false, edtDelDir);
        break;
    case 10: {
        const QString addr = edtWebAddr->text().trimmed();
        if (addr.isEmpty() || addr == QLatin1String("http://"))
            return Fail(QStringLiteral("网址不能为空"), false, edtWebAddr);
        break;
    }
    case 30: {
        const std::pair<QLineEdit *, const char *> fields[] = {
            {edtHost, "发送服务器地址不能为空"}, {edtPort, "发送服务器端口不能为空"},
            {edtUser, "发送服务器用户名不能为空"}, {edtPass, "发送服务器密码不能为空"},
            {edtFromAddr, "发件人地址不能为空"},   {edtToAddr, "收件人地址不能为空"}};
        for (const auto &[edit, message] : fields)
            if (edit == edtPass ? edit->text().isEmpty() : empty(edit))
                return Fail(QString::fromUtf8(message), false, edit);
        break;
    }
    default: break;
    }
    if (QWidget *field = m_schedule->Check(&message))
        return Fail(message, true, field);
    return true;
}

bool TFrmTaskEdit::btnOKClick()
{
    if (!Check())
        return false;
    const QString id = ApplyEditor(*this);
    if (id.isEmpty())
        return false;
    emit applied(id);
    return true;
}

void TFrmTaskEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (Memo1->hasFocus() || pgcTask->currentWidget() == Page(30))
            return QDialog::keyPressEvent(e);
        if (btnOKClick())
            accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmTaskEdit::SaveSoundHistory()
{
    if (!CfgMgr)
        return;
    const QString snd = edtSnd->currentText().trimmed();
    if (!snd.isEmpty() && QFileInfo::exists(snd) && edtSnd->findText(snd) < 0)
        edtSnd->addItem(snd);
    QStringList list;
    for (int i = 0; i < edtSnd->count(); ++i)
        list << edtSnd->itemText(i);
    CfgMgr->WriteString("General", "SndHistory", list.join(QLatin1Char(';')));
    CfgMgr->SaveConfig();
}

void TFrmTaskEdit::done(int r)
{
    SaveSoundHistory();
    QDialog::done(r);
}

// ---------------------------------------------------------------------------------------

QString ApplyEditor(TFrmTaskEdit &editor)
{
    if (!TaskMgr)
        return {};
    TTaskMgr &mgr = *TaskMgr;
    try {
        std::unique_ptr<TTaskItem> fresh;
        TTaskItem *r = nullptr;
        QString id = editor.EditedId();
        if (id.isEmpty() && EditedRow >= 0 && mgr.TaskView && EditedRow < mgr.TaskView->RowCount())
            id = mgr.TaskView->SubItem(EditedRow, 10);
        if (!id.isEmpty())
            r = mgr.FindTask(id);
        if (!r) {
            if (!id.isEmpty())
                throw std::runtime_error("任务已不存在");
            fresh = std::make_unique<TTaskItem>();
            r = fresh.get();
            r->P(TP::LastRun) = TaskWords::NeverRun;
        }
        editor.WriteParams(*r);
        r->P(TP::ActionDetail) = StoredPiece(BuildActionDetail(*r, mgr.TimeHost));
        if (fresh) {
            r->ID = NewGuidString();
            r->P(TP::IDCopy) = r->ID;
            mgr.TaskList.push_back(std::move(fresh));
        }
        const QString mail = r->P(TP::MailPassword), dial = r->P(TP::DialPassword);
        r->GroupText = r->P(TP::ActionGroup);
        r->CategoryText = r->P(TP::Category) == QLatin1String("-1") ? TaskWords::DefaultCategory : r->P(TP::Category);
        r->DetailText = r->P(TP::ActionDetail);
        r->SyncDisplay();
        const QString taskId = r->ID;
        mgr.ApplySchedule(editor.ScheduleValues(), *r);
        if (TTaskItem *t = mgr.FindTask(taskId))
            mgr.ComputeNextRun(*t);
        TTaskItem *t = mgr.FindTask(taskId);
        if (!t)
            throw std::runtime_error("任务已不存在");
        mgr.ShowTaskRow(t);
        if (!mgr.SaveTask(t))
            return {};
        // A cleared password box removes the password stored before.
        if (!fresh && !id.isEmpty()) {
            if (mail.isEmpty())
                mgr.SetTaskSecret(taskId, TP::MailPassword, QString());
            if (dial.isEmpty())
                mgr.SetTaskSecret(taskId, TP::DialPassword, QString());
        }
        return taskId;
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        WriteLog(QStringLiteral("编辑任务出错! ") + msg);
        QMessageBox::critical(&editor, QString(), QStringLiteral("编辑任务出错!\r\n") + msg);
        return {};
    }
}

QString AddQuickReminder(const QString &title, const QString &text, const QDateTime &at)
{
    const int keep = EditedRow;
    EditedRow = -1;
    TFrmTaskEdit editor;
    editor.SelectAction(0);
    editor.edtTitle->setText(title);
    editor.Memo1->setPlainText(text);
    editor.rbSch[TScheduleEdit::skOnce]->setChecked(true);
    editor.dtSpec->setDate(at.date());
    editor.tmSpec->setTime(at.time());
    const QString id = ApplyEditor(editor);
    EditedRow = keep;
    return id;
}

void InstallTaskEditorActions(TFrmMain *main)
{
    auto wire = [main](const char *name, int code) {
        QAction *a = main->Action(QString::fromLatin1(name));
        if (!a)
            return;
        QObject::connect(a, &QAction::triggered, main, [main, code] {
            EditedRow = -1;
            TFrmTaskEdit dlg(main);
            dlg.setWindowTitle(QStringLiteral("添加任务"));
            dlg.SelectAction(code);
            if (code == 0 || code == 13)
                dlg.rbSch[TScheduleEdit::skOnce]->setChecked(true);
            dlg.exec();
            if (TFrmMain::Tasks.RefreshPage)
                TFrmMain::Tasks.RefreshPage();
        });
        a->setEnabled(true);
    };
    wire("actNewAlert", 0);
    wire("actShutdownTask", 1);
    wire("actRestTask", 13);
}
