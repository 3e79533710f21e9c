// Launcher entries: the Linux form of shortcut files in the user's special folders.
#pragma once

#include "platform/USystem.h"

#include <QString>

// With `create`: writes <folder>/<linkName>.desktop, an application entry that runs
// `target` with `arguments` in the target's folder (in the autostart folder the
// desktop starts it at log-in). Without: deletes that entry. True on success
// (deleting an entry that is not there succeeds).
bool ShortcutInSpecialFolder(const QString &target, const QString &linkName, const QString &arguments, bool create,
                             TSpecialFolder folderId);

// The Exec value for `target` followed by `arguments` (split like a shell command
// line), quoted and escaped as a desktop entry file stores it.
QString DesktopExecValue(const QString &target, const QString &arguments);
