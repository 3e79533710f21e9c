/*
 * Parses a WebDAV multistatus reply into a DavMultistatus. Parse checks the root and hands each
 * response element to ReadResponse, which reads the href, the response's own status and each
 * propstat; ReadProp fills a scratch DavResponse from one prop element. A propstat's values are
 * merged in only when its status is 2xx. Parse reads to the end of the input so that any XML error
 * fails the whole reply and leaves `out` empty. ParseMultistatus tries the body as given, then
 * once more with forbidden control bytes removed.
 */
#include "sync/Multistatus.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Elements are matched by namespace URI, so whatever prefix the server chooses matches.
const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

int StatusCode(const QString &line)
{
    // "HTTP/1.1 404 Not Found"
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    // For "HTTP/1.1 404 Not Found" the second word gives 404; a line of fewer than two words, or a
    // second word that is not a number, gives 0.
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// The text of the first href inside the current element; the element is read to its end.
QString HrefInside(QXmlStreamReader &xml)
{
    // Only the first href is kept: once `href` is set, later hrefs are skipped, and an element
    // without one gives an empty string.
    QString href;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("href") && href.isEmpty())
            href = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        else
            xml.skipCurrentElement();
    }
    return href;
}

void ReadProp(QXmlStreamReader &xml, DavResponse &r)
{
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        const QString ns = xml.namespaceUri().toString();
        if (ns == kDav && name == QLatin1String("getetag")) {
            r.etag = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (ns == kCalDav && name == QLatin1String("calendar-data")) {
            r.calendarData = xml.readElementText(QXmlStreamReader::SkipChildElements).toUtf8();
        } else if (ns == kDav && name == QLatin1String("displayname")) {
            r.displayName = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (ns == kDav && name == QLatin1String("resourcetype")) {
            // Only local names are kept, with the namespace dropped, so DAV "collection" and
            // CalDAV "calendar" sit in one list.
            while (xml.readNextStartElement()) {
                r.resourceTypes << xml.name().toString();
                xml.skipCurrentElement();
            }
        } else if (ns == kCalDav && name == QLatin1String("supported-calendar-component-set")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("comp"))
                    r.components << xml.attributes().value(QLatin1String("name")).toString().toUpper();
                xml.skipCurrentElement();
            }
        } else if (ns == kDav && name == QLatin1String("current-user-principal")) {
            r.principal = HrefInside(xml);
        } else if (ns == kCalDav && name == QLatin1String("calendar-home-set")) {
            r.calendarHome = HrefInside(xml);
        } else {
            // Unknown properties are skipped together with their children, so the loop stays at
            // this depth.
            xml.skipCurrentElement();
        }
    }
}

void ReadResponse(QXmlStreamReader &xml, DavResponse &r)
{
    // `ownStatus` lets a response-level status win over anything derived from the propstats.
    bool ownStatus = false, foundProps = false;
    int firstPropStatus = 0;
    while (xml.readNextStartElement()) {
        const QString ns = xml.namespaceUri().toString();
        if (ns == kDav && xml.name() == QLatin1String("href")) {
            r.href = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (ns == kDav && xml.name() == QLatin1String("status")) {
            r.status = StatusCode(xml.readElementText(QXmlStreamReader::SkipChildElements));
            ownStatus = true;
        } else if (ns == kDav && xml.name() == QLatin1String("propstat")) {
            // A scratch copy, so the empty elements of a 404 propstat never overwrite values
            // already taken.
            DavResponse props;
            int status = 0;
            while (xml.readNextStartElement()) {
                if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("prop"))
                    ReadProp(xml, props);
                else if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("status"))
                    status = StatusCode(xml.readElementText(QXmlStreamReader::SkipChildElements));
                else
                    xml.skipCurrentElement();
            }
            // Holds the first nonzero propstat status, the fallback when no propstat was 2xx.
            if (!firstPropStatus)
                firstPropStatus = status;
            // Properties the server has none of come in a 404 propstat; only found ones count.
            if (status >= 200 && status < 300) {
                foundProps = true;
                // Only non-empty values replace, so a later 2xx propstat cannot blank an earlier
                // one; the lists are appended instead.
                if (!props.etag.isEmpty())
                    r.etag = props.etag;
                if (!props.calendarData.isEmpty())
                    r.calendarData = props.calendarData;
                if (!props.displayName.isEmpty())
                    r.displayName = props.displayName;
                r.resourceTypes += props.resourceTypes;
                r.components += props.components;
                if (!props.principal.isEmpty())
                    r.principal = props.principal;
                if (!props.calendarHome.isEmpty())
                    r.calendarHome = props.calendarHome;
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // A response with only a 404 propstat gets 404; one with a 200 and a 404 propstat gets 200;
    // one with no propstat at all gets 200.
    if (!ownStatus)
        r.status = foundProps ? 200 : (firstPropStatus ? firstPropStatus : 200);
}

bool Parse(const QByteArray &body, DavMultistatus &out, QString *error)
{
    // Cleared first so that nothing from an earlier parse survives in `out`.
    out = {};
    QXmlStreamReader xml(body);
    bool sawRoot = false;
    // Only the document's first element is checked; any other root leaves `sawRoot` false and the
    // reply is refused.
    if (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("multistatus")) {
            sawRoot = true;
            while (xml.readNextStartElement()) {
                if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("response")) {
                    DavResponse r;
                    ReadResponse(xml, r);
                    out.responses.append(r);
                } else if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("sync-token")) {
                    out.syncToken = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
    }
    // Reading on to the end finds a cut-off document that closed its last element early.
    while (!xml.atEnd())
        xml.readNext();
    if (!sawRoot || xml.hasError()) {
        if (error)
            *error = xml.hasError() ? QStringLiteral("服务器的回复不完整或无法读取（%1）").arg(xml.errorString())
                                    : QStringLiteral("服务器的回复不是 WebDAV 多状态文档");
        // Emptied again so that a caller never sees a partly read reply.
        out = {};
        return false;
    }
    return true;
}

// XML does not allow control characters other than tab, CR and LF.
bool XmlForbidden(char c) { return uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

} // namespace

bool ParseMultistatus(const QByteArray &body, DavMultistatus &out, QString *error)
{
    if (Parse(body, out, error))
        return true;
    // A server copies an item's control characters (another client's stray backspace) into its
    // reply as they are; without them the reply reads, and no item text keeps them anyway.
    if (!std::any_of(body.begin(), body.end(), XmlForbidden))
        return false;
    QByteArray cleaned = body;
    // A failure here replaces the reason set by the first attempt with the one for the cleaned
    // body.
    cleaned.removeIf(XmlForbidden);
    return Parse(cleaned, out, error);
}
