// The CalDAV readers: any server reply gives a multistatus or a clean refusal, and any item
// body the mapping reads writes back with one field changed and every other field as it was.
#include "FuzzSupport.h"
#include "sync/ItemMapping.h"
#include "sync/Multistatus.h"

#include <cstdlib>

namespace {

void CheckItem(const QByteArray &ics)
{
    for (ItemMapping::Kind kind : {ItemMapping::Todo, ItemMapping::Memo}) {
        const ItemMapping map(kind);
        QString uid;
        SyncFields fields;
        if (!map.Read(ics, &uid, &fields))
            continue;
        SyncFields changed = fields;
        const QString key = kind == ItemMapping::Todo ? QStringLiteral("subject") : QStringLiteral("text");
        changed[key] = QStringLiteral("改过的😀");
        QString uidAfter;
        SyncFields after;
        if (!map.Read(map.Write(ics, uid, changed), &uidAfter, &after) || uidAfter != uid || after != changed)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    DavMultistatus ms;
    if (ParseMultistatus(bytes, ms))
        for (const DavResponse &r : ms.responses)
            CheckItem(r.calendarData);
    CheckItem(bytes);
    return 0;
}
