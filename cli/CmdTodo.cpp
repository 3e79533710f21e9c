// todo sub-command over the todo file: the page's list from a terminal.
#include "cli/Commands.h"

#include "calendar/CalendarStore.h"
#include "core/Globals.h"
#include "core/Common.h"
#include "core/TodoFile.h"

#include <QTextStream>

namespace {

const char *kUsage = "usage: horalune-cli todo list | add SUBJECT [--due DATE] [--priority 0-4] [--notes TEXT] "
                     "| edit N [--subject S] [--due DATE] [--priority 0-4] [--notes TEXT] | done N | delete N "
                     "[--data-dir DIR]";

QString DateText(double value, const char *format)
{
    return value == 0 ? QString() : QDateTimeOfValue(value).toString(QString::fromLatin1(format));
}

// Tabs and line ends inside a text would break the columns.
QString Cell(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

} // namespace

// todo list | add SUBJECT [...] | edit N [--subject S] [...] | done N | delete N [--data-dir DIR]
// (an empty --due clears the due date)
int CmdTodo(const QStringList &args)
{
    const QString usage = QString::fromLatin1(kUsage);
    QString dataDir, due, priority, notes, subject;
    bool hasNotes = false, hasDue = false, hasSubject = false;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool valued = a == QLatin1String("--data-dir") || a == QLatin1String("--due") ||
                            a == QLatin1String("--priority") || a == QLatin1String("--notes") ||
                            a == QLatin1String("--subject");
        if (valued && i + 1 >= args.size())
            return CliFail(usage);
        if (a == QLatin1String("--data-dir"))
            dataDir = args[++i];
        else if (a == QLatin1String("--due")) {
            due = args[++i];
            hasDue = true;
        } else if (a == QLatin1String("--subject")) {
            subject = args[++i];
            hasSubject = true;
        } else if (a == QLatin1String("--priority"))
            priority = args[++i];
        else if (a == QLatin1String("--notes")) {
            notes = args[++i];
            hasNotes = true;
        } else if (a.startsWith(QLatin1String("--")))
            return CliFail(usage);
        else
            rest << a;
    }
    const QString verb = rest.value(0);
    const bool isAdd = verb == QLatin1String("add"), isDone = verb == QLatin1String("done");
    const bool isEdit = verb == QLatin1String("edit"), isDelete = verb == QLatin1String("delete");
    if (!(verb == QLatin1String("list") && rest.size() == 1) &&
        !((isAdd || isDone || isEdit || isDelete) && rest.size() == 2))
        return CliFail(usage);
    if (!isAdd && !isEdit && (hasDue || !priority.isEmpty() || hasNotes))
        return CliFail(usage);
    if (!isEdit && hasSubject)
        return CliFail(usage);

    InitPaths(dataDir);
    const QString file = TodoFilePath();
    TodoList items;
    QString error;
    // A damaged file is left for the program to keep aside; nothing here writes over it.
    if (!ReadTodoFile(file, items, &error))
        return CliFail(error + QStringLiteral("；待办文件未改动"));

    if (verb == QLatin1String("list")) {
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        for (qsizetype i = 0; i < items.size(); ++i) {
            const TodoItem &t = items[i];
            out << i + 1 << '\t' << (t.Complete ? 1 : 0) << '\t' << t.Priority << '\t' << t.Completion << '\t'
                << DateText(t.CreationDate, "yyyy-MM-dd HH:mm") << '\t' << DateText(t.DueDate, "yyyy-MM-dd") << '\t'
                << Cell(t.Subject) << '\t' << Cell(t.Notes) << "\n";
        }
        return 0;
    }

    const double now = DateValueOf(QDateTime::currentDateTime());
    // The fields given as options, over `t`.
    auto applyOptions = [&](TodoItem &t) -> int {
        if (hasSubject)
            t.Subject = subject;
        if (hasNotes)
            t.Notes = notes;
        if (!priority.isEmpty()) {
            bool ok = false;
            t.Priority = priority.toInt(&ok);
            if (!ok || t.Priority < tpLowest || t.Priority > tpHighest)
                return CliFail(QStringLiteral("优先级须为 0 到 4：") + priority);
        }
        if (hasDue) {
            QDateTime when;
            if (due.isEmpty())
                t.DueDate = 0;
            else if (!TryStrToDateTimeFixed(due, when))
                return CliFail(QStringLiteral("'%1' 不是有效的日期").arg(due));
            else
                t.DueDate = DateValueOf(when);
        }
        return 0;
    };
    if (isAdd) {
        TodoItem t;
        t.Subject = rest[1];
        t.CreationDate = now;
        if (const int status = applyOptions(t))
            return status;
        items.append(t);
    } else {
        bool ok = false;
        const int n = rest[1].toInt(&ok);
        if (!ok || n < 1 || n > items.size())
            return CliFail(QStringLiteral("没有第 %1 个待办事项").arg(rest[1]));
        if (isDone)
            SetTodoComplete(items[n - 1], true, now);
        else if (isDelete)
            items.removeAt(n - 1);
        else if (const int status = applyOptions(items[n - 1]))
            return status;
    }
    if (!WriteTodoFile(file, items, &error))
        return CliFail(QStringLiteral("保存待办事项出错! ") + error);
    return 0;
}
