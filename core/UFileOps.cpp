#include "core/UFileOps.h"

#include <QFile>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int RemoveOwnEntry(const char *path, const struct stat *st, int type, struct FTW *ftw)
{
    if (ftw->level == 0 || st->st_uid != ::getuid())
        return 0;
    if (type == FTW_DP)
        ::rmdir(path); // stays when a foreign entry is left inside
    else
        ::unlink(path);
    return 0;
}

} // namespace

void EmptyOwnFolder(const QString &folder)
{
    struct stat st;
    const QByteArray path = QFile::encodeName(folder);
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    ::nftw(path.constData(), RemoveOwnEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}
