#include "core/Common.h"

#include "core/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <stdexcept>
#include <time.h>

// ---------------------------------------------------------------------------------------
// Number texts

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

bool TryStrToInt(const QString &text, int &out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool neg = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        neg = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;
    quint64 v = 0;
    for (; i < n; ++i) {
        const int d =
            hex ? hexValue(text[i]) : (text[i].isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0' : -1);
        if (d < 0)
            return false;
        v = v * (hex ? 16 : 10) + quint64(d);
        if (v > 0xFFFFFFFFull)
            return false;
    }
    qint64 r;
    if (hex) {
        // Hexadecimal fills the 32 bits: $FFFFFFFF is -1.
        r = qint64(qint32(quint32(v)));
        if (neg)
            r = -r;
    } else {
        r = neg ? -qint64(v) : qint64(v);
        if (r < INT_MIN || r > INT_MAX)
            return false;
    }
    out = int(r);
    return true;
}

bool TryStrToBool(const QString &text, bool &out)
{
    int i;
    if (TryStrToInt(text, i)) {
        out = i != 0;
        return true;
    }
    bool ok = false;
    const QString t = text.trimmed();
    const double d = t.toDouble(&ok);
    if (ok && !t.isEmpty()) {
        out = d != 0.0;
        return true;
    }
    if (t.compare(u"true", Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (t.compare(u"false", Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Fixed-format dates and times

namespace {

struct Scanner
{
    const QString &s;
    qsizetype pos = 0;

    void skipBlanks()
    {
        while (pos < s.size() && isBlank(s[pos]))
            ++pos;
    }
    bool atEnd() const { return pos >= s.size(); }
    bool take(QChar c)
    {
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Up to four ASCII digits; `digits` receives how many were read.
    bool number(int &value, int &digits)
    {
        value = 0;
        digits = 0;
        while (pos < s.size() && digits < 4 && s[pos].unicode() >= '0' && s[pos].unicode() <= '9') {
            value = value * 10 + (s[pos].unicode() - '0');
            ++digits;
            ++pos;
        }
        return digits > 0;
    }
};

bool scanDate(Scanner &sc, QDate &out)
{
    sc.skipBlanks();
    int n[3], len[3], count = 0;
    if (!sc.number(n[0], len[0]))
        return false;
    count = 1;
    while (count < 3 && sc.take(u'-')) {
        if (!sc.number(n[count], len[count]))
            return false;
        ++count;
    }
    if (count < 2)
        return false;
    const int currentYear = QDate::currentDate().year();
    int y, m, d;
    if (count == 3) {
        y = n[0];
        m = n[1];
        d = n[2];
        if (len[0] <= 2) {
            // Delphi's two-digit-year window of 50 years.
            const int base = currentYear - 50;
            y += base / 100 * 100;
            if (y < base)
                y += 100;
        }
    } else {
        y = currentYear;
        m = n[0];
        d = n[1];
    }
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d))
        return false;
    out = QDate(y, m, d);
    return true;
}

bool scanTime(Scanner &sc, QTime &out)
{
    sc.skipBlanks();
    int h, m, s = 0, ms = 0, len;
    if (!sc.number(h, len) || len > 2 || !sc.take(u':') || !sc.number(m, len) || len > 2)
        return false;
    if (sc.take(u':')) {
        if (!sc.number(s, len) || len > 2)
            return false;
        if (sc.take(u'.')) {
            if (!sc.number(ms, len) || len > 3)
                return false;
        }
    }
    sc.skipBlanks();
    const QString rest = sc.s.mid(sc.pos);
    if (rest.startsWith(u"AM", Qt::CaseInsensitive) || rest.startsWith(u"PM", Qt::CaseInsensitive)) {
        const bool pm = rest[0].toUpper() == u'P';
        if (h > 12)
            return false;
        if (h == 12)
            h = 0;
        if (pm)
            h += 12;
        sc.pos += 2;
        sc.skipBlanks();
    }
    if (!QTime::isValid(h, m, s, ms))
        return false;
    out = QTime(h, m, s, ms);
    return true;
}

[[noreturn]] void raiseBad(const QString &text, const char *what)
{
    throw std::invalid_argument(QStringLiteral("'%1' 不是有效的%2").arg(text, QString::fromUtf8(what)).toStdString());
}

} // namespace

bool TryStrToDateFixed(const QString &text, QDate &out)
{
    Scanner sc{text};
    QDate d;
    if (!scanDate(sc, d))
        return false;
    sc.skipBlanks();
    if (!sc.atEnd())
        return false;
    out = d;
    return true;
}

bool TryStrToTimeFixed(const QString &text, QTime &out)
{
    Scanner sc{text};
    QTime t;
    if (!scanTime(sc, t))
        return false;
    sc.skipBlanks();
    if (!sc.atEnd())
        return false;
    out = t;
    return true;
}

bool TryStrToDateTimeFixed(const QString &text, QDateTime &out)
{
    Scanner sc{text};
    QDate d;
    if (scanDate(sc, d)) {
        sc.skipBlanks();
        QTime t(0, 0);
        if (!sc.atEnd()) {
            if (!scanTime(sc, t))
                return false;
            sc.skipBlanks();
            if (!sc.atEnd())
                return false;
        }
        out = QDateTime(d, t);
        return true;
    }
    // Like Delphi, a time alone is a time on day 0 (30 December 1899).
    QTime t;
    if (!TryStrToTimeFixed(text, t))
        return false;
    out = QDateTime(QDate(1899, 12, 30), t);
    return true;
}

QDate StrToDateFixed(const QString &text)
{
    QDate d;
    if (!TryStrToDateFixed(text, d))
        raiseBad(text, "日期");
    return d;
}

QTime StrToTimeFixed(const QString &text)
{
    QTime t;
    if (!TryStrToTimeFixed(text, t))
        raiseBad(text, "时间");
    return t;
}

QDateTime StrToDateTimeFixed(const QString &text)
{
    QDateTime dt;
    if (!TryStrToDateTimeFixed(text, dt))
        raiseBad(text, "日期时间");
    return dt;
}

// ---------------------------------------------------------------------------------------
// Texts

QString ChineseNumber(int n)
{
    static const char16_t digits[] = u"零一二三四五六七八九十";
    if (n < 0 || n > 99)
        return {};
    if (n <= 10)
        return QString(QChar(digits[n]));
    if (n < 20)
        return QString(QChar(digits[10])) + QChar(digits[n % 10]);
    QString r = QString(QChar(digits[n / 10])) + QChar(digits[10]);
    if (n % 10)
        r += QChar(digits[n % 10]);
    return r;
}

QString DurationText(qint64 seconds)
{
    if (seconds <= 0)
        return {};
    const qint64 d = seconds / 86400, h = seconds % 86400 / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    QString r;
    if (d)
        r += QString::number(d) + QStringLiteral("天");
    if (h)
        r += QString::number(h) + QStringLiteral("小时");
    if (m)
        r += QString::number(m) + QStringLiteral("分");
    if (s)
        r += QString::number(s) + QStringLiteral("秒");
    return r;
}

qint64 MillisecondsSinceBoot()
{
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

QString UptimeText(qint64 msSinceBoot) { return DurationText(msSinceBoot / 1000); }
QString UptimeText() { return UptimeText(MillisecondsSinceBoot()); }

QString BootTimeText(qint64 msSinceBoot, const QDateTime &now)
{
    return now.addMSecs(-msSinceBoot).toString(QStringLiteral("yyyy'年'M'月'd'日' hh:mm"));
}

QString BootTimeText() { return BootTimeText(MillisecondsSinceBoot(), QDateTime::currentDateTime()); }

void SplitAt(const QString &separator, const QString &text, QString &left, QString &right)
{
    const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (p < 0) {
        left.clear();
        right = text;
        return;
    }
    // Copy first: `left` or `right` may alias `text`.
    const QString l = text.left(p), r = text.mid(p + separator.size());
    left = l;
    right = r;
}

QStringList SplitText(const QString &text, QChar separator)
{
    QStringList list = text.split(separator);
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    return list;
}

void SplitText(const QString &text, QChar separator, QStringList &list) { list = SplitText(text, separator); }

QString TextBetween(const QString &source, const QString &before, const QString &after)
{
    qsizetype start = 0;
    if (!before.isEmpty()) {
        const qsizetype p = source.indexOf(before);
        if (p < 0)
            return {};
        start = p + before.size();
    }
    qsizetype end = source.size();
    if (!after.isEmpty()) {
        end = source.indexOf(after, start);
        if (end < 0)
            return {};
    }
    return source.mid(start, end - start).trimmed();
}

QString NewGuidString() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

// ---------------------------------------------------------------------------------------
// Hexadecimal memo codec

QStringList TextToLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        lines << text.mid(start, i - start);
        if (i < n && text[i] == u'\r')
            ++i;
        if (i < n && text[i] == u'\n')
            ++i;
    }
    return lines;
}

QString MemoToHex(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += ToGb18030(l) + "\r\n";
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString MemoTextToHex(const QString &text) { return MemoToHex(TextToLines(text)); }

QByteArray HexToBytes(const QString &hex)
{
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes += char(hi * 16 + lo);
    }
    return bytes;
}

QString HexToText(const QString &hex) { return FromGb18030(HexToBytes(hex)); }
QStringList HexToMemo(const QString &hex) { return TextToLines(HexToText(hex)); }
void HexToMemo(const QString &hex, QStringList &lines) { lines = HexToMemo(hex); }
void HexToLines(const QString &hex, QStringList &list) { list = HexToMemo(hex); }

// ---------------------------------------------------------------------------------------
// Files and folders

namespace {

constexpr QDir::Filters kAllEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

QFileInfoList entriesOf(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return {};
    return dir.entryInfoList(kAllEntries, QDir::Name | QDir::IgnoreCase);
}

bool isRealFolder(const QFileInfo &fi) { return fi.isDir() && !fi.isSymLink(); }

} // namespace

QString AddTrailingBackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString TempFolder()
{
    const QString t = QDir::tempPath();
    return t.isEmpty() ? QStringLiteral("/tmp/") : AddTrailingBackslash(t);
}

bool CopyFolder(const QString &source, const QString &target, bool withSubfolders)
{
    const QFileInfoList entries = entriesOf(source);
    if (entries.isEmpty())
        return false;
    const QString to = AddTrailingBackslash(target);
    QDir().mkpath(to);
    for (const QFileInfo &fi : entries) {
        const QString dest = to + fi.fileName();
        if (isRealFolder(fi)) {
            if (withSubfolders) {
                QDir().mkpath(dest);
                CopyFolder(fi.filePath(), dest, true);
            }
        } else if (fi.isFile()) {
            const QFileInfo di(dest);
            if (di.exists() || di.isSymLink())
                continue;
            if (QFile::copy(fi.filePath(), dest)) {
                QFile out(dest);
                if (out.open(QIODevice::ReadWrite))
                    out.setFileTime(fi.lastModified(), QFileDevice::FileModificationTime);
            }
        }
    }
    return true;
}

bool EmptyFolder(const QString &folder)
{
    const QFileInfoList entries = entriesOf(folder);
    if (entries.isEmpty())
        return false;
    for (const QFileInfo &fi : entries) {
        if (isRealFolder(fi)) {
            EmptyFolder(fi.filePath());
            QDir().rmdir(fi.filePath());
        } else {
            QFile::remove(fi.filePath());
        }
    }
    return true;
}

void ListFiles(const QString &folder, const QString &mask, QStringList &list, bool fullPaths)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QString filter = (mask.isEmpty() || mask == u"*.*") ? QStringLiteral("*") : mask;
    const QStringList names = dir.entryList(QStringList{filter}, kAllEntries, QDir::Name | QDir::IgnoreCase);
    const QString base = AddTrailingBackslash(folder);
    for (const QString &name : names)
        list << (fullPaths ? base + name : QFileInfo(name).completeBaseName());
}

void FindFilesByExt(const QString &folder, const QString &extension, QStringList &list)
{
    QString ext = extension.toLower();
    if (!ext.isEmpty() && !ext.startsWith(u'.'))
        ext.prepend(u'.');
    for (const QFileInfo &fi : entriesOf(folder)) {
        if (isRealFolder(fi)) {
            FindFilesByExt(fi.filePath(), ext, list);
        } else if (fi.isFile()) {
            const QString name = fi.fileName();
            const qsizetype dot = name.lastIndexOf(u'.');
            const QString e = dot < 0 ? QString() : name.mid(dot).toLower();
            if (e == ext)
                list << fi.absoluteFilePath();
        }
    }
}

qint64 FileSizeOf(const QString &name)
{
    const QFileInfo fi(name);
    if (!fi.exists())
        return -1;
    return fi.isDir() ? 0 : fi.size();
}

// ---------------------------------------------------------------------------------------
// Lists and geometry

QList<int> ColumnWidths(const QString &weights, int clientWidth)
{
    QList<qint64> w;
    qint64 sum = 0;
    for (const QString &piece : SplitText(weights, u',')) {
        int v = 0;
        if (!TryStrToInt(piece.trimmed(), v))
            v = 0;
        w << v;
        sum += v;
    }
    QList<int> widths;
    for (qint64 v : w)
        widths << (sum == 0 ? 0 : int(qint64(clientWidth) * v / sum));
    return widths;
}

bool PointInRect(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

bool PointInRect(const QPoint &point, const QRect &rect)
{
    return PointInRect(point.x(), point.y(), rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
}

// ---------------------------------------------------------------------------------------
// Time zones

QString LocalZoneOffsetText(const QDateTime &at)
{
    const int total = at.offsetFromUtc() / 60;
    const int a = qAbs(total);
    return QStringLiteral("%1%2:%3")
        .arg(total < 0 ? QStringLiteral("-") : QString())
        .arg(a / 60)
        .arg(a % 60, 2, 10, QChar(u'0'));
}

QString LocalZoneOffsetText() { return LocalZoneOffsetText(QDateTime::currentDateTime()); }

QString ZoneOffsetFromName(const QString &zoneName)
{
    if (zoneName.size() >= 5 && (zoneName[4] == u'+' || zoneName[4] == u'-'))
        return zoneName.mid(4, 6);
    return {};
}

QDateTime TimeInZone(const QString &zoneName, const QDateTime &now)
{
    // Wall-clock arithmetic on a naive value (kept in UTC, so no zone rule interferes).
    QDateTime wall(now.date(), now.time(), Qt::UTC);

    // Back to UTC with the local offset text: hours subtracted, minutes subtracted for a
    // non-negative offset and added for a negative one.
    const QString local = LocalZoneOffsetText(now);
    const bool localNeg = local.startsWith(u'-');
    const qsizetype colon = local.indexOf(u':');
    int lh = 0, lm = 0;
    TryStrToInt(local.left(colon), lh);
    TryStrToInt(local.mid(colon + 1), lm);
    wall = wall.addSecs(-qint64(lh) * 3600);
    wall = wall.addSecs(localNeg ? qint64(lm) * 60 : -qint64(lm) * 60);

    const QString off = ZoneOffsetFromName(zoneName);
    if (off.isEmpty())
        return wall;
    // "+05:30": hours from the sign and two digits, minutes with the offset's sign.
    int oh = 0, om = 0;
    TryStrToInt(off.left(3), oh);
    TryStrToInt(off.mid(4, 2), om);
    const int sign = off.startsWith(u'-') ? -1 : 1;
    const qint64 shift = qint64(oh) * 3600 + qint64(sign) * om * 60;
    wall = wall.addSecs(shift);
    return QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC, int(shift));
}

QDateTime TimeInZone(const QString &zoneName) { return TimeInZone(zoneName, QDateTime::currentDateTime()); }

bool LoginSafeOver(const QUrl &server)
{
    if (server.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    const QString host = server.host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("::1") || host.startsWith(QLatin1String("127."));
}
