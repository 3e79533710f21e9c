// What the last sync left for one kind of item (Data/Sync/<kind>.json): the calendar, the
// sync token and, per item, its UID, href, ETag, the key of the local item and the last
// synced copy of its fields. Local changes are what differs from that copy, so they survive
// restarts and kills; an item in the copy but missing locally is a deletion.
#pragma once

#include "sync/ItemMapping.h"

#include <QHash>
#include <QString>

struct SyncEntry
{
    QString uid, href, etag;
    QString key;          // the local item (see SyncEngine)
    SyncFields base;      // the last synced copy; for a pending create, what is being sent
    QByteArray ics;       // the server's body as last seen, so unknown properties go back
    bool pending = false; // a create not yet confirmed by the server
};

class SyncState
{
public:
    QString server;                    // the address the calendar was found from
    QString calendar;                  // calendar URL
    QString token;                     // sync-collection token, empty for none
    QHash<QString, SyncEntry> entries; // by UID
    // Set only in the state written just before the local file (<kind>.next.json): the
    // SHA-256 of the local file before that write, to tell after a kill whether it happened.
    QString before;

    // A missing file is an empty state (true). False, with a reason, for a damaged one.
    bool Load(const QString &fileName, QString *error);
    // Written atomically.
    bool Save(const QString &fileName, QString *error) const;

    QByteArray ToJson() const;
    bool FromJson(const QByteArray &json, QString *error);
};
