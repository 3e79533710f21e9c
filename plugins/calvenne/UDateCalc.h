// The date calculator's questions, on whole days (QDate) and the lunar engine. Each
// answer is the line the page shows, or an error text when the question has none.
#pragma once

#include <QDate>
#include <QString>

struct TCalcResult
{
    bool Ok = true;
    QString Text;
};

namespace DateCalc {

// "2024年3月4日"
QString DayText(const QDate &d);
// The lunar year's digits in numerals, "年", month and day names: "二零二四年正月初一".
QString LunarText(const QDate &d);

TCalcResult DaysBetween(const QDate &start, const QDate &other);
// The ISO week with its own year: 2024-12-30 is week 1 of 2025.
TCalcResult WeekOfYear(const QDate &start);
TCalcResult DayOfYear(const QDate &start);
TCalcResult JumpForward(const QDate &start, int days);
TCalcResult JumpBackward(const QDate &start, int days);
TCalcResult Animal(const QDate &start);
TCalcResult Constellation(const QDate &start);
TCalcResult SolarToLunar(const QDate &start);
// The start's year, month and day read as a lunar date (not a leap month).
TCalcResult LunarToSolar(const QDate &start);
TCalcResult WorkingDays(const QDate &start, const QDate &end);
// The Gregorian day of lunar year/month/day, invalid when there is none in the tables.
QDate GregorianOfLunar(int year, int month, int day, bool leap = false);

} // namespace DateCalc
