// One sync of the todo list, the day memos and the reminder tasks with the user's CalDAV server.
//
// For each kind: the server's changes since the last token (sync-collection, or the full
// list of ETags when the server refuses the token) are merged field by field with the local
// changes against the last synced copy; the local side's changes go up with If-Match (update)
// or If-None-Match: * (create). Any failure stops the sync: the local file is then left as it
// was, and the sync state keeps only what the server acknowledged.
#pragma once

#include "sync/CalDavClient.h"
#include "sync/ItemMapping.h"

#include <QHash>
#include <QString>
#include <QUrl>

struct SyncCounts
{
    int sent = 0, received = 0, deletedHere = 0, deletedThere = 0, conflicts = 0;
    int skipped = 0; // server items the local store cannot hold, left there untouched
};

class SyncEngine
{
public:
    // `dataDir`: the data folder (AppPath), holding Data/Todo.dat, Data/Memo.dat, Data/Task.dat,
    // Data/Sync/.
    SyncEngine(const QString &dataDir, CalDavClient &client, const QUrl &server);

    // The user's calendar for a kind (its path on the server); none: our own, made when missing.
    void ChooseCalendar(ItemMapping::Kind kind, const QString &path) { m_chosen.insert(kind, path.trimmed()); }

    // False with the reason in `error` (the program's words).
    bool Run(SyncCounts *counts, QString *error);

    // The one line told to the user after a successful run.
    static QString Summary(const SyncCounts &counts);

private:
    bool SyncKind(ItemMapping::Kind kind, const QUrl &home, const QList<DavCalendar> &calendars, SyncCounts *counts,
                  QString *error);

    QString m_dataDir;
    CalDavClient &m_client;
    QUrl m_server;
    QHash<int, QString> m_chosen;
};
