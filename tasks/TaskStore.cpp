#include "tasks/TaskStore.h"

#include "core/Globals.h"
#include "core/IniFile.h"
#include "tasks/TaskTime.h"
#include "core/ConfigStore.h"
#include "core/AesCipher.h"
#include "core/Common.h"
#include "calendar/CalendarStore.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHash>
#include <QStringDecoder>

#include <stdexcept>
#include <time.h>

TaskStore *TaskMgr = nullptr;

namespace {
const QString UsingName = QStringLiteral("Using");
const QString DeledName = QStringLiteral("Deled");

QString SecretKey(int param)
{
    return param == TP::MailPassword ? QStringLiteral("MailPassword") : QStringLiteral("DialPassword");
}
} // namespace

qint64 SystemBootClock::MillisecondsSinceBoot() const { return ::MillisecondsSinceBoot(); }

QDateTime ParseWallTime(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const QDate date = StrToDateFixed(blank < 0 ? t : t.left(blank));
    const QTime time = blank < 0 ? QTime(0, 0) : StrToTimeFixed(t.mid(blank + 1));
    return WallTime(date, time);
}

bool TryParseWallTime(const QString &text, QDateTime &out)
{
    try {
        out = ParseWallTime(text);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

TaskStore::TaskStore()
{
    m_taskFile = TaskPath;
    m_legacyFile = AppPath + QStringLiteral("Data/Tasks.dat");
    ModuleEnabled = [] { return CfgMgr ? CfgMgr->IsModuleEnabled(QStringLiteral("Task")) : true; };
}

TaskStore::~TaskStore() = default;

void TaskStore::SetFiles(const QString &taskFile, const QString &legacyFile)
{
    m_taskFile = taskFile;
    m_legacyFile = legacyFile;
    m_fileBroken = false;
}

QDateTime TaskStore::Now() const { return WallOf(m_clock->Now()); }

void TaskStore::Report(const QString &logText, const QString &boxText)
{
    WriteLog(logText);
    if (m_errors)
        m_errors->ShowError(boxText);
}

qsizetype TaskStore::IndexOf(const TaskItem *record) const
{
    for (size_t i = 0; i < TaskList.size(); ++i)
        if (TaskList[i].get() == record)
            return qsizetype(i);
    return -1;
}

// ---- the file ----

bool TaskStore::OpenDocument(TaskDocument &doc)
{
    doc = TaskDocument();
    QFile f(m_taskFile);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        Report(QStringLiteral("加载任务列表出错 ") + f.errorString(),
               QStringLiteral("加载任务列表出错!\r\n") + f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    QString error;
    if (bytes.trimmed().isEmpty() || doc.Parse(bytes, &error))
        return true;
    // Never write over a file we could not read: keep it aside, then start a new one.
    const QString kept = KeepAside(m_taskFile);
    const QString where = kept.isEmpty() ? QStringLiteral("文件未能另存") : QStringLiteral("原文件已另存为 ") + kept;
    Report(QStringLiteral("加载任务列表出错 ") + error + QStringLiteral(" ") + where,
           QStringLiteral("加载任务列表出错!\r\n") + error + QStringLiteral("\r\n") + where);
    m_fileBroken = kept.isEmpty();
    doc = TaskDocument();
    return !m_fileBroken;
}

bool TaskStore::WriteDocument(const TaskDocument &doc, const QString &what, const QString &taskName)
{
    QDir().mkpath(QFileInfo(m_taskFile).absolutePath());
    if (WriteFileAtomic(m_taskFile, doc.Serialize()))
        return true;
    const QString msg = QStringLiteral("无法写入文件 ") + m_taskFile;
    // The log keeps one line; the box gives the task name a line of its own.
    const QString name = taskName.isEmpty() ? QString() : taskName + QStringLiteral("\r\n");
    Report(what + QStringLiteral(" ") + (taskName.isEmpty() ? QString() : taskName + u' ') + msg,
           what + QStringLiteral("\r\n") + name + msg);
    return false;
}

// ---- records ----

TaskItem *TaskStore::ParseTaskText(const QString &id, const QString &text)
{
    TaskList.push_back(std::make_unique<TaskItem>(TaskFromText(id, text)));
    return TaskList.back().get();
}

TaskItem *TaskStore::FindTask(const QString &id) const
{
    for (const auto &t : TaskList)
        if (t->ID == id)
            return t.get();
    return nullptr;
}

void TaskStore::ForgetTask(const QString &id)
{
    for (size_t i = TaskList.size(); i-- > 0;)
        if (TaskList[i]->ID == id)
            TaskList.erase(TaskList.begin() + qsizetype(i));
}

void TaskStore::MoveSecretsOut(TaskItem &record)
{
    for (int param : {int(TP::MailPassword), int(TP::DialPassword)}) {
        QString &value = record.P(param);
        if (value.isEmpty())
            continue;
        if (!m_secrets)
            continue; // kept in memory only; never written
        QString error;
        if (m_secrets->Write(record.ID, SecretKey(param), value, &error))
            value.clear();
        else
            WriteLog(QStringLiteral("保存任务密码出错! ") + record.Name + QStringLiteral(" ") + error);
    }
}

QString TaskStore::TaskSecret(const QString &id, int param) const
{
    if (const TaskItem *t = FindTask(id)) {
        if (!t->P(param).isEmpty())
            return t->P(param);
        // Each keyring read waits on the keyring; runs of other tasks must not.
        if (const int action = ActionOf(*t); action != acSendMail && action != acDialUp)
            return {};
    }
    return m_secrets ? m_secrets->Read(id, SecretKey(param)) : QString();
}

bool TaskStore::SetTaskSecret(const QString &id, int param, const QString &value, QString *error)
{
    if (TaskItem *t = FindTask(id))
        t->P(param).clear();
    if (!m_secrets) {
        if (error)
            *error = QStringLiteral("没有可用的密钥环");
        return false;
    }
    QString why;
    const bool ok = value.isEmpty() ? m_secrets->Remove(id, SecretKey(param), &why)
                                    : m_secrets->Write(id, SecretKey(param), value, &why);
    if (!ok)
        WriteLog(QStringLiteral("保存任务密码出错! ") + why);
    if (error)
        *error = ok ? QString() : why;
    return ok;
}

static QString StoredTextWithoutSecrets(const TaskItem &record)
{
    if (record.P(TP::MailPassword).isEmpty() && record.P(TP::DialPassword).isEmpty())
        return BuildTaskText(record);
    TaskItem copy = record;
    copy.P(TP::MailPassword).clear();
    copy.P(TP::DialPassword).clear();
    return BuildTaskText(copy);
}

bool TaskStore::SaveTask(TaskItem *record)
{
    if (!record || record->Name.isEmpty() || record->ID.isEmpty())
        return false;
    const QString what = QStringLiteral("保存任务出错!");
    record->P(TP::ScratchList) = QStringLiteral("-1");
    MoveSecretsOut(*record);
    TaskDocument doc;
    if (!OpenDocument(doc))
        return false;
    doc.Section(UsingName).Ensure(record->ID).Text = StoredTextWithoutSecrets(*record);
    if (WriteDocument(doc, what, record->Name)) {
        Announce();
        return true;
    }
    return false;
}

bool TaskStore::LoadTaskFile()
{
    TaskList.clear();
    TaskDocument doc;
    const bool ok = OpenDocument(doc);
    if (const TaskNode *usingNode = doc.FindSection(UsingName)) {
        QList<TaskItem *> withSecrets;
        for (const TaskNode &n : usingNode->Children) {
            TaskItem *t = ParseTaskText(n.Name, n.Text);
            if (!t->P(TP::MailPassword).isEmpty() || !t->P(TP::DialPassword).isEmpty())
                withSecrets.append(t);
        }
        // Older files hold the passwords: move them into the keyring and write the
        // tasks back without them.
        if (m_secrets) {
            for (TaskItem *t : withSecrets) {
                if (!t->P(TP::DialPassword).isEmpty())
                    t->P(TP::DialPassword) = DecryptText(t->P(TP::DialPassword), FeastKeyText());
                SaveTask(t);
            }
        }
    }
    FillView();
    Announce();
    return ok;
}

QList<QPair<QString, QString>> TaskStore::SectionTasks(const QString &name)
{
    QList<QPair<QString, QString>> out;
    TaskDocument doc;
    OpenDocument(doc);
    if (const TaskNode *s = doc.FindSection(name))
        for (const TaskNode &n : s->Children)
            out.append({n.Name, n.Text});
    return out;
}

void TaskStore::DeleteTask(const QString &id, bool toBin)
{
    Announce();
    ForgetTask(id);
    TaskDocument doc;
    if (!OpenDocument(doc))
        return;
    doc.Section(UsingName);
    if (toBin)
        doc.Section(DeledName); // both sections exist before references into them are taken
    TaskNode &usingNode = doc.Section(UsingName);
    if (const TaskNode *n = usingNode.Find(id)) {
        if (toBin)
            doc.Section(DeledName).Children.append(TaskNode{id, n->Text, {}});
        usingNode.Remove(id);
        WriteDocument(doc, QStringLiteral("删除任务出错!"));
        if (!toBin) {
            SetTaskSecret(id, TP::MailPassword, QString());
            SetTaskSecret(id, TP::DialPassword, QString());
        }
    }
    ForgetTask(id);
}

void TaskStore::RestoreTask(const QString &id, bool restore)
{
    TaskDocument doc;
    if (!OpenDocument(doc))
        return;
    doc.Section(DeledName);
    if (restore)
        doc.Section(UsingName); // both sections exist before references into them are taken
    TaskNode &bin = doc.Section(DeledName);
    const TaskNode *n = bin.Find(id);
    if (!n)
        return;
    const QString text = n->Text;
    if (restore)
        doc.Section(UsingName).Children.append(TaskNode{id, text, {}});
    bin.Remove(id);
    if (!WriteDocument(doc, QStringLiteral("恢复任务出错!")))
        return;
    Announce();
    if (restore) {
        ForgetTask(id);
        TaskItem *t = ParseTaskText(id, text);
        SaveTask(t);
        ShowTaskRow(t);
    } else {
        SetTaskSecret(id, TP::MailPassword, QString());
        SetTaskSecret(id, TP::DialPassword, QString());
    }
}

void TaskStore::ClearSection(const QString &name)
{
    TaskDocument doc;
    if (!OpenDocument(doc))
        return;
    if (name == DeledName && m_secrets)
        if (const TaskNode *bin = doc.FindSection(name))
            for (const TaskNode &n : bin->Children)
                if (!FindTask(n.Name)) {
                    m_secrets->Remove(n.Name, SecretKey(TP::MailPassword));
                    m_secrets->Remove(n.Name, SecretKey(TP::DialPassword));
                }
    doc.Root.Remove(name);
    if (WriteDocument(doc, QStringLiteral("清除任务出错!")))
        Announce();
}

TaskItem *TaskStore::CopyTask(const QString &id)
{
    const TaskItem *src = FindTask(id);
    if (!src)
        return nullptr;
    auto copy = std::make_unique<TaskItem>(*src);
    copy->ID = NewGuidString();
    copy->P(TP::IDCopy) = copy->ID;
    for (int param : {int(TP::MailPassword), int(TP::DialPassword)})
        if (copy->P(param).isEmpty())
            copy->P(param) = TaskSecret(id, param);
    TaskList.push_back(std::move(copy));
    TaskItem *t = TaskList.back().get();
    ShowTaskRow(t);
    SaveTask(t);
    return t;
}

// ---- exchange files ----

static bool WriteTaskLines(const QString &path, const QList<const TaskItem *> &tasks, QString &error)
{
    QByteArray data;
    for (const TaskItem *t : tasks) {
        data += ToGb18030(StoredTextWithoutSecrets(*t));
        data += "\r\n";
    }
    if (WriteFileAtomic(path, data))
        return true;
    error = QStringLiteral("无法写入文件 ") + path;
    return false;
}

bool TaskStore::ExportAllTasks(const QString &path)
{
    QList<const TaskItem *> tasks;
    for (const auto &t : TaskList)
        tasks.append(t.get());
    QString error;
    if (WriteTaskLines(path, tasks, error))
        return true;
    Report(QStringLiteral("导出任务列表出错! ") + error, QStringLiteral("导出任务列表出错!\r\n") + error);
    return false;
}

bool TaskStore::ExportSelectedTasks(const QString &path)
{
    QList<const TaskItem *> tasks;
    if (TaskView)
        for (int row : TaskView->SelectedRows())
            if (const TaskItem *t = FindTask(TaskView->SubItem(row, 10)))
                tasks.append(t);
    QString error;
    if (WriteTaskLines(path, tasks, error))
        return true;
    Report(QStringLiteral("导出任务列表出错! ") + error, QStringLiteral("导出任务列表出错!\r\n") + error);
    return false;
}

bool TaskStore::ReadTaskList(const QString &path, QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Report(QStringLiteral("导入任务列表出错! ") + f.errorString(),
               QStringLiteral("导入任务列表出错!\r\n") + f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.contains('\0') || !IsValidGb18030(bytes)) {
        const QString msg = QStringLiteral("文件不是有效的任务列表文件");
        Report(QStringLiteral("导入任务列表出错! ") + msg, QStringLiteral("导入任务列表出错!\r\n") + msg);
        return false;
    }
    lines = TextToLines(FromGb18030(bytes));
    return true;
}

bool TaskStore::ImportLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        TaskItem *t = ParseTaskText(NewGuidString(), line);
        ShowTaskRow(t);
        if (!SaveTask(t))
            return false;
    }
    return true;
}

bool TaskStore::ImportTasks(const QString &path)
{
    QStringList lines;
    return ReadTaskList(path, lines) && ImportLines(lines);
}

bool TaskStore::OpenTaskList(const QString &path)
{
    // The new list is read first: a file that cannot be used must not cost the tasks.
    QStringList lines;
    if (!ReadTaskList(path, lines))
        return false;
    if (TaskView)
        TaskView->Clear();
    TaskList.clear();
    Announce();
    ClearSection(UsingName);
    return ImportLines(lines);
}

void TaskStore::ConvertLegacyTasks()
{
    if (!QFile::exists(m_legacyFile))
        return;
    TaskDocument doc;
    if (OpenDocument(doc)) {
        IniFile ini;
        QString error;
        if (ini.Load(m_legacyFile, &error) == IniFile::LoadStatus::Ok) {
            auto copySection = [&](const QString &section, const QString &target) {
                for (const QString &line : ini.SectionValues(section)) {
                    QString key, value;
                    SplitAt(QStringLiteral("="), line, key, value);
                    if (!key.isEmpty())
                        doc.Section(target).Ensure(key).Text = value;
                }
            };
            copySection(QStringLiteral("Tasks"), UsingName);
            copySection(QStringLiteral("Del"), DeledName);
            if (!WriteDocument(doc, QStringLiteral("转换旧任务文件出错!")))
                return; // keep the older file for the next start
        } else {
            // An unreadable older file is kept aside rather than lost.
            const QString kept = KeepAside(m_legacyFile);
            Report(QStringLiteral("转换旧任务文件出错! ") + error,
                   QStringLiteral("转换旧任务文件出错!\r\n") + error +
                       (kept.isEmpty() ? QString() : QStringLiteral("\r\n原文件已另存为 ") + kept));
        }
    } else {
        return; // the task file could not be kept aside; leave both files alone
    }
    QFile::remove(m_legacyFile);
}

// ---- the task page's rows ----

void TaskStore::FillView()
{
    if (!TaskView)
        return;
    TaskView->Clear();
    for (const auto &t : TaskList)
        ShowTaskRow(t.get());
}

void TaskStore::ShowTaskRow(const TaskItem *record)
{
    if (!TaskView || !record)
        return;
    int row = TaskView->FindRow(record->ID);
    if (row < 0)
        row = TaskView->AddRow();
    const QString detail = record->DetailText == QLatin1String("-1") ? QString() : record->DetailText;
    const QStringList sub{record->GroupText,
                          detail,
                          record->ScheduleDisplay,
                          record->LastRunText,
                          record->NextRunText,
                          record->CategoryText,
                          record->StateText,
                          QString(),
                          QString(),
                          QString(),
                          record->ID};
    TaskView->SetRow(row, record->Name, sub, record->StateText == TaskWords::Started ? 5 : 6);
}

void TaskStore::ShowTaskRow(const QString &id) { ShowTaskRow(FindTask(id)); }

void TaskStore::DeleteSelectedToBin()
{
    if (!TaskView)
        return;
    const QList<int> rows = TaskView->SelectedRows();
    if (rows.isEmpty() ||
        !TaskView->Confirm(QStringLiteral("将删除到回收站, 您确定要删除吗？"), QStringLiteral("询问")))
        return;
    for (qsizetype i = rows.size(); i-- > 0;) {
        const QString id = TaskView->SubItem(rows.at(i), 10);
        DeleteTask(id, true);
        TaskView->DeleteRow(rows.at(i));
    }
}

void TaskStore::SetDefaultParam(TaskItem &record, int i, const QString &value)
{
    if (TaskInt(record.P(i), 0) <= 0)
        record.P(i) = value;
}

void TaskStore::Announce()
{
    if (m_announcePending)
        return;
    m_announcePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcePending = false;
            emit tasksChanged();
        },
        Qt::QueuedConnection);
}

int TaskStore::TodayTaskCount() const
{
    // Still to run today: started, due today, and not in a minute already gone.
    const QDateTime now = Now();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString minute = now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    int n = 0;
    for (const auto &t : TaskList) {
        const QString next = t->P(TP::NextRun);
        if (t->P(TP::State) == TaskWords::Started && next.startsWith(today) && next.left(16) >= minute)
            ++n;
    }
    return n;
}

// ---- passes ----

bool TaskStore::LoadTasks()
{
    ConvertLegacyTasks();
    // The boot and shutdown marks hold for one run of the program only.
    return ReadTasksKeepingMarks({});
}

void TaskStore::ReloadTasks()
{
    RunMarks marks;
    for (const auto &t : TaskList)
        marks.insert(t->ID, {t->P(TP::RanAtBoot), t->P(TP::RanAtShutdown)});
    ReadTasksKeepingMarks(marks);
}

bool TaskStore::ReadTasksKeepingMarks(const RunMarks &marks)
{
    const bool ok = LoadTaskFile();
    // The file may hold marks of an earlier run; only this run's count.
    for (const auto &t : TaskList) {
        const auto m = marks.value(t->ID);
        t->P(TP::RanAtBoot) = m.first;
        t->P(TP::RanAtShutdown) = m.second;
    }
    // The file already holds what this pass finds, except for windows that closed while the
    // program was not running: only those are written (one whole-file save per task made a
    // start with many tasks slow).
    for (size_t i = TaskList.size(); i-- > 0;)
        if (i < TaskList.size())
            CheckWindow(*TaskList[i], false);
    return ok;
}

void TaskStore::ResumeCheck()
{
    LastSecond.clear();
    for (size_t i = TaskList.size(); i-- > 0;) {
        if (i >= TaskList.size())
            continue;
        TaskItem *t = TaskList[i].get();
        CheckOverdue(*t);
        if (IndexOf(t) >= 0)
            CheckWindow(*t);
    }
}

void TaskStore::RecomputeAll()
{
    for (size_t i = TaskList.size(); i-- > 0;)
        if (i < TaskList.size())
            CheckWindow(*TaskList[i]);
}

void TaskStore::OnClockJump(qint64 deltaMs)
{
    LastMinute.clear();
    // Seconds the clock jumped over were never waited for: the overdue pass handles them.
    LastSecond.clear();
    if (deltaMs > 0)
        ResumeCheck();
}

// ---- the older dial-up password form ----

// Text that cannot be deciphered reads as no password, as a too short one always did.
QString DecryptText(const QString &hex, const QString &keyText)
{
    const QByteArray bytes = HexToBytes(hex);
    if (bytes.size() <= 8)
        return QString();
    QByteArray data = bytes.mid(8);
    data.truncate(data.size() / 16 * 16);
    QByteArray out;
    if (!AesEcbDecrypt(AesKeyOfText(keyText), data, out))
        return QString();
    const qsizetype zero = out.indexOf('\0');
    if (zero >= 0)
        out.truncate(zero);
    return FromGb18030(out);
}

QString EncryptText(const QString &text, const QString &keyText)
{
    const QByteArray plain = ToGb18030(text);
    QByteArray data = plain;
    data.resize((plain.size() + 15) / 16 * 16, '\0');
    QByteArray out;
    if (!AesEcbEncrypt(AesKeyOfText(keyText), data, out))
        return QString();
    QByteArray length(8, '\0');
    qint64 len = plain.size();
    for (int i = 0; i < 8; ++i)
        length[i] = char((len >> (8 * i)) & 0xFF);
    return QString::fromLatin1((length + out).toHex().toUpper());
}
