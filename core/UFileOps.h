// File operations that the program and its system companion library share. Kept apart
// from UCommon so that the companion library links only this.
#pragma once

#include <QString>

// Deletes everything inside `folder` that the current user owns, depth first; symbolic
// links are removed, never followed, other users' entries stay, and no other file system
// is entered. The folder itself stays; a `folder` that is itself a link is left alone.
void EmptyOwnFolder(const QString &folder);
