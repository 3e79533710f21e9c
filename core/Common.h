// Common helpers that are pure logic (no window, no process, no registry).
// QtCore only. Texts stored in files are GBK, GB18030 where a user typed them (see Globals.h).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

// ---------------------------------------------------------------------------------------
// Number texts in the forms the program stores (Delphi StrToInt / StrToBool rules).

// Decimal integer with optional leading blanks and sign; a leading "$" (or "0x") marks
// hexadecimal. Hexadecimal values up to $FFFFFFFF wrap into the signed range like the
// original ("$FFFFFFFF" gives -1). False (and `out` untouched) for anything else.
bool TryStrToInt(const QString &text, int &out);
// A number (integer as above, or a decimal fraction): non-zero is true; else the words
// "True"/"False" in any letter case. False (and `out` untouched) for anything else.
bool TryStrToBool(const QString &text, bool &out);

// ---------------------------------------------------------------------------------------
// Fixed-format date and time parsing: "yyyy-mm-dd", "hh:nn:ss" / "hh:nn", whatever the
// user's locale. These *raise*: they throw std::invalid_argument
// (message in Chinese, e.g. "'2024-13-01' 不是有效的日期") on bad text. The Try… forms
// return false instead. Rules follow Delphi's StrToDate/StrToTime: leading and trailing
// blanks allowed, one- or two-digit month, day, hour, minute and second; a one- or
// two-digit year is placed within 50 years of the current year; a date of two numbers is
// month-day of the current year; a time may carry ".zzz" milliseconds and an AM/PM suffix.
QDate StrToDateFixed(const QString &text);
QTime StrToTimeFixed(const QString &text);
// Date, optionally followed by blanks and a time; without a time the time is 00:00:00.
// The result is local time (Qt::LocalTime).
QDateTime StrToDateTimeFixed(const QString &text);
bool TryStrToDateFixed(const QString &text, QDate &out);
bool TryStrToTimeFixed(const QString &text, QTime &out);
bool TryStrToDateTimeFixed(const QString &text, QDateTime &out);

// ---------------------------------------------------------------------------------------
// Texts.

// Chinese numeral for 0..99 ("零", "十", "十五", "二十", "二十三"); empty outside 0..99.
QString ChineseNumber(int n);
// "1天1小时1分1秒": the non-zero parts only; 0 (or a negative count) gives the empty text.
QString DurationText(qint64 seconds);
// Milliseconds since the computer started (CLOCK_BOOTTIME, counts suspended time).
qint64 MillisecondsSinceBoot();
// DurationText of the time since start.
QString UptimeText(qint64 msSinceBoot);
QString UptimeText();
// `now` minus the time since start, formatted "yyyy年M月d日 hh:mm".
QString BootTimeText(qint64 msSinceBoot, const QDateTime &now);
QString BootTimeText();
// left := text before the first `separator`, right := text after it; when it does not
// occur (or is empty), left is empty and right is the whole text.
void SplitAt(const QString &separator, const QString &text, QString &left, QString &right);
// The pieces between separators; empty inner pieces stay, one trailing empty piece is
// dropped; empty text gives an empty list.
QStringList SplitText(const QString &text, QChar separator);
void SplitText(const QString &text, QChar separator, QStringList &list);
// Text between the first `before` and the following `after`, trimmed. Empty `before`:
// from the start; empty `after`: to the end; empty when a needed marker is missing.
QString TextBetween(const QString &source, const QString &before, const QString &after);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, 38 characters.
QString NewGuidString();

// ---------------------------------------------------------------------------------------
// Multi-line texts in INI values: GB18030 bytes of the lines (GBK for every character GBK
// has), each followed by CR LF, as upper-case hexadecimal digits.
QString MemoToHex(const QStringList &lines);
// The same for one text: split into lines the way a text list does (CR LF, CR or LF end
// a line; a final line end adds no empty line), then as MemoToHex.
QString MemoTextToHex(const QString &text);
// Pairs of hexadecimal digits (either case) back to bytes; an odd last digit is ignored
// and decoding stops at the first pair that is not hexadecimal (it does not raise).
QByteArray HexToBytes(const QString &hex);
// HexToBytes, GB18030-decoded, split into lines as TextToLines does.
QStringList HexToMemo(const QString &hex);
void HexToMemo(const QString &hex, QStringList &lines);
void HexToLines(const QString &hex, QStringList &list);
// The decoded text with its line ends as stored (CR LF).
QString HexToText(const QString &hex);
// Splits a text into lines as a text list does (CR LF, CR or LF).
QStringList TextToLines(const QString &text);

// ---------------------------------------------------------------------------------------
// Files and folders ("/" is the separator).

// Appends "/" unless the path already ends with it. An empty path stays empty (rather
// than becoming the root folder, so that a missing setting can never name "/").
QString AddTrailingBackslash(const QString &path);
// Whether a login may be sent to `server`: over https, or plain http to this machine only.
bool LoginSafeOver(const class QUrl &server);
// The system's temporary folder with trailing "/" ("/tmp/" when none is known).
QString TempFolder();
// False when `source` has no entries (or does not exist). Else creates `target` (with
// parents) and copies each file of `source` into it, keeping files that already exist in
// the target; with subfolders, creates target/NAME for each subfolder and recurses with the
// same rule. Only real folders count as folders: a symbolic link is copied as a file
// (its content); sockets, pipes and devices are skipped. Hidden files count. True at end.
bool CopyFolder(const QString &source, const QString &target, bool withSubfolders);
// False when `folder` has no entries. Else deletes every file of the folder and its
// subfolders and removes the emptied subfolders; the folder itself stays. A symbolic link
// (even to a folder) is removed as a file and never followed. True at the end.
bool EmptyFolder(const QString &folder);
// Appends every entry of `folder` matching the wildcard `mask` (case-insensitive; "*.*"
// matches every name), sorted by name, "." and ".." excluded: the full path, or the name
// without its extension.
void ListFiles(const QString &folder, const QString &mask, QStringList &list, bool fullPaths);
// Recursive; appends the full path of every file whose extension equals `extension`
// (".mp3" or "mp3"), compared in lower case. Symbolic links to folders are not followed.
void FindFilesByExt(const QString &folder, const QString &extension, QStringList &list);
// Size in bytes; 0 for a folder; -1 when not found.
qint64 FileSizeOf(const QString &name);

// ---------------------------------------------------------------------------------------
// Lists and geometry.

// Weighted column widths: `weights` is a comma-separated list of integers, one per
// column; each column gets clientWidth * weight / sum (truncated). A weight that is not
// an integer counts as 0; a zero sum gives zero widths.
QList<int> ColumnWidths(const QString &weights, int clientWidth);
// Inclusive on all four edges of a Windows-style rectangle (left, top, right, bottom).
bool PointInRect(int x, int y, int left, int top, int right, int bottom);
// The same for a QRect taken as the Windows rectangle (x, y, x + width, y + height): the
// point may lie on the right and bottom edge lines too.
bool PointInRect(const QPoint &point, const QRect &rect);

// ---------------------------------------------------------------------------------------
// Time zones (clock widgets, world-time plug-in).

// Offset from UTC of `at` (of the local zone when `at` is local time): signed whole hours,
// ":" and two-digit minutes: "8:00", "5:30", "-3:30" ("-0:30" keeps its sign).
QString LocalZoneOffsetText(const QDateTime &at);
QString LocalZoneOffsetText();
// For a display name whose fifth character is a sign ("(GMT+08:00) 北京"), the six
// characters from the sign on ("+08:00"); else empty.
QString ZoneOffsetFromName(const QString &zoneName);
// `now` taken to UTC with LocalZoneOffsetText(now), then moved by the name's offset (or
// left at UTC when the name has none). The result carries that offset
// (Qt::OffsetFromUTC, or Qt::UTC), so date() and time() give the wall clock of the zone
// and it denotes the same instant as `now`. Defaults to the current local time.
QDateTime TimeInZone(const QString &zoneName, const QDateTime &now);
QDateTime TimeInZone(const QString &zoneName);
