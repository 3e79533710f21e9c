// Wall-clock times of the scheduler. Times are local wall-clock values held without a
// zone (as UTC), so arithmetic and comparisons never shift across a daylight-saving
// change: "02:30" stays "02:30", as the stored texts are.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

inline QDateTime WallTime(const QDate &date, const QTime &time) { return QDateTime(date, time, QTimeZone::utc()); }
inline QDateTime WallOf(const QDateTime &local) { return WallTime(local.date(), local.time()); }
inline QString MinuteText(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }
inline QString SecondText(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
// "yyyy-mm-dd[ hh:nn[:ss]]"; throws std::invalid_argument with the reason.
QDateTime ParseWallTime(const QString &text);
bool TryParseWallTime(const QString &text, QDateTime &out);
