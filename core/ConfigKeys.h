// The keys of Config.ini: one table of section, key, type and default.
//
// Callers read and write a setting through its entry (CfgMgr->ReadBool(Cfg::GeneralAutoRun)),
// so each default is written here and nowhere else. A default is the text as stored:
// "-1"/"0" for bools, decimal for integers, font text, colour text.
//
// Computed defaults: an entry whose default depends on where the program lives has an
// empty Default; DefaultText() supplies it. Only Cal/Pic is such: AppPath + "Back.jpg".
//
// Families: sections whose key names are chosen at run time (tray-menu captions, plug-in
// names, hot-key actions) have one entry with an empty Key standing for every key of the
// section; the key name is given at the call (CfgMgr->ReadBool(Cfg::TrayMenuCaption, caption)).
//
// Not in the table: the old "Clock"/"NumClk"/"Weather" sections read as raw lines once.
// "Brendix" (the system hot-key plug-in's section) has a family entry, Cfg::BrendixAction,
// that Find leaves out: the section belongs to the plug-in.
#pragma once

#include <QList>
#include <QString>

enum class ConfigKeyType { Bool, Integer, String, Font, Colour, IntegerText };

struct ConfigKey
{
    const char *Section; // nullptr for a key of a desktop widget's section (DeskKey)
    const char *Key;     // empty for a family
    ConfigKeyType Type;
    const char *Default; // UTF-8, the stored text
};

// The table: name, section, key, type, default. Each row becomes `Cfg::<name>`.
// clang-format off
#define HORALUNE_CFG_KEYS(K) \
    K(General1Run,             "General",    "1Run",            Bool,        "0")                                  \
    K(GeneralAutoRun,          "General",    "AutoRun",         Bool,        "-1")                                 \
    K(GeneralStartMin,         "General",    "StartMin",        Bool,        "0")                                  \
    K(GeneralRestroePosSize,   "General",    "RestroePosSize",  Bool,        "-1")                                 \
    K(GeneralMainFrameStat,    "General",    "MainFrameStat",   Integer,     "0")                                  \
    K(GeneralLeft,             "General",    "Left",            Integer,     "100")                                \
    K(GeneralTop,              "General",    "Top",             Integer,     "100")                                \
    K(GeneralWidth,            "General",    "Width",           Integer,     "740")                                \
    K(GeneralHeight,           "General",    "Height",          Integer,     "520")                                \
    K(GeneralChkUpdate,        "General",    "ChkUpdate",       Bool,        "-1")                                 \
    K(GeneralTrayHintOnStart,  "General",    "TrayHintOnStart", Bool,        "-1")                                 \
    K(GeneralMinOnX,           "General",    "MinOnX",          Bool,        "0")                                  \
    K(GeneralConfExit,         "General",    "ConfExit",        Bool,        "-1")                                 \
    K(GeneralAutoClrMem,       "General",    "AutoClrMem",      Bool,        "-1")                                 \
    K(GeneralClrMemTime,       "General",    "ClrMemTime",      Integer,     "30")                                 \
    K(GeneralTempMinAgeHours,  "General",    "TempMinAgeHours", Integer,     "24")                                 \
    K(GeneralLogEnable,        "General",    "LogEnable",       Bool,        "0")                                  \
    K(GeneralMuteMode,         "General",    "MuteMode",        Bool,        "0")                                  \
    K(GeneralPause,            "General",    "Pause",           Bool,        "0")                                  \
    K(GeneralDisableHK,        "General",    "DisableHK",       Bool,        "0")                                  \
    K(GeneralBootTime,         "General",    "BootTime",        Integer,     "0")                                  \
    /* Ver, NAME, HOME, SOFTURL: written at every start for the updater, never read. */                            \
    K(GeneralVer,              "General",    "Ver",             String,      "")                                   \
    K(GeneralNAME,             "General",    "NAME",            String,      "")                                   \
    K(GeneralHOME,             "General",    "HOME",            String,      "")                                   \
    K(GeneralSOFTURL,          "General",    "SOFTURL",         String,      "")                                   \
    K(GeneralTaskCat,          "General",    "TaskCat",         String,      "默认;工作;学习;娱乐")                \
    K(GeneralRecentRunCnt,     "General",    "RecentRunCnt",    Integer,     "10")                                 \
    K(GeneralSndHistory,       "General",    "SndHistory",      String,      "")                                   \
    K(GeneralTimeHost,         "General",    "TimeHost",        String,      "pool.ntp.org")                       \
                                                                                                                   \
    K(ReportIs24,              "Report",     "is24",            Bool,        "-1")                                 \
    K(ReportZDBS,              "Report",     "ZDBS",            Bool,        "-1")                                 \
    K(ReportUseStars,          "Report",     "UseStars",        Bool,        "-1")                                 \
    K(ReportBDBS,              "Report",     "BDBS",            Bool,        "-1")                                 \
    K(ReportRLimit,            "Report",     "RLimit",          Bool,        "0")                                  \
    K(ReportRLimit1,           "Report",     "RLimit1",         IntegerText, "0")                                  \
    K(ReportRLimit2,           "Report",     "RLimit2",         IntegerText, "24")                                 \
    K(ReportType,              "Report",     "Type",            Integer,     "0")                                  \
    K(ReportSndSchemes,        "Report",     "SndSchemes",      Integer,     "0")                                  \
    K(ReportSndSchemesText,    "Report",     "SndSchemesText",  String,      "Bell.wav")                           \
    K(ReportFrq,               "Report",     "Frq",             Integer,     "200")                                \
    K(ReportDur,               "Report",     "Dur",             Integer,     "100")                                \
    K(ReportSndFile,           "Report",     "SndFile",         String,      "")                                   \
    K(ReportIsVolLimit,        "Report",     "IsVolLimit",      Bool,        "0")                                  \
    K(ReportReportVol,         "Report",     "ReportVol",       Integer,     "10")                                 \
                                                                                                                   \
    K(AppearanceStyle,         "Appearance", "Style",           Integer,     "4")                                  \
    K(AppearanceGFont,         "Appearance", "GFont",           Font,        "\"宋体\", 9, [], [clBlack]")         \
    K(AppearanceDateFont,      "Appearance", "DateFont",        Font,        "\"宋体\", 9, [Bold], [clPurple]")    \
    K(AppearanceJRFont,        "Appearance", "JRFont",          Font,        "\"宋体\", 9, [Bold], [clPurple]")    \
    K(AppearanceBootFont,      "Appearance", "BootFont",        Font,        "\"宋体\", 9, [], [clBlack]")         \
    K(AppearanceCityFont,      "Appearance", "CityFont",        Font,        "\"宋体\", 12, [Bold], [clPurple]")   \
    K(AppearanceTmpFont,       "Appearance", "TmpFont",         Font,        "\"Arial\", 9, [Bold], [clPurple]")   \
    K(AppearanceTaskH,         "Appearance", "TaskH",           Integer,     "18")                                 \
    K(AppearanceTodoH,         "Appearance", "TodoH",           Integer,     "18")                                 \
    K(AppearanceTaskLine,      "Appearance", "TaskLine",        Bool,        "-1")                                 \
    K(AppearanceTodoLine,      "Appearance", "TodoLine",        Bool,        "-1")                                 \
    K(AppearanceTaskAlterRowClr, "Appearance", "TaskAlterRowClr", Bool,      "-1")                                 \
    K(AppearanceTaskRowClr,    "Appearance", "TaskRowClr",      Colour,      "$00E2E4E4")                          \
                                                                                                                   \
    K(CalStart1,               "Cal",        "Start1",          Bool,        "-1")                                 \
    K(CalSimHeader,            "Cal",        "SimHeader",       Bool,        "0")                                  \
    K(CalCalMon,               "Cal",        "CalMon",          Bool,        "0")                                  \
    K(CalShowNL,               "Cal",        "ShowNL",          Bool,        "-1")                                 \
    K(CalNLPos,                "Cal",        "NLPos",           String,      "Right")                              \
    K(CalShowJR,               "Cal",        "ShowJR",          Bool,        "-1")                                 \
    K(CalGridW,                "Cal",        "GridW",           Integer,     "1")                                  \
    K(CalWeekHeight,           "Cal",        "WeekHeight",      Integer,     "20")                                 \
    K(CalBackShowType,         "Cal",        "BackShowType",    Integer,     "0")                                  \
    K(CalColor,                "Cal",        "Color",           Colour,      "clWhite")                            \
    K(CalPic,                  "Cal",        "Pic",             String,      "" /* AppPath + "Back.jpg" */)        \
    K(CalMemoColor,            "Cal",        "MemoColor",       Colour,      "clSkyBlue")                          \
    K(CalFont,                 "Cal",        "Font",            Font,        "\"宋体\", 9, [], [clBlack]")         \
    K(CalNLFont,               "Cal",        "NLFont",          Font,        "\"宋体\", 9, [], [clPurple]")        \
    K(CalJRFont,               "Cal",        "JRFont",          Font,        "\"宋体\", 9, [], [clOlive]")         \
    K(CalWeekFont,             "Cal",        "WeekFont",        Font,        "\"宋体\", 11, [], [clRed]")          \
    K(CalMonthFont,            "Cal",        "MonthFont",       Font,        "\"宋体\", 11, [], [clRed]")          \
    /* The key of the festival files' encryption, as hexadecimal text. */                                          \
    K(CalFeastKey,             "Cal",        "FeastKey",        String,      "5D20B94FA13C7E86D2F0195B4A6E3C08")   \
                                                                                                                   \
    K(WeatherCity,             "Weather",    "City",            String,      "北京")                               \
    K(WeatherServer,           "Weather",    "Server",          Integer,     "0")                                  \
    K(WeatherFreshEvery,       "Weather",    "FreshEvery",      Integer,     "30")                                 \
    K(WeatherIsClosed,         "Weather",    "isClosed",        Bool,        "0")                                  \
    /* Web pages of the three weather services, by Server. */                                                      \
    K(WeatherSite0,            "Weather",    "Site0",           String,      "http://www.nmc.cn")                  \
    K(WeatherSite1,            "Weather",    "Site1",           String,      "https://www.weatheronline.cn/")      \
    K(WeatherSite2,            "Weather",    "Site2",           String,      "http://www.weather.com.cn")          \
    /* Base addresses the fetcher asks: forecast service 0, service 1, city search. */                          \
    K(WeatherUrl0,             "Weather",    "Url0",            String,      "https://api.open-meteo.com")         \
    K(WeatherUrl1,             "Weather",    "Url1",            String,      "https://api.met.no")                 \
    K(WeatherGeoUrl,           "Weather",    "GeoUrl",          String,      "https://geocoding-api.open-meteo.com") \
    /* Address of the today-in-history texts; empty: the shipped file. */                                         \
    K(HistoryUrl,              "History",    "Url",             String,      "")                                   \
    /* The yearly official holiday update: an address with {year}, one year in the layout   */                   \
    /* {"year": Y, "days": [{"name", "date", "isOffDay"}]}; empty (the default): off.        */                   \
    K(HolidayUrl,              "Holiday",    "Url",             String,      "")                                   \
    /* The CalDAV server the todo list and the day memos sync with, and the login name; */                       \
    /* the password is in the keyring (SyncSecretOwner), none when the server asks none. */                         \
    K(SyncUrl,                 "Sync",       "Url",             String,      "")                                   \
    K(SyncUser,                "Sync",       "User",            String,      "")                                   \
    /* Minutes between automatic syncs while the program runs; 0: only at start and after */                     \
    /* a local change. */                                                                                         \
    K(SyncEvery,               "Sync",       "Every",           Integer,     "30")                                 \
    /* The server calendar (its path) of each kind; empty: the program's own, made when missing. */               \
    K(SyncTodoCalendar,        "Sync",       "TodoCalendar",    String,      "")                                   \
    K(SyncMemoCalendar,        "Sync",       "MemoCalendar",    String,      "")                                   \
    K(SyncReminderCalendar,    "Sync",       "ReminderCalendar", String,     "")                                   \
                                                                                                                   \
    K(NetUsePxy,               "Net",        "UsePxy",          Bool,        "0")                                  \
    K(NetPxyAddr,              "Net",        "PxyAddr",         String,      "")                                   \
    K(NetPxyPort,              "Net",        "PxyPort",         String,      "80")                                 \
    K(NetPxyUser,              "Net",        "PxyUser",         String,      "")                                   \
    K(NetPxyPass,              "Net",        "PxyPass",         String,      "")                                   \
                                                                                                                   \
    K(TrayClockShowTrayIcon,   "TrayClock",  "ShowTrayIcon",    Bool,        "-1")                                 \
    K(TrayClockShowTrayHint,   "TrayClock",  "ShowTrayHint",    Bool,        "-1")                                 \
    K(TrayClockExtTrayClk,     "TrayClock",  "ExtTrayClk",      Bool,        "0")                                  \
    K(TrayClockWidth,          "TrayClock",  "Width",           Integer,     "140")                                \
    K(TrayClockType,           "TrayClock",  "Type",            Integer,     "0")                                  \
    K(TrayClockOnDblClk,       "TrayClock",  "OnDblClk",        Integer,     "0")                                  \
    K(TrayClockShowHint,       "TrayClock",  "ShowHint",        Bool,        "-1")                                 \
    K(TrayClockTrayClkFormat,  "TrayClock",  "TrayClkFormat",   String,      "m月d日 dddd hh:nn:ss")               \
    K(TrayClockTrayClkFont,    "TrayClock",  "TrayClkFont",     Font,        "\"Tahoma\", 8, [], [clWhite]")       \
    K(TrayClockExtX,           "TrayClock",  "ExtX",            Integer,     "2")                                  \
    K(TrayClockExtY,           "TrayClock",  "ExtY",            Integer,     "8")                                  \
    K(TrayClockShowYear,       "TrayClock",  "ShowYear",        Bool,        "0")                                  \
    K(TrayClockYearFont,       "TrayClock",  "YearFont",        Font,        "\"Tahoma\", 8, [], [clWhite]")       \
    K(TrayClockYearFormat,     "TrayClock",  "YearFormat",      String,      "yyyy")                               \
    K(TrayClockYearX,          "TrayClock",  "YearX",           Integer,     "2")                                  \
    K(TrayClockYearY,          "TrayClock",  "YearY",           Integer,     "8")                                  \
    K(TrayClockShowMD,         "TrayClock",  "ShowMD",          Bool,        "-1")                                 \
    K(TrayClockMDFont,         "TrayClock",  "MDFont",          Font,        "\"Tahoma\", 8, [], [clWhite]")       \
    K(TrayClockMDFormat,       "TrayClock",  "MDFormat",        String,      "m月d日")                             \
    K(TrayClockMDX,            "TrayClock",  "MDX",             Integer,     "6")                                  \
    K(TrayClockMDY,            "TrayClock",  "MDY",             Integer,     "0")                                  \
    K(TrayClockShowWeek,       "TrayClock",  "ShowWeek",        Bool,        "-1")                                 \
    K(TrayClockWeekFont,       "TrayClock",  "WeekFont",        Font,        "\"Tahoma\", 8, [], [clWhite]")       \
    K(TrayClockWeekFormat,     "TrayClock",  "WeekFormat",      String,      "dddd")                               \
    K(TrayClockWeekX,          "TrayClock",  "WeekX",           Integer,     "8")                                  \
    K(TrayClockWeekY,          "TrayClock",  "WeekY",           Integer,     "15")                                 \
    K(TrayClockShowTime,       "TrayClock",  "ShowTime",        Bool,        "-1")                                 \
    K(TrayClockTimeFont,       "TrayClock",  "TimeFont",        Font,        "\"Tahoma\", 12, [], [clWhite]")      \
    K(TrayClockTimeFormat,     "TrayClock",  "TimeFormat",      String,      "h:nn")                               \
    K(TrayClockTimeX,          "TrayClock",  "TimeX",           Integer,     "50")                                 \
    K(TrayClockTimeY,          "TrayClock",  "TimeY",           Integer,     "5")                                  \
    K(TrayClockShowCPU,        "TrayClock",  "ShowCPU",         Bool,        "0")                                  \
    K(TrayClockCPUFont,        "TrayClock",  "CPUFont",         Font,        "\"Tahoma\", 8, [], [clWhite]")       \
    K(TrayClockCPUFormat,      "TrayClock",  "CPUFormat",       String,      "C:@c%")                              \
    K(TrayClockCPUX,           "TrayClock",  "CPUX",            Integer,     "6")                                  \
    K(TrayClockCPUY,           "TrayClock",  "CPUY",            Integer,     "0")                                  \
    K(TrayClockShowMem,        "TrayClock",  "ShowMem",         Bool,        "0")                                  \
    K(TrayClockMemFont,        "TrayClock",  "MemFont",         Font,        "\"Tahoma\", 8, [], [clWhite]")       \
    K(TrayClockMemFormat,      "TrayClock",  "MemFormat",       String,      "M:@aM")                              \
    K(TrayClockMemX,           "TrayClock",  "MemX",            Integer,     "8")                                  \
    K(TrayClockMemY,           "TrayClock",  "MemY",            Integer,     "15")                                 \
                                                                                                                   \
    /* Module switches, read through IsModuleEnabled; Notes is never written. */                                   \
    K(MoudleTask,              "Moudle",     "Task",            Bool,        "-1")                                 \
    K(MoudleTodo,              "Moudle",     "Todo",            Bool,        "-1")                                 \
    K(MoudleCal,               "Moudle",     "Cal",             Bool,        "-1")                                 \
    K(MoudleDeskWnd,           "Moudle",     "DeskWnd",         Bool,        "-1")                                 \
    K(MoudleNotes,             "Moudle",     "Notes",           Bool,        "-1")                                 \
                                                                                                                   \
    /* The iCalendar feed kept in the data folder (tasks/UIcsFeed): on or off, the kinds */                        \
    /* it holds (names as horalune-cli ics takes them), its file (relative to the data folder). */                 \
    K(IcsFeed,                 "Ics",        "Feed",            Bool,        "0")                                  \
    K(IcsKinds,                "Ics",        "Kinds",           String,      "festivals,terms,memos,tasks")        \
    K(IcsFile,                 "Ics",        "File",            String,      "Data/Horalune.ics")                  \
                                                                                                                   \
    K(AboutScrollSpeed,        "About",      "ScrollSpeed",     Integer,     "5")                                  \
    K(AboutStarNums,           "About",      "StarNums",        Integer,     "300")                                \
    K(AboutStarSpeed,          "About",      "StarSpeed",       Integer,     "15")                                 \
                                                                                                                   \
    /* Largest update package the updater downloads, in KiB. */                                                     \
    K(UpdateMaxSizeKB,         "Update",     "MaxSizeKB",       Integer,     "262144")
// clang-format on

// The keys of a desktop widget's section in Data/Desk.dat. The section is the widget's own
// (its identity), so an entry has no section: read it with CfgMgr->ReadDesk*(section, key).
// A key that two kinds share with different defaults has one row per kind.
// clang-format off
#define HORALUNE_DESK_KEYS(K) \
    /* Every kind. */                                                                                              \
    K(WndType,                 "WndType",         Integer,     "0")                                                \
    K(Show,                    "Show",            Bool,        "-1")                                               \
    /* Missing until the widget is first shown: then it is given a free place, kept here. */                       \
    K(Left,                    "Left",            Integer,     "")                                                 \
    K(Top,                     "Top",             Integer,     "")                                                 \
    K(Org,                     "Org",             Bool,        "-1")                                               \
    K(Embed,                   "Embed",           Bool,        "0")                                                \
    K(OnTop,                   "OnTop",           Bool,        "0")                                                \
    K(NoMove,                  "NoMove",          Bool,        "0")                                                \
    K(Hide,                    "Hide",            Bool,        "0")                                                \
    /* Colour offsets of a background, -100 to 100 percent (every kind with a skin). */                           \
    K(Red,                     "Red",             Integer,     "0")                                                \
    K(Green,                   "Green",           Integer,     "0")                                                \
    K(Blue,                    "Blue",            Integer,     "0")                                                \
    /* Desktop note. Memo: the text as hexadecimal GB18030 bytes; Font empty: the note's own. */              \
    K(NoteMemo,                "Memo",            String,      "")                                                 \
    K(NoteAlpha,               "Alpha",           Integer,     "30")                                               \
    K(NoteColor,               "Color",           Colour,      "clYellow")                                         \
    K(NoteFont,                "Font",            String,      "")                                                 \
    K(NoteWidth,               "Width",           Integer,     "160")                                              \
    K(NoteHeight,              "Height",          Integer,     "185")                                              \
    /* Desk calendar. */                                                                                           \
    K(CalTheme,                "Theme",           Integer,     "3")                                                \
    K(CalAlpha,                "Alpha",           Integer,     "99")                                               \
    K(CalDateFont,             "DateFont",        Font,        "\"宋体\", 12, [Bold], [clWhite]")                  \
    K(CalWeekFont,             "WeekFont",        Font,        "\"宋体\", 10, [Bold], [clWhite]")                  \
    K(CalGLFont,               "GLFont",          Font,        "\"Arial\", 10, [Bold], [clWhite]")                 \
    K(CalJRFont,               "JRFont",          Font,        "\"宋体\", 9, [Bold], [clPurple]")                  \
    K(CalNLFont,               "NLFont",          Font,        "\"Arial\", 10, [Bold], [clWhite]")                 \
    K(CalShowNL,               "ShowNL",          Bool,        "-1")                                               \
    K(CalNLPos,                "NLPos",           Integer,     "0")                                                \
    /* Desk day schedule (section FrmDeskDay). */                                                                  \
    K(DayTheme,                "Theme",           Integer,     "0")                                                \
    K(DayAlpha,                "Alpha",           Integer,     "0")                                                \
    K(DayWidth,                "Width",           Integer,     "264")                                              \
    K(DayItemHeight,           "ItemHeight",      Integer,     "5")                                                \
    K(DayShowGL,               "ShowGL",          Bool,        "-1")                                               \
    K(DayShowNL,               "ShowNL",          Bool,        "-1")                                               \
    K(DayShowJR,               "ShowJR",          Bool,        "-1")                                               \
    K(DayDateFont,             "DateFont",        Font,        "\"宋体\", 9, [Bold], [clRed]")                     \
    K(DayTitleFont,            "TitleFont",       Font,        "\"宋体\", 11, [Bold], [clWhite]")                  \
    K(DayItemFont,             "ItemFont",        Font,        "\"宋体\", 9, [], [clWhite]")                       \
    K(DayShowTask,             "ShowTask",        Bool,        "-1")                                               \
    K(DayTaskDays,             "TaskDays",        Integer,     "3")                                                \
    K(DayTaskCnt,              "TaskCnt",         Integer,     "5")                                                \
    K(DayNumTask,              "NumTask",         Bool,        "-1")                                               \
    K(DayShowTodo,             "ShowTodo",        Bool,        "-1")                                               \
    K(DayTodoCnt,              "TodoCnt",         Integer,     "5")                                                \
    K(DayTDShowContent,        "TDShowContent",   Bool,        "0")                                                \
    K(DayTDRowLimit,           "TDRowLimit",      Integer,     "3")                                                \
    K(DayNumTodo,              "NumTodo",         Bool,        "-1")                                               \
    K(DayShowEvent,            "ShowEvent",       Bool,        "-1")                                               \
    K(DayMemoCnt,              "MemoCnt",         Integer,     "3")                                                \
    K(DayMemoDays,             "MemoDays",        Integer,     "15")                                               \
    K(DayMRowLimit,            "MRowLimit",       Integer,     "3")                                                \
    K(DayNumMemo,              "NumMemo",         Bool,        "-1")                                               \
    /* Stored by the day schedule's dialog, read by nothing. */                                                    \
    K(DayHeight,               "Height",          Integer,     "194")                                              \
    K(DayColor,                "Color",           Colour,      "clBlack")                                          \
    K(DayTodoDays,             "TodoDays",        Integer,     "3")                                                \
    K(DayEventCnt,             "EventCnt",        Integer,     "3")                                                \
    K(DayPrioOrder,            "PrioOrder",       Bool,        "-1")                                               \
    K(DayDoneOrder,            "DoneOrder",       Bool,        "0")                                                \
    K(DayNoOrder,              "NoOrder",         Bool,        "0")                                                \
    /* Analog clock. ShowSec defaults by hand kind; the dialog shows its own defaults (ClkSet…). */                \
    K(ClkBackImg,              "BackImg",         String,      "hh")                                               \
    K(ClkBack,                 "Back",            Integer,     "25")                                               \
    K(ClkHandStr,              "HandStr",         String,      "时尚")                                             \
    K(ClkHandStyle,            "HandStyle",       Integer,     "4")                                                \
    K(ClkHandR,                "HandR",           Integer,     "40")                                               \
    K(ClkAlpha,                "Alpha",           Integer,     "30")                                               \
    K(ClkZoom,                 "Zoom",            Integer,     "100")                                              \
    K(ClkTimeZone,             "TimeZone",        String,      "(GMT+08:00) 北京，重庆，香港特别行政区，乌鲁木齐") \
    K(ClkTimeZoneIdx,          "TimeZoneIdx",     Integer,     "63")                                               \
    K(ClkShowDate,             "ShowDate",        Bool,        "0")                                                \
    K(ClkShowAP,               "ShowAP",          Bool,        "0")                                                \
    K(ClkDateFont,             "DateFont",        Font,        "\"Arial\", 8, [], [clBlack]")                      \
    K(ClkShowCity,             "ShowCity",        Bool,        "0")                                                \
    K(ClkCityName,             "CityName",        String,      "")                                                 \
    K(ClkCityFont,             "CityFont",        Font,        "\"宋体\", 10, [Bold], [clBlack]")                  \
    K(ClkShowSecDrawn,         "ShowSec",         Bool,        "0")                                                \
    K(ClkShowSecImage,         "ShowSec",         Bool,        "-1")                                               \
    K(ClkHL,                   "HL",              Integer,     "12")                                               \
    K(ClkHW,                   "HW",              Integer,     "4")                                                \
    K(ClkHClr,                 "HClr",            Colour,      "clGreen")                                          \
    K(ClkML,                   "ML",              Integer,     "16")                                               \
    K(ClkMW,                   "MW",              Integer,     "3")                                                \
    K(ClkMClr,                 "MClr",            Colour,      "clBlue")                                           \
    K(ClkSL,                   "SL",              Integer,     "18")                                               \
    K(ClkSW,                   "SW",              Integer,     "2")                                                \
    K(ClkSClr,                 "SClr",            Colour,      "clBlack")                                          \
    K(ClkOLength,              "OLength",         Integer,     "4")                                                \
    K(ClkOClr,                 "OClr",            Colour,      "clBlack")                                          \
    K(ClkSetShowSec,           "ShowSec",         Bool,        "-1")                                               \
    K(ClkSetHL,                "HL",              Integer,     "10")                                               \
    K(ClkSetHW,                "HW",              Integer,     "7")                                                \
    K(ClkSetML,                "ML",              Integer,     "15")                                               \
    K(ClkSetMW,                "MW",              Integer,     "4")                                                \
    K(ClkSetSL,                "SL",              Integer,     "20")                                               \
    K(ClkSetOLength,           "OLength",         Integer,     "2")                                                \
    /* Numeric clock. */                                                                                           \
    K(NumFaceImg,              "FaceImg",         String,      "无背景")                                           \
    K(NumFace,                 "Face",            Integer,     "0")                                                \
    K(NumBackImg,              "BackImg",         String,      "液晶")                                             \
    K(NumBack,                 "Back",            Integer,     "0")                                                \
    K(NumAlpha,                "Alpha",           Integer,     "30")                                               \
    /* Desk weather. */                                                                                            \
    K(WeaTheme,                "Theme",           Integer,     "3")                                                \
    K(WeaAlpha,                "Alpha",           Integer,     "0")                                                \
    /* The settings dialog shows 30 for a missing Alpha. */                                                       \
    K(WeaSetAlpha,             "Alpha",           Integer,     "30")                                               \
    K(WeaDef,                  "Def",             Bool,        "0")                                                \
    K(WeaCity,                 "City",            String,      "北京")                                             \
    K(WeaFresh,                "Fresh",           Integer,     "30")                                               \
    K(WeaDeskCityFont,         "DeskCityFont",    Font,        "\"宋体\", 11, [Bold], [clWhite]")                  \
    K(WeaDeskWeaFont,          "DeskWeaFont",     Font,        "\"宋体\", 11, [Bold], [clWhite]")                  \
    K(WeaDeskTmpFont,          "DeskTmpFont",     Font,        "\"Arial\", 10, [Bold], [clWhite]")                 \
    K(WeaDeskDate1Font,        "DeskDate1Font",   Font,        "\"宋体\", 10, [Bold], [clWhite]")                  \
    K(WeaDeskDate2Font,        "DeskDate2Font",   Font,        "\"宋体\", 10, [Bold], [clWhite]")                  \
    K(WeaDeskDate3Font,        "DeskDate3Font",   Font,        "\"宋体\", 10, [Bold], [clWhite]")                  \
    K(WeaDeskWea1Font,         "DeskWea1Font",    Font,        "\"宋体\", 10, [Bold], [clWhite]")                  \
    K(WeaDeskWea2Font,         "DeskWea2Font",    Font,        "\"宋体\", 10, [Bold], [clWhite]")                  \
    K(WeaDeskWea3Font,         "DeskWea3Font",    Font,        "\"宋体\", 10, [Bold], [clWhite]")                  \
    K(WeaDeskTmp1Font,         "DeskTmp1Font",    Font,        "\"Arial\", 9, [Bold], [clWhite]")                  \
    K(WeaDeskTmp2Font,         "DeskTmp2Font",    Font,        "\"Arial\", 9, [Bold], [clWhite]")                  \
    K(WeaDeskTmp3Font,         "DeskTmp3Font",    Font,        "\"Arial\", 9, [Bold], [clWhite]")                  \
// clang-format on

namespace DeskKey {

#define HORALUNE_DESK_KEY(name, key, type, def) inline constexpr ConfigKey name{nullptr, key, ConfigKeyType::type, def};
HORALUNE_DESK_KEYS(HORALUNE_DESK_KEY)
#undef HORALUNE_DESK_KEY

} // namespace DeskKey

namespace Cfg {

#define HORALUNE_CFG_KEY(name, section, key, type, def)                                                                \
    inline constexpr ConfigKey name{section, key, ConfigKeyType::type, def};
HORALUNE_CFG_KEYS(HORALUNE_CFG_KEY)
#undef HORALUNE_CFG_KEY

// Families: every key of the section, named at the call.
inline constexpr ConfigKey TrayMenuCaption{"TrayMenu", "", ConfigKeyType::Bool, "-1"}; // item shown
inline constexpr ConfigKey PlugName{"Plug", "", ConfigKeyType::Bool, "-1"};            // plug-in enabled
// "hot-key text;flag"; an action without a key keeps its own default from the action table.
inline constexpr ConfigKey HotKeyAction{"HotKey", "", ConfigKeyType::String, ""};
// The system hot-key plug-in's keys, in the same form.
inline constexpr ConfigKey BrendixAction{"Brendix", "", ConfigKeyType::String, ""};

// Every fixed entry of the table, in table order (families not included).
const QList<const ConfigKey *> &AllKeys();
// The entry of section/key (any letter case); for a family section the family entry;
// nullptr for a key the table does not know.
const ConfigKey *Find(const QString &section, const QString &key);

// The default as text, computed ones included; and read as a bool or integer (false or 0
// when the text is not one).
QString DefaultText(const ConfigKey &key);
bool DefaultBool(const ConfigKey &key);
int DefaultInteger(const ConfigKey &key);

} // namespace Cfg
