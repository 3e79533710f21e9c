// next-run and tasks sub-commands over the task core.
#include "Commands.h"

int CmdNextRun(const QStringList &) { return 2; }
int CmdTasks(const QStringList &) { return 2; }
