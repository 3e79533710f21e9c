/*
 * Talks CalDAV to one server through a single QNetworkAccessManager, and each request blocks in a
 * local event loop until its reply finishes. Send wraps SendOnce: the first attempt goes out
 * without credentials, and a 401 with a Basic challenge makes Send build a UTF-8 Basic header once
 * and retry. Other schemes are answered by the authenticationRequired handler set up in the
 * constructor. Both paths share m_passwordAsked and m_passwordValue, so the password callback runs
 * at most once per client. Discover walks principal and calendar-home properties through
 * PrincipalProps, Calendars lists the home's calendar collections, and Describe turns a failed
 * reply into a message.
 */
#include "sync/CalDavClient.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkReply>

namespace {

// Content type for XML bodies. SendOnce sets it on any non-empty body except PUT, which Put labels
// as text/calendar through its own headers.
const QByteArray kXmlType = "application/xml; charset=utf-8";
// Transfer timeout per request, in milliseconds (60 s). When it expires, Qt aborts the reply with
// a transport-level error, which SendOnce reports in networkError.
constexpr int kTimeoutMs = 60000;

} // namespace

CalDavClient::CalDavClient(const QUrl &server, const QString &user, std::function<QString()> password) :
    m_server(server), m_user(user), m_password(std::move(password))
{
    // Connected with m_net as the context object, so the handler lives exactly as long as the
    // manager. Qt raises it only for schemes it answers itself, for example Digest.
    QObject::connect(&m_net, &QNetworkAccessManager::authenticationRequired, &m_net,
                     [this](QNetworkReply *reply, QAuthenticator *auth) {
                         // Offered once per request: a wrong login fails with 401, never loops.
                         // Basic logins are sent by Send itself, in UTF-8 (QAuthenticator would
                         // send Latin-1 and fail a Chinese password).
                         if (m_user.isEmpty() || reply->property("horaluneAuthTried").toBool() ||
                             reply->rawHeader("WWW-Authenticate").trimmed().toLower().startsWith("basic"))
                             return;
                         reply->setProperty("horaluneAuthTried", true);
                         // The password callback runs lazily, the first time any scheme needs it.
                         // Its result is kept for Send's Basic path as well.
                         if (!m_passwordAsked) {
                             m_passwordAsked = true;
                             if (m_password)
                                 m_passwordValue = m_password();
                         }
                         auth->setUser(m_user);
                         auth->setPassword(m_passwordValue);
                     });
}

// Retries only once, and only while no Basic header is in use. Once m_basic is set, a further 401
// is returned as is, so a wrong password ends as a 401 reply. Example: a server answering 401 with
// "WWW-Authenticate: Basic realm=x" gets the same request again, carrying "Basic " plus the base64
// of "user:password".
DavReply CalDavClient::Send(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                            const QList<QPair<QByteArray, QByteArray>> &headers)
{
    DavReply r = SendOnce(verb, url, body, headers);
    if (r.status == 401 && r.networkError.isEmpty() && m_basic.isEmpty() && !m_user.isEmpty() &&
        r.challenge.trimmed().toLower().startsWith("basic")) {
        if (!m_passwordAsked) {
            m_passwordAsked = true;
            if (m_password)
                m_passwordValue = m_password();
        }
        // m_basic persists for the life of the client. Every later SendOnce sends it up front, so
        // later requests skip the 401 round trip.
        m_basic = "Basic " + (m_user + QLatin1Char(':') + m_passwordValue).toUtf8().toBase64();
        r = SendOnce(verb, url, body, headers);
    }
    return r;
}

DavReply CalDavClient::SendOnce(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                                const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(url);
    // Qt does not follow redirects here. A 3xx comes back with its Location, and PrincipalProps
    // follows it itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    if (!body.isEmpty() && verb != "PUT")
        request.setHeader(QNetworkRequest::ContentTypeHeader, kXmlType);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    // Set after the caller's headers, so it replaces any Authorization among them.
    if (!m_basic.isEmpty())
        request.setRawHeader("Authorization", m_basic);
    QNetworkReply *reply = m_net.sendCustomRequest(request, verb, body);
    // A nested event loop blocks the caller but keeps the application's events running. finished
    // also fires after a timeout or abort, so the loop always ends.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    DavReply r;
    // This is 0 when no HTTP status arrived, for example when the connection was refused or the
    // host was not found.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.etag = QString::fromLatin1(reply->rawHeader("ETag"));
    r.location = QString::fromLatin1(reply->rawHeader("Location"));
    r.challenge = reply->rawHeader("WWW-Authenticate");
    // Qt's error codes below ContentAccessDenied are transport-level; codes from there on mirror
    // HTTP statuses, which callers read from status instead. Example: a 404 gives
    // ContentNotFoundError with status 404 and leaves networkError empty.
    const QNetworkReply::NetworkError e = reply->error();
    // An HTTP error status is told by the status; anything else (refused, reset, cut short,
    // timed out) means no complete reply.
    if (e != QNetworkReply::NoError && (r.status == 0 || e < QNetworkReply::ContentAccessDenied ||
                                        e == QNetworkReply::UnknownNetworkError || e == QNetworkReply::ProtocolFailure))
        r.networkError = reply->errorString();
    if (r.status > 0 && e == QNetworkReply::RemoteHostClosedError)
        r.networkError = reply->errorString();
    // deleteLater rather than delete: the reply is freed once control returns to an event loop.
    reply->deleteLater();
    return r;
}

// The Depth header is sent as a decimal: 0 asks about the resource itself, 1 also about its direct
// members.
DavReply CalDavClient::Propfind(const QUrl &url, int depth, const QByteArray &body)
{
    return Send("PROPFIND", url, body, {{"Depth", QByteArray::number(depth)}});
}

DavReply CalDavClient::Report(const QUrl &url, int depth, const QByteArray &body)
{
    return Send("REPORT", url, body, {{"Depth", QByteArray::number(depth)}});
}

DavReply CalDavClient::Get(const QUrl &url) { return Send("GET", url, {}, {}); }

// With an empty etag the PUT is create-only: the server must answer 412 if something already
// exists at the URL. With an etag it fails the same way if the server copy has changed. The etag
// is sent as stored, quotes included.
DavReply CalDavClient::Put(const QUrl &url, const QByteArray &ics, const QString &etag)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/calendar; charset=utf-8"}};
    if (etag.isEmpty())
        headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    else
        headers.append(qMakePair(QByteArray("If-Match"), etag.toLatin1()));
    return Send("PUT", url, ics, headers);
}

// Without an etag the delete is unconditional.
DavReply CalDavClient::Delete(const QUrl &url, const QString &etag)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!etag.isEmpty())
        headers.append(qMakePair(QByteArray("If-Match"), etag.toLatin1()));
    return Send("DELETE", url, {}, headers);
}

// href is taken as already percent-encoded, so its escapes are kept rather than encoded again. A
// relative href such as "/cal/work/" takes base's scheme and host.
QUrl CalDavClient::Resolve(const QUrl &base, const QString &href) const
{
    return base.resolved(QUrl::fromEncoded(href.toUtf8()));
}

// Checks in this order: a network error wins over any status, then 401, 403, 412 and 507 get their
// own messages. Any other status of 500 or more gets a server-error message, and everything else a
// generic reply message with its status. Example: status 0 without networkError falls to the last
// case.
QString CalDavClient::Describe(const DavReply &reply, const QString &what)
{
    if (!reply.networkError.isEmpty())
        return QStringLiteral("%1：无法连接服务器或回复不完整（%2）").arg(what, reply.networkError);
    if (reply.status == 401)
        return QStringLiteral("%1：服务器要求登录，用户名或密码不对（HTTP 401）").arg(what);
    if (reply.status == 403)
        return QStringLiteral("%1：服务器拒绝访问（HTTP 403）").arg(what);
    if (reply.status == 412)
        return QStringLiteral("%1：服务器上的项目同时被改动（HTTP 412）").arg(what);
    if (reply.status == 507)
        return QStringLiteral("%1：服务器空间不足（HTTP 507）").arg(what);
    if (reply.status >= 500)
        return QStringLiteral("%1：服务器出错（HTTP %2）").arg(what).arg(reply.status);
    return QStringLiteral("%1：服务器的回复出错（HTTP %2）").arg(what).arg(reply.status);
}

// principal and home are filled only from responses that carry them. Each is left untouched when
// no response does, so callers start from empty strings. Any parseable 207 returns true, even when
// neither was found.
bool CalDavClient::PrincipalProps(const QUrl &url, QString *principal, QString *home, DavReply *reply)
{
    static const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
        "<d:current-user-principal/><c:calendar-home-set/><d:resourcetype/></d:prop></d:propfind>";
    // at follows the redirects, so relative hrefs resolve against the address that actually
    // answered.
    QUrl at = url;
    // The well-known address answers with a redirect; a few hops at most.
    for (int hop = 0; hop < 5; ++hop) {
        *reply = Propfind(at, 0, body);
        // A 3xx without Location ends the loop. A reply still 3xx after five hops ends it too, and
        // either way it then fails the 207 check below.
        if (reply->status >= 300 && reply->status < 400 && !reply->location.isEmpty()) {
            // Location may be relative, so it is resolved against the current hop.
            at = at.resolved(QUrl(reply->location));
            continue;
        }
        break;
    }
    if (reply->status != 207 || !reply->networkError.isEmpty())
        return false;
    DavMultistatus ms;
    if (!ParseMultistatus(reply->body, ms))
        return false;
    // When several responses carry the same property, the later one overwrites the earlier.
    for (const DavResponse &r : ms.responses) {
        if (!r.principal.isEmpty())
            *principal = Resolve(at, r.principal).toString();
        if (!r.calendarHome.isEmpty())
            *home = Resolve(at, r.calendarHome).toString();
    }
    return true;
}

// First asks the configured server URL. If that fails or names neither a principal nor a home, and
// the failure is not a login, connection or server error, it retries at /.well-known/caldav on the
// same host. When only a principal turns up, the principal URL is asked for its calendar-home-set.
bool CalDavClient::Discover(QUrl *home, QString *error)
{
    const QString what = QStringLiteral("查找日历失败");
    QString principal, homeText;
    DavReply reply;
    if (!PrincipalProps(m_server, &principal, &homeText, &reply) || (principal.isEmpty() && homeText.isEmpty())) {
        // These failures would recur at the well-known address, so they stop here with the reply's
        // own message.
        if (reply.status == 401 || !reply.networkError.isEmpty() || reply.status >= 500) {
            *error = Describe(reply, what);
            return false;
        }
        // The result is ignored on purpose: success shows only in whether principal or homeText
        // got filled. The absolute path replaces the server's path, and reply keeps the last
        // answer for the messages below.
        PrincipalProps(m_server.resolved(QUrl(QStringLiteral("/.well-known/caldav"))), &principal, &homeText, &reply);
    }
    if (homeText.isEmpty() && !principal.isEmpty()) {
        QString unused;
        // principal is already absolute, because PrincipalProps resolved it against the answering
        // URL.
        if (!PrincipalProps(QUrl(principal), &unused, &homeText, &reply)) {
            *error = Describe(reply, what);
            return false;
        }
    }
    // A successful reply without a home means the server answered but offers no calendar home.
    // Otherwise the last failed reply explains what went wrong.
    if (homeText.isEmpty()) {
        *error = reply.ok() || reply.status == 207
                     ? QStringLiteral("%1：服务器 %2 不是 CalDAV 服务器").arg(what, m_server.toString())
                     : Describe(reply, what);
        return false;
    }
    *home = QUrl(homeText);
    return true;
}

// Only 207 counts, so a plain 200 to PROPFIND or REPORT is rejected too. A parse failure puts the
// parser's reason after what.
bool CalDavClient::ReadMultistatus(const DavReply &reply, const QString &what, DavMultistatus *ms, QString *error)
{
    if (reply.status != 207 || !reply.networkError.isEmpty()) {
        *error = Describe(reply, what);
        return false;
    }
    QString reason;
    if (!ParseMultistatus(reply.body, *ms, &reason)) {
        *error = what + QStringLiteral("：") + reason;
        return false;
    }
    return true;
}

bool CalDavClient::Calendars(const QUrl &home, QList<DavCalendar> *calendars, QString *error)
{
    static const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
        "<d:resourcetype/><d:displayname/><c:supported-calendar-component-set/></d:prop></d:propfind>";
    // Depth 1 returns the home and its members. The filter below keeps only resources whose
    // resourcetype includes calendar.
    const DavReply reply = Propfind(home, 1, body);
    DavMultistatus ms;
    if (!ReadMultistatus(reply, QStringLiteral("读取日历列表失败"), &ms, error))
        return false;
    // Cleared only after a good reply, so a failure leaves the caller's list as it was.
    calendars->clear();
    for (const DavResponse &r : ms.responses) {
        if (!r.resourceTypes.contains(QLatin1String("calendar")))
            continue;
        DavCalendar c;
        c.url = Resolve(home, r.href);
        c.displayName = r.displayName;
        c.components = r.components;
        calendars->append(c);
    }
    return true;
}

// displayName is HTML-escaped before it enters the XML. component goes in unescaped, so it has to
// be a plain component name such as VTODO or VEVENT.
bool CalDavClient::MakeCalendar(const QUrl &url, const QString &displayName, const QString &component, QString *error)
{
    const QByteArray body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                           "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                                           "<d:set><d:prop><d:displayname>%1</d:displayname>"
                                           "<c:supported-calendar-component-set><c:comp name=\"%2\"/>"
                                           "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>")
                                .arg(displayName.toHtmlEscaped(), component)
                                .toUtf8();
    const DavReply reply = Send("MKCALENDAR", url, body, {});
    // Only 201 Created counts. Any other status, including another 2xx, is reported through
    // Describe.
    if (reply.status == 201 && reply.networkError.isEmpty())
        return true;
    *error = Describe(reply, QStringLiteral("建立日历“%1”失败").arg(displayName));
    return false;
}
