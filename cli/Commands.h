// Sub-commands of horalune-cli. Each takes the arguments after its name and returns
// the process exit status.
#pragma once

#include <QStringList>

// "horalune-cli: MESSAGE" on standard error (line breaks as the terminal's); returns
// `status`, the command's exit status.
int CliFail(const QString &message, int status = 2);

int CmdQuit(const QStringList &args);
int CmdSetPassword(const QStringList &args);
int CmdLunar(const QStringList &args);
int CmdDay(const QStringList &args);
int CmdNextRun(const QStringList &args);
int CmdTasks(const QStringList &args);
int CmdCal(const QStringList &args);
int CmdIcs(const QStringList &args);
int CmdFeasts(const QStringList &args);
int CmdTodo(const QStringList &args);
int CmdWorkdays(const QStringList &args);
int CmdMemo(const QStringList &args);
// With the CalDAV server of [Sync] Url (sync/).
int CmdSync(const QStringList &args);

// Over the session bus, answered by the running program (CmdBus.cpp).
int CmdRemind(const QStringList &args);
int CmdAction(const QStringList &args);
int CmdTasksLive();
// Asks the program holding the bus name to end. `reached` tells whether it answered; the
// status is non-zero (told on standard error) when it refused.
int QuitOverBus(bool *reached);
