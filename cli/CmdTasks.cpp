// next-run and tasks sub-commands over the task core.
#include "cli/Commands.h"

#include "core/Globals.h"
#include "tasks/TaskTime.h"
#include "core/Common.h"
#include "tasks/TaskStore.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct FixedClock : ITaskClock
{
    QDateTime now;
    QDateTime Now() const override { return now; }
};

struct CollectErrors : ITaskErrorSink
{
    QStringList errors;
    void ShowError(const QString &text) override { errors.append(text); }
};

// "--name value" options; flags have no value.
bool ParseOptions(const QStringList &args, const QStringList &flags, QHash<QString, QString> &out, QStringList &rest,
                  QString &error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            rest.append(a);
            continue;
        }
        const QString name = a.mid(2);
        if (flags.contains(name)) {
            out.insert(name, QStringLiteral("1"));
            continue;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(a);
            return false;
        }
        out.insert(name, args.at(++i));
    }
    return true;
}

QString Line(const TaskItem &t)
{
    return t.P(TP::NextRun) + QLatin1Char('\t') + t.P(TP::StartPending) + QLatin1Char('\t') + t.P(TP::State) +
           QLatin1Char('\t') + t.P(TP::ScheduleText);
}

} // namespace

// Builds a task from schedule values, computes its next run and, with --advance N, lets
// it become due N times.
int CmdNextRun(const QStringList &args)
{
    QHash<QString, QString> o;
    QStringList rest;
    QString error;
    if (!ParseOptions(args,
                      {QStringLiteral("lunar"), QStringLiteral("leap"), QStringLiteral("no-end"),
                       QStringLiteral("workdays"), QStringLiteral("skip-holidays")},
                      o, rest, error))
        return CliFail(error);
    if (!rest.isEmpty())
        return CliFail(QStringLiteral("unexpected argument '%1'").arg(rest.first()));
    static const QRegularExpression nowForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    static const QRegularExpression minuteForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
    const QDateTime now = QDateTime::fromString(o.value(QStringLiteral("now")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!nowForm.match(o.value(QStringLiteral("now"))).hasMatch() || !now.isValid())
        return CliFail(QStringLiteral("--now needs \"yyyy-mm-dd hh:nn:ss\""));
    bool kindOk = false;
    const int kind = o.value(QStringLiteral("kind")).toInt(&kindOk);
    if (!kindOk || kind < 0 || kind > 11)
        return CliFail(QStringLiteral("--kind needs a number from 0 to 11"));
    for (const char *k : {"start", "end"}) {
        const QString v = o.value(QString::fromLatin1(k));
        QDateTime t;
        if (!v.isEmpty() && (!minuteForm.match(v).hasMatch() || !TryParseWallTime(v, t)))
            return CliFail(QStringLiteral("--%1 needs \"yyyy-mm-dd hh:nn\"").arg(QString::fromLatin1(k)));
    }
    if (o.contains(QStringLiteral("end")) && o.contains(QStringLiteral("no-end")))
        return CliFail(QStringLiteral("--end and --no-end exclude each other"));
    if (o.contains(QStringLiteral("workdays")) && o.contains(QStringLiteral("skip-holidays")))
        return CliFail(QStringLiteral("--workdays and --skip-holidays exclude each other"));
    if ((o.contains(QStringLiteral("workdays")) || o.contains(QStringLiteral("skip-holidays"))) && kind != 2 &&
        kind != 3)
        return CliFail(QStringLiteral("--workdays and --skip-holidays are for daily and weekly schedules (--kind 2, 3)"));
    if (o.contains(QStringLiteral("data-dir")))
        InitPaths(o.value(QStringLiteral("data-dir"))); // an updated holiday table there
    int advance = 0;
    if (o.contains(QStringLiteral("advance"))) {
        bool ok = false;
        advance = o.value(QStringLiteral("advance")).toInt(&ok);
        if (!ok || advance < 0)
            return CliFail(QStringLiteral("--advance needs a count"));
    }

    QTemporaryDir scratch; // the manager saves as it goes; nothing of it is kept
    if (!scratch.isValid())
        return CliFail(QStringLiteral("no temporary folder"));
    FixedClock clock;
    clock.now = now;
    CollectErrors errors;
    TaskStore mgr;
    mgr.SetFiles(scratch.path() + QStringLiteral("/Task.dat"), scratch.path() + QStringLiteral("/Tasks.dat"));
    mgr.SetClock(&clock);
    mgr.SetErrorSink(&errors);
    QObject::connect(&mgr, &TaskStore::notice,
                     [](const QString &text) { QTextStream(stderr) << "horalune-cli: " << text << "\n"; });

    ScheduleInput in;
    in.Kind = kind;
    in.A = o.value(QStringLiteral("a"));
    in.B = o.value(QStringLiteral("b"));
    in.C = o.value(QStringLiteral("c"));
    in.Lunar = o.contains(QStringLiteral("lunar"));
    if (o.contains(QStringLiteral("leap")))
        in.LunarLeap = true;
    if (o.contains(QStringLiteral("workdays")))
        in.Days = DayFilter::Workdays;
    else if (o.contains(QStringLiteral("skip-holidays")))
        in.Days = DayFilter::SkipHolidays;
    if (kind == 3) {
        // Days as the stored list ("0|1|5") or plainly ("1,5").
        for (const QString &d : in.A.split(QRegularExpression(QStringLiteral("[|,]")), Qt::SkipEmptyParts)) {
            const int n = d.trimmed().toInt();
            if (n >= 1 && n <= 7)
                in.WeekDays.append(n);
        }
    }
    in.WindowStart = o.value(QStringLiteral("start"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    in.NoEnd = !o.contains(QStringLiteral("end"));
    in.WindowEnd = o.value(QStringLiteral("end"), in.WindowStart);

    auto owned = std::make_unique<TaskItem>();
    owned->ID = NewGuidString();
    owned->Name = QStringLiteral("next-run");
    owned->P(TP::IDCopy) = owned->ID;
    owned->P(TP::ActionCode) = QStringLiteral("0");
    owned->P(TP::ScheduleKind) = QString::number(kind);
    owned->P(TP::State) = TaskWords::Started;
    owned->P(TP::LastRun) = TaskWords::NeverRun;
    mgr.TaskList.push_back(std::move(owned));
    TaskItem &t = *mgr.TaskList.back();
    mgr.ApplySchedule(in, t);
    if (errors.errors.isEmpty())
        mgr.ComputeNextRun(t);
    if (!errors.errors.isEmpty())
        return CliFail(errors.errors.join(QStringLiteral("\n")));
    QTextStream out(stdout);
    out << Line(t) << "\n";
    for (int i = 0; i < advance; ++i) {
        QDateTime due;
        if (TryParseWallTime(t.P(TP::NextRun), due)) {
            clock.now = QDateTime(due.date(), due.time());
            if (mgr.AdvanceNextRun(t))
                mgr.CheckWindow(t);
            if (!errors.errors.isEmpty()) {
                out.flush();
                return CliFail(errors.errors.join(QStringLiteral("\n")));
            }
        }
        out << Line(t) << "\n";
    }
    return 0;
}

// tasks list|export FILE|import FILE --data-dir DIR
int CmdTasks(const QStringList &args)
{
    if (args == QStringList{QStringLiteral("list"), QStringLiteral("--live")})
        return CmdTasksLive();
    QHash<QString, QString> o;
    QStringList rest;
    QString error;
    if (!ParseOptions(args, {}, o, rest, error))
        return CliFail(error);
    const QString usage = QStringLiteral("usage: horalune-cli tasks list|export FILE|import FILE --data-dir DIR");
    if (rest.isEmpty() || !o.contains(QStringLiteral("data-dir")))
        return CliFail(usage);
    const QString verb = rest.takeFirst();
    if ((verb == QLatin1String("list") && !rest.isEmpty()) ||
        ((verb == QLatin1String("export") || verb == QLatin1String("import")) && rest.size() != 1) ||
        (verb != QLatin1String("list") && verb != QLatin1String("export") && verb != QLatin1String("import")))
        return CliFail(usage);
    InitPaths(o.value(QStringLiteral("data-dir")));
    CollectErrors errors;
    TaskStore mgr;
    mgr.SetErrorSink(&errors);
#ifdef HORALUNE_HAVE_KEYCHAIN
    KeychainSecretStore keyring;
    if (verb == QLatin1String("import"))
        mgr.SetSecretStore(&keyring);
#endif
    mgr.LoadTaskFile();
    if (!errors.errors.isEmpty())
        return CliFail(errors.errors.join(QStringLiteral("\n")));
    QTextStream out(stdout);
    if (verb == QLatin1String("list")) {
        for (const auto &t : mgr.TaskList)
            out << t->ID << '\t' << t->Name << '\t' << t->P(TP::ScheduleText) << '\t' << t->P(TP::NextRun) << '\t'
                << t->P(TP::State) << "\n";
        return 0;
    }
    const bool ok = verb == QLatin1String("export") ? mgr.ExportAllTasks(rest.first()) : mgr.ImportTasks(rest.first());
    if (!ok || !errors.errors.isEmpty())
        return CliFail(errors.errors.join(QStringLiteral("\n")));
    return 0;
}
