// horalune-cli: the command-line twin of the program, over the same core.
#include <QCoreApplication>
#include <QTextStream>

#include "cli/Commands.h"

static int usage()
{
    QTextStream(stderr) << "usage: horalune-cli quit [--socket PATH]\n"
                           "       horalune-cli set-password [--switch NAME=VALUE]... < PASSWORD\n"
                           "       horalune-cli lunar FROM [TO]\n"
                           "       horalune-cli day DATE [--data-dir DIR]\n"
                           "       horalune-cli next-run --now \"yyyy-mm-dd hh:nn:ss\" --kind K [...]\n"
                           "       horalune-cli tasks list|export FILE|import FILE --data-dir DIR\n"
                           "       horalune-cli cal [YYYY-MM] [--week-start mon|sun] [--tsv] [--data-dir DIR]\n"
                           "       horalune-cli ics [--from YEAR] [--to YEAR] [--festivals] [--terms] [--memos] "
                           "[--tasks] [--data-dir DIR] [-o FILE]\n"
                           "       horalune-cli festivals list|export FILE|import FILE [--data-dir DIR]\n";
    return 2;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString cmd = args.takeFirst();
    if (cmd == "quit")
        return CmdQuit(args);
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
    if (cmd == "ics")
        return CmdIcs(args);
    if (cmd == "festivals")
        return CmdFeasts(args);
    return usage();
}
