// A CalDAV client over Qt Network: discovery from the server address (well-known address,
// current-user-principal, calendar-home-set), the calendars of the home, MKCALENDAR, and the
// item requests the sync needs. Each call waits for its reply, letting events run.
#pragma once

#include "sync/Multistatus.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <functional>

struct DavReply
{
    int status = 0; // HTTP status; 0 when no reply came
    QByteArray body;
    QString etag;         // ETag header, quotes kept
    QString location;     // Location header (redirects)
    QByteArray challenge; // WWW-Authenticate header
    QString networkError; // set when no complete reply came
    bool ok() const { return status >= 200 && status < 300 && networkError.isEmpty(); }
};

struct DavCalendar
{
    QUrl url;
    QString displayName;
    QStringList components;
};

class CalDavClient
{
public:
    // `password` is asked once, when the server first asks for a login; `user` empty: never.
    CalDavClient(const QUrl &server, const QString &user, std::function<QString()> password);

    // The calendar home of the user. False with the reason in `error`.
    bool Discover(QUrl *home, QString *error);
    bool Calendars(const QUrl &home, QList<DavCalendar> *calendars, QString *error);
    bool MakeCalendar(const QUrl &url, const QString &displayName, const QString &component, QString *error);

    DavReply Propfind(const QUrl &url, int depth, const QByteArray &body);
    DavReply Report(const QUrl &url, int depth, const QByteArray &body);
    DavReply Get(const QUrl &url);
    // Update when `etag` is given (If-Match), create otherwise (If-None-Match: *).
    DavReply Put(const QUrl &url, const QByteArray &ics, const QString &etag);
    DavReply Delete(const QUrl &url, const QString &etag);

    QUrl Resolve(const QUrl &base, const QString &href) const;
    // What went wrong with a reply, in the program's words.
    static QString Describe(const DavReply &reply, const QString &what);
    // The multistatus of a 207 reply; false with "`what`: the reason" in `error` otherwise.
    static bool ReadMultistatus(const DavReply &reply, const QString &what, DavMultistatus *ms, QString *error);

private:
    DavReply Send(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                  const QList<QPair<QByteArray, QByteArray>> &headers);
    DavReply SendOnce(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                      const QList<QPair<QByteArray, QByteArray>> &headers);
    bool PrincipalProps(const QUrl &url, QString *principal, QString *home, DavReply *reply);

    QNetworkAccessManager m_net;
    QUrl m_server;
    QString m_user;
    std::function<QString()> m_password;
    QString m_passwordValue;
    bool m_passwordAsked = false;
    QByteArray m_basic; // the Basic login once the server asked for one; never logged
};
