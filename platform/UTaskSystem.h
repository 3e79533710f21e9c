// System operations of the task actions: session lock, monitor power, screen saver,
// programs and web addresses, the system clock and dial-up connections.
#pragma once

#include <QDateTime>
#include <QString>

// Locks our session through logind; false when logind refused or is absent.
bool LockWorkStation();
// Switches the monitor off through X11 DPMS; false without a display or DPMS.
bool MonitorPowerOff();
// Starts the desktop's screen saver (freedesktop ScreenSaver interface on the session bus).
bool StartScreenSaver();
// Starts `path` with `params` split like a command line, in `folder`, detached; never
// through a shell.
bool StartProgram(const QString &path, const QString &params, const QString &folder);
// Opens an address with the desktop's default handler.
bool OpenWithDefaultHandler(const QString &address);
// Sets the system clock through timedated (absolute, not interactive).
bool SetSystemClock(const QDateTime &at);
// Activates the NetworkManager connection named `entry` and returns at once: 0 when
// NetworkManager took the request, -1 otherwise. User and password are NetworkManager's
// own business (its secret agents); they are not passed on.
int DialUp(const QString &entry);
// Deactivates every active point-to-point connection (PPP, PPPoE, mobile), one second
// apart: 1 after a successful deactivation, -1 on failure or when there was none.
int HangUpAll();
