// horalune-cli: the command-line twin of the program, over the same core.
#include <QCoreApplication>
#include <QTextStream>

#include "cli/Commands.h"

static const char *kUsage = "usage: horalune-cli quit [--socket PATH]\n"
                            "       horalune-cli remind WHEN TITLE [TEXT] [--sound none|beep|FILE] "
                            "[--repeat-minutes N] [--lunar]\n"
                            "       horalune-cli action NAME\n"
                            "       horalune-cli tasks list --live\n"
                            "       horalune-cli set-password [--switch NAME=VALUE]... < PASSWORD\n"
                            "       horalune-cli lunar FROM [TO]\n"
                            "       horalune-cli day DATE [--data-dir DIR]\n"
                            "       horalune-cli next-run --now \"yyyy-mm-dd hh:nn:ss\" --kind K [...]\n"
                            "       horalune-cli tasks list|export FILE|import FILE --data-dir DIR\n"
                            "       horalune-cli workdays --from DATE --to DATE [--data-dir DIR]\n"
                            "       horalune-cli cal [YYYY-MM] [--week-start mon|sun] [--tsv] [--data-dir DIR]\n"
                            "       horalune-cli ics [--from YEAR] [--to YEAR] [--festivals] [--terms] [--memos] "
                            "[--tasks] [--holidays] [--data-dir DIR] [-o FILE]\n"
                            "       horalune-cli festivals list|export FILE|import FILE [--data-dir DIR]\n"
                            "       horalune-cli todo list | add SUBJECT [--due DATE] [--priority 0-4] [--notes TEXT] "
                            "| edit N [--subject S] [--due DATE] [--priority 0-4] [--notes TEXT] | done N | delete N "
                            "[--data-dir DIR]\n"
                            "       horalune-cli memo DATE [TEXT] [--data-dir DIR]\n"
                            "       horalune-cli sync [--data-dir DIR] [--password-stdin]\n";

int CliFail(const QString &message, int status)
{
    QTextStream(stderr) << "horalune-cli: " << QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                        << "\n";
    return status;
}

static int usage()
{
    QTextStream(stderr) << kUsage;
    return 2;
}

// Answered on standard output: what help2man reads to write the manual page.
static int help()
{
    QTextStream(stdout) << kUsage
                        << "\n"
                           "The command-line twin of Horalune, over the same calendar and task engines.\n"
                           "\n"
                           "  quit          ask the running copies of this user to end\n"
                           "  remind        a reminder from the running program (started when needed): WHEN is\n"
                           "                \"YYYY-MM-DD HH:MM[:SS]\" or \"+N\" minutes; prints the task's id\n"
                           "  action        run one of the program's hot-key actions by name (Today, Task, Todo,\n"
                           "                Cal, MngNote, Options, NewAlert, QuickAlert, NewTodo, NewNote,\n"
                           "                NewEvent, Report, Pause, Hide)\n"
                           "  set-password  set the access password (read from standard input) and its switches\n"
                           "  lunar         the lunar dates of a day or of a range of days\n"
                           "  day           the calendar hint of a day: festivals, solar term, memo\n"
                           "  next-run      the next run of a schedule rule; daily and weekly rules take --workdays\n"
                           "                (official workdays only) or --skip-holidays (not on official holidays)\n"
                           "  tasks         list, export or import the tasks of a data folder; list --live asks\n"
                           "                the running program\n"
                           "  workdays      one line a day: date, work or rest, 休 (holiday) or 班 (make-up\n"
                           "                workday) or nothing, and the holiday's name; tab-separated\n"
                           "  cal           a month grid with lunar days\n"
                           "  ics           festivals, solar terms, memos and lunar tasks as an iCalendar file;\n"
                           "                --holidays: the official holidays (休) and make-up workdays (班), alone\n"
                           "                or beside the kinds named\n"
                           "  festivals     list, export or import the festival store\n"
                           "  todo          list the todo items (number, done, priority, completion, created, due,\n"
                           "                subject, notes; tab-separated), add one, change, mark done or delete\n"
                           "                number N\n"
                           "  memo          the memo of a day; with TEXT set it (an empty TEXT removes it)\n"
                           "  sync          the todo list and the day memos with the CalDAV server of [Sync] Url\n"
                           "                (login [Sync] User, the password from the keyring; --password-stdin\n"
                           "                stores one read from standard input first); prints what was sent and\n"
                           "                received, or the error (exit status 1)\n"
                           "  --help        show this help and exit\n"
                           "  --version     show the version and exit\n"
                           "\n"
                           "remind, action, tasks list --live and quit talk to the running program over the session\n"
                           "bus (io.github.horalune.Horalune); the program's error text is printed and the exit\n"
                           "status is 1 when it refuses.\n"
                           "\n"
                           "Without --data-dir the data folder is the program's own: $HORALUNE_HOME when set,\n"
                           "else $XDG_DATA_HOME/horalune for an installed copy.\n";
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString cmd = args.takeFirst();
    if (cmd == "--help" || cmd == "-h")
        return help();
    if (cmd == "--version") {
        QTextStream(stdout) << "horalune-cli (Velmora) " HORALUNE_VERSION "\n";
        return 0;
    }
    if (cmd == "quit")
        return CmdQuit(args);
    if (cmd == "remind")
        return CmdRemind(args);
    if (cmd == "action")
        return CmdAction(args);
    if (cmd == "set-password")
        return CmdSetPassword(args);
    if (cmd == "lunar")
        return CmdLunar(args);
    if (cmd == "day")
        return CmdDay(args);
    if (cmd == "next-run")
        return CmdNextRun(args);
    if (cmd == "tasks")
        return CmdTasks(args);
    if (cmd == "cal")
        return CmdCal(args);
    if (cmd == "workdays")
        return CmdWorkdays(args);
    if (cmd == "ics")
        return CmdIcs(args);
    if (cmd == "festivals")
        return CmdFeasts(args);
    if (cmd == "todo")
        return CmdTodo(args);
    if (cmd == "memo")
        return CmdMemo(args);
    if (cmd == "sync")
        return CmdSync(args);
    return usage();
}
