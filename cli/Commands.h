// Sub-commands of horalune-cli. Each takes the arguments after its name and returns
// the process exit status.
#pragma once

#include <QStringList>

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
