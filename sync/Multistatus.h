// WebDAV multistatus replies (PROPFIND, REPORT): one entry per response element.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct DavResponse
{
    QString href;     // as the server wrote it (percent-encoded path)
    int status = 200; // the response's own status, or the status of its found properties
    QString etag;     // getetag, quotes kept
    QByteArray calendarData;
    QStringList resourceTypes; // local names: "collection", "calendar"
    QString displayName;
    QStringList components; // supported-calendar-component-set: "VTODO", "VEVENT"
    QString principal;      // current-user-principal href
    QString calendarHome;   // calendar-home-set href
};

struct DavMultistatus
{
    QList<DavResponse> responses;
    QString syncToken;
};

// False (with a reason in the program's words) when the body is not a complete
// multistatus document: a truncated or damaged reply is never read in part.
bool ParseMultistatus(const QByteArray &body, DavMultistatus &out, QString *error = nullptr);
