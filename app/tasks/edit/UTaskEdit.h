// The task editor: the action tree, one page per action, the twelve schedule pages with
// the valid window, the general options, the checks on "确定" and the apply through the
// task manager. Also driven hidden to make quick reminders.
#pragma once

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QTime>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TFrameCat;
class TFrmMain;
class TScheduleEdit;
struct TScheduleInput;
struct TTaskItem;

// Row of the task page being edited; -1 while a new task is made.
extern int EditedRow;

// Pages of the action tree: the node captions in tree order with their numbers (-1 for a group).
struct TActionNode
{
    QString Caption;
    int Code;
    QString Group; // empty at top level
};
const QList<TActionNode> &ActionNodes();

class TFrmTaskEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmTaskEdit(QWidget *parent = nullptr);

    // Fills the dialog from the task of that row of the task page.
    void LoadFromTask(int row);
    // The same from a record (the ID decides which task an apply changes).
    void LoadFromRecord(const TTaskItem &task);
    // Selects the tree node of an action (its last node of that caption).
    void SelectAction(int code);
    // The checks and, when they pass, the apply; true when the task was saved.
    bool btnOKClick();
    // The text of the check that failed last (empty when none failed).
    QString LastError() const { return m_lastError; }

    int TaskType = 0;
    // The ID of the task being edited; empty for a new one.
    QString EditedId() const { return m_editId; }

    // Phone-book entries of the dial-up lists; none by default.
    static inline std::function<QStringList()> DialEntries;

    // ---- values for ApplyEditor ----
    QString ActionCaption() const;
    QString GroupCaption() const;
    int ScheduleIndex() const;
    TScheduleInput ScheduleValues() const;
    void WriteParams(TTaskItem &r) const;

    // Controls reached by the hidden use and the tests by name (objectName) as well.
    QTreeWidget *tvTask = nullptr;
    QStackedWidget *pgcTask = nullptr, *pgcSch = nullptr;
    QLineEdit *edtTitle = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QList<QRadioButton *> rbSch;
    QDateEdit *dtSpec = nullptr;
    QTimeEdit *tmSpec = nullptr;

signals:
    void applied(const QString &id);

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void BuildTree();
    void BuildActionPages();
    void BuildOptions(QWidget *host);
    void tvTaskChange(QTreeWidgetItem *node);
    void ShowActionPage();
    bool Fail(const QString &text, bool schedulePage, QWidget *focus = nullptr);
    bool Check();
    void UpdateWallpaperMode();
    void SetSnoozeVisible(bool visible);
    void SaveSoundHistory();
    QWidget *Page(int code) const;

    QHash<int, QWidget *> m_pages; // action code -> page
    QWidget *m_emptyPage = nullptr;
    TScheduleEdit *m_schedule = nullptr;
    QString m_lastError;
    QString m_editId;

    // Reminder page.
    QRadioButton *rbSndNo = nullptr, *rbSndBeep = nullptr, *rbSndFile = nullptr;
    QComboBox *edtSnd = nullptr;
    QSpinBox *edtPlayTimes = nullptr;
    QLineEdit *edtFrq = nullptr, *edtDur = nullptr;
    QCheckBox *chkAutoOff = nullptr, *chkShake = nullptr, *chkOnTop = nullptr, *chkDelayAlert = nullptr;
    QSpinBox *edtAutoOff = nullptr, *edtShake = nullptr, *edtDelayAlert = nullptr, *edtAlertCnt = nullptr;
    QComboBox *cbPos = nullptr, *cbRmdStyle = nullptr, *cbAlertCat = nullptr;
    QGroupBox *grpSnooze = nullptr;
    QPushButton *btnSnooze = nullptr;
    // Other action pages.
    QCheckBox *chkForceOff = nullptr;
    QLineEdit *edtExePath = nullptr, *edtParam = nullptr;
    QCheckBox *chkCheckProcess = nullptr;
    QLineEdit *edtProcName = nullptr;
    QRadioButton *rbByProcName = nullptr, *rbByPID = nullptr;
    QTreeWidget *lvProcess = nullptr;
    QLineEdit *edtWebAddr = nullptr;
    QSpinBox *edtBlock = nullptr, *edtAlpha = nullptr;
    QCheckBox *chkBlock = nullptr, *chkPlaySnd = nullptr, *chkExecProg = nullptr, *chkProgExists = nullptr;
    QLineEdit *cbSndPath = nullptr, *edtProgPath = nullptr, *edtProgParam = nullptr;
    QSpinBox *edtVol = nullptr;
    QLineEdit *edtSvcName = nullptr;
    QLineEdit *edtSnapPath = nullptr;
    QSpinBox *edtSnapQua = nullptr;
    QRadioButton *rbWPOne = nullptr, *rbWPDir = nullptr;
    QLabel *lblWPPath = nullptr;
    QLineEdit *edtWPPath = nullptr;
    QCheckBox *chkWPSubDir = nullptr, *chkWPRandom = nullptr;
    QComboBox *cbWPPos = nullptr;
    QLineEdit *edtSrcFile = nullptr, *edtDestFile = nullptr, *edtSrcDir = nullptr, *edtDestDir = nullptr;
    QLineEdit *edtDelFile = nullptr, *edtDelDir = nullptr;
    QLineEdit *edtHost = nullptr, *edtPort = nullptr, *edtUser = nullptr, *edtPass = nullptr;
    QLineEdit *edtFromName = nullptr, *edtFromAddr = nullptr, *edtToName = nullptr, *edtToAddr = nullptr;
    QLineEdit *edtSubject = nullptr;
    QPlainTextEdit *mMail = nullptr;
    QComboBox *cbNetConn = nullptr, *cbNetConn2 = nullptr;
    QLineEdit *edtNetUser = nullptr, *edtNetPass = nullptr;
    // General options.
    QCheckBox *chkRunMiss = nullptr, *chkShowInDD = nullptr, *chkDelSelf = nullptr, *chkExecHint = nullptr;
    QSpinBox *edtCnt = nullptr;
    TFrameCat *FrameCat1 = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
};

// Builds or updates the task from the editor's values through the task manager: record,
// schedule, next run, row and file. The ID of the task, or empty on failure.
QString ApplyEditor(TFrmTaskEdit &editor);

// A one-time reminder made through a hidden editor (quick reminders, note reminders).
QString AddQuickReminder(const QString &title, const QString &text, const QDateTime &at);

// The main window's "新提醒", "定时关机" and "挡屏休息" open the editor.
void InstallTaskEditorActions(TFrmMain *main);
