#!/usr/bin/env node
// Regenerates the lunar calendar tables (calendar/LunarTables.inc) and the reference
// file the calendar tests compare against (tests/data/calendar/lunar-reference.tsv).
//
// Source: the lunar-javascript package (npm install in this folder). Every Gregorian
// day from 1899-12-01 to 2101-02-28 is converted once; the tables are packed from that
// and then decoded again here, day by day, before anything is written.
//
// Usage: node gen.js            (writes both files)
//        node gen.js --check    (only verifies the committed files are up to date)
'use strict';

const fs = require('fs');
const path = require('path');
const { Solar } = require('lunar-javascript');

const ROOT = path.resolve(__dirname, '..', '..');
const TABLES = path.join(ROOT, 'calendar', 'LunarTables.inc');
const REFERENCE = path.join(ROOT, 'tests', 'data', 'calendar', 'lunar-reference.tsv');

const FIRST_YEAR = 1900; // first lunar year of the converter, first Gregorian year of naming
const LAST_YEAR = 2100;  // last lunar year of the converter, last Gregorian year of naming
const TERM_NAMES = ['小寒', '大寒', '立春', '雨水', '惊蛰', '春分', '清明', '谷雨', '立夏', '小满',
  '芒种', '夏至', '小暑', '大暑', '立秋', '处暑', '白露', '秋分', '寒露', '霜降', '立冬', '小雪',
  '大雪', '冬至'];

function fail(msg) {
  console.error('gen.js: ' + msg);
  process.exit(1);
}

// Day number as the program counts it: 1899-12-30 is day 0.
function dayNumber(y, m, d) {
  return Math.round((Date.UTC(y, m - 1, d) - Date.UTC(1899, 11, 30)) / 86400000);
}
function ymd(n) {
  const t = new Date(Date.UTC(1899, 11, 30) + n * 86400000);
  return [t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDate()];
}
function iso(n) {
  const [y, m, d] = ymd(n);
  return `${y}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`;
}

// ---- read the reference, one record per day ----
const firstDay = dayNumber(1899, 12, 1);
const lastDay = dayNumber(2101, 2, 28);
const days = new Map(); // day number -> {y, m (negative = leap), d, term}
const terms = [];       // [day number, index]
{
  let s = Solar.fromYmd(1899, 12, 1);
  for (let n = firstDay; n <= lastDay; n++, s = s.next(1)) {
    const l = s.getLunar();
    const jq = l.getJieQi();
    let term = -1;
    if (jq) {
      term = TERM_NAMES.indexOf(jq);
      if (term < 0) fail(`unknown solar term ${jq} on ${iso(n)}`);
      terms.push([n, term]);
    }
    days.set(n, { y: l.getYear(), m: l.getMonth(), d: l.getDay(), term });
  }
}

// Lunar months in order: {y, m, leap, start, len}
const months = [];
for (let n = firstDay; n <= lastDay; n++) {
  const r = days.get(n);
  if (r.d === 1) months.push({ y: r.y, m: Math.abs(r.m), leap: r.m < 0, start: n, len: 0 });
  if (months.length) months[months.length - 1].len = r.d;
}
months.pop(); // the last one may be cut short
for (const mo of months) if (mo.len !== 29 && mo.len !== 30) fail(`month of ${iso(mo.start)} has ${mo.len} days`);

// ---- converter tables ----
const monthInfo = [];
const leapInfo = [];
for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) {
  const ms = months.filter((mo) => mo.y === y);
  const leaps = ms.filter((mo) => mo.leap);
  if (leaps.length > 1) fail(`two leap months in ${y}`);
  if (ms.length !== 12 + leaps.length) fail(`lunar year ${y} has ${ms.length} months`);
  let word = 0;
  ms.forEach((mo, i) => { if (mo.len === 30) word |= 1 << (15 - i); });
  monthInfo.push(word);
  leapInfo.push(leaps.length ? leaps[0].m : 0);
}
if (months.find((mo) => mo.y === FIRST_YEAR && mo.m === 1 && !mo.leap).start !== dayNumber(1900, 1, 31))
  fail('lunar 1900 must start on 1900-01-31');

// ---- solar terms by Gregorian year and month ----
const termInfo = [];
for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) {
  const row = [];
  for (let m = 1; m <= 12; m++) {
    const inMonth = terms.filter(([n]) => { const [ty, tm] = ymd(n); return ty === y && tm === m; });
    if (inMonth.length !== 2) fail(`${y}-${m} has ${inMonth.length} solar terms`);
    const [[n1, i1], [n2, i2]] = inMonth;
    const d1 = ymd(n1)[2], d2 = ymd(n2)[2];
    if (i1 !== 2 * (m - 1) || i2 !== 2 * (m - 1) + 1) fail(`unexpected term order in ${y}-${m}`);
    if (d1 > 14 || d2 < 15 || 15 - d1 > 15 || d2 - 15 > 15) fail(`term days ${d1}/${d2} do not fit in ${y}-${m}`);
    row.push(((15 - d1) << 4) | (d2 - 15));
  }
  termInfo.push(row);
}

// ---- naming tables: the lunar months overlapping each Gregorian year ----
const yearInfo = [];
for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) {
  const jan1 = dayNumber(y, 1, 1), dec31 = dayNumber(y, 12, 31);
  const r = days.get(jan1);
  const mon0 = Math.abs(r.m);
  if (mon0 !== 11 && mon0 !== 12) fail(`1 January ${y} lies in lunar month ${r.m}`);
  const stretch = months.filter((mo) => mo.start + mo.len > jan1 && mo.start <= dec31);
  if (stretch.length > 16) fail(`too many months overlap ${y}`);
  let mask = 0;
  stretch.forEach((mo, i) => { if (mo.len === 30) mask |= 1 << (15 - i); });
  // a leap month at the very start is carried by the previous year's record
  const leap = stretch.slice(1).filter((mo) => mo.leap);
  if (leap.length > 1) fail(`two leap months overlap ${y}`);
  yearInfo.push([(mon0 === 12 ? 0x80 : 0) | r.d, mask >> 8, mask & 0xff, leap.length ? leap[0].m : 0]);
}

// ---- decode both table sets again and compare every day ----
function leapOf(y) { return y < FIRST_YEAR || y > LAST_YEAR ? 0 : leapInfo[y - FIRST_YEAR]; }
function monthDays(y, m) {
  if (y < FIRST_YEAR || y > LAST_YEAR) return 30;
  const L = leapOf(y), w = monthInfo[y - FIRST_YEAR];
  let b = 16 - m;
  if (L > 0 && L < m) b--;
  const low = (w >> b) & 1 ? 30 : 29;
  const high = m === L ? ((w >> (b - 1)) & 1 ? 30 : 29) : 0;
  return low | (high << 16);
}
function yearDays(y) {
  let s = 0;
  for (let m = 1; m <= 12; m++) { const v = monthDays(y, m); s += (v & 0xffff) + (v >>> 16); }
  return y < FIRST_YEAR || y > LAST_YEAR ? 0 : s;
}
function toLunar(n) {
  let k = n - 1;
  if (k < 31) return [1899, 12, k, false];
  k -= 31;
  let y = FIRST_YEAR;
  while (k >= yearDays(y)) { k -= yearDays(y); y++; }
  let m = 1, leap = false;
  for (;;) {
    const v = monthDays(y, m);
    if (k < (v & 0xffff)) break;
    k -= v & 0xffff;
    if (m === leapOf(y)) {
      if (k < (v >>> 16)) { leap = true; break; }
      k -= v >>> 16;
    }
    m++;
  }
  return [y, m, k + 1, leap];
}
function dayCode(n) {
  const [y] = ymd(n);
  if (y < FIRST_YEAR || y > LAST_YEAR) return 0;
  const [b0, b1, b2, leap] = yearInfo[y - FIRST_YEAR];
  const mon = [b0 & 0x80 ? 12 : 11], len = [];
  const first = b0 & 0x7f, mask = (b1 << 8) | b2;
  for (let k = 0; k < 16; k++) {
    len.push((mask >> (15 - k)) & 1 ? 30 : 29);
    mon.push(mon[k] === leap ? -leap : (Math.abs(mon[k]) % 12) + 1);
  }
  const d = n - dayNumber(y, 1, 1), e = len[0] - first;
  let month, day;
  if (d <= e) {
    day = first + d;
    month = y > FIRST_YEAR && dayCode(dayNumber(y - 1, 12, 31)) < 0 ? -mon[0] : mon[0];
  } else {
    let a = e, k = 1;
    while (d > a + len[k]) { a += len[k]; k++; }
    month = mon[k];
    day = d - a;
  }
  return month > 0 ? month * 100 + day : month * 100 - day;
}
function termOf(n) {
  const [y, m, d] = ymd(n);
  const b = termInfo[y - FIRST_YEAR][m - 1];
  if (d <= 14) return d === 15 - (b >> 4) ? 2 * (m - 1) : -1;
  return d === 15 + (b & 15) ? 2 * (m - 1) + 1 : -1;
}
{
  const from = dayNumber(1900, 1, 1), to = dayNumber(2100, 12, 31);
  for (let n = from; n <= to; n++) {
    const r = days.get(n);
    const [y, m, d, leap] = toLunar(n);
    if (y !== r.y || m !== Math.abs(r.m) || d !== r.d || leap !== r.m < 0)
      fail(`converter tables give ${y}/${leap ? '-' : ''}${m}/${d} on ${iso(n)}, reference ${r.y}/${r.m}/${r.d}`);
    const code = dayCode(n), want = r.m > 0 ? r.m * 100 + r.d : r.m * 100 - r.d;
    if (code !== want) fail(`naming tables give ${code} on ${iso(n)}, reference ${want}`);
    if (termOf(n) !== r.term) fail(`term table gives ${termOf(n)} on ${iso(n)}, reference ${r.term}`);
  }
}

// ---- write ----
const hex = (v, w) => v.toString(16).padStart(w, '0');
function cArray(items, perLine, indent = '    ') {
  const lines = [];
  for (let i = 0; i < items.length; i += perLine) lines.push(indent + items.slice(i, i + perLine).join(', ') + ',');
  return lines.join('\n');
}
const packedLeap = [];
for (let i = 0; i < leapInfo.length; i += 2) packedLeap.push((leapInfo[i] << 4) | (leapInfo[i + 1] || 0));

const inc = `// Generated by tools/lunar-tables/gen.js from the lunar-javascript reference. Do not edit.
// Converter: lunar years ${FIRST_YEAR}-${LAST_YEAR}. Naming and solar terms: Gregorian years ${FIRST_YEAR}-${LAST_YEAR}.

// One word per lunar year; bit 15 is month 1, a leap month directly after the month it
// repeats; set = 30 days, clear = 29.
static constexpr std::uint16_t LunarMonthInfo[${monthInfo.length}] = {
${cArray(monthInfo.map((v) => '0x' + hex(v, 4)), 10)}
};

// Leap month per lunar year, two years a byte (even offset in the high half); 0 = none.
static constexpr std::uint8_t LeapMonthInfo[${packedLeap.length}] = {
${cArray(packedLeap.map((v) => '0x' + hex(v, 2)), 12)}
};

// Per Gregorian year and month: day of the first term is 15 - high half, of the second
// 15 + low half.
static constexpr std::uint8_t SolarTermInfo[${termInfo.length}][12] = {
${termInfo.map((row, i) => `    {${row.map((v) => '0x' + hex(v, 2)).join(', ')}}, // ${FIRST_YEAR + i}`).join('\n')}
};

// Per Gregorian year: byte 0 bit 7 = 1 January lies in month 12 (else 11), bits 0-6 its
// lunar day; bytes 1-2 the 30-day mask from that month on; byte 3 the month a leap
// month repeats within the year, or 0.
static constexpr std::uint8_t LunarYearInfo[${yearInfo.length}][4] = {
${cArray(yearInfo.map((r, i) => `{${r.map((v) => '0x' + hex(v, 2)).join(', ')}}`), 5)}
};
`;

let ref = `# Lunar calendar reference, Gregorian ${iso(dayNumber(1900, 1, 1))} to ${iso(dayNumber(2100, 12, 31))}, from lunar-javascript.
# Generated by tools/lunar-tables/gen.js. Do not edit.
# M <first day> <lunar year> <month, negative for a leap month> <days>
# T <day> <solar term index 0 = 小寒 .. 23 = 冬至>
`;
for (const mo of months) {
  if (mo.start + mo.len <= dayNumber(1900, 1, 1) || mo.start > dayNumber(2100, 12, 31)) continue;
  ref += `M\t${iso(mo.start)}\t${mo.y}\t${mo.leap ? -mo.m : mo.m}\t${mo.len}\n`;
}
for (const [n, i] of terms) {
  const [y] = ymd(n);
  if (y >= FIRST_YEAR && y <= LAST_YEAR) ref += `T\t${iso(n)}\t${i}\n`;
}

if (process.argv.includes('--check')) {
  const same = (f, text) => fs.existsSync(f) && fs.readFileSync(f, 'utf8') === text;
  if (!same(TABLES, inc) || !same(REFERENCE, ref)) fail('committed tables or reference are out of date');
  console.log('gen.js: tables and reference are up to date');
} else {
  fs.mkdirSync(path.dirname(REFERENCE), { recursive: true });
  fs.writeFileSync(TABLES, inc);
  fs.writeFileSync(REFERENCE, ref);
  console.log(`gen.js: wrote ${path.relative(ROOT, TABLES)} and ${path.relative(ROOT, REFERENCE)}`);
}
