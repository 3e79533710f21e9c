// The access password gate in front of start, exit and the main window's functions.
#pragma once

#include <QString>

enum TAccessKind { pkInterface = 0, pkStart = 1, pkExit = 2 };

// The stored one-way form of the password; empty when none is set.
QString ReadAccessPassword();
// Stores the password's one-way form; an empty text removes the protection.
void WriteAccessPassword(const QString &text);
// True when access of this kind is granted (asks for the password when needed).
bool CheckAccessPassword(TAccessKind kind);
// Name of the switch that guards a kind: "PUI", "PStart" or "PExit".
QString AccessSwitchName(TAccessKind kind);
