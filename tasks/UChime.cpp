#include "tasks/UChime.h"

#include "core/UCfgMgr.h"
#include "tasks/TaskItem.h"
#include "tasks/UExtLibs.h"

TReportThd::TReportThd(IChimeSounds *sounds, IChimeVolume *volume, const QString &appPath, const QDateTime &now) :
    m_sounds(sounds), m_volume(volume), m_appPath(appPath), m_now(now)
{}

void TReportThd::Voice(const QString &name)
{
    m_sounds->PlayVoice(m_appPath + QStringLiteral("Sounds/") + Scheme + QLatin1Char('/') + name);
}

void TReportThd::Speak(const QString &number, QChar kind)
{
    const QChar d1 = number.at(0), d2 = number.at(1);
    if (number == QLatin1String("00") || (kind == QLatin1Char('M') && d1 == QLatin1Char('0')))
        Voice(QStringLiteral("T00.wav"));
    if (d1 >= QLatin1Char('2'))
        Voice(QStringLiteral("T0") + d1 + QStringLiteral(".wav"));
    if (d1 > QLatin1Char('0'))
        Voice(QStringLiteral("T10.wav"));
    if (d2 > QLatin1Char('0'))
        Voice(QStringLiteral("T0") + d2 + QStringLiteral(".wav"));
    Voice(kind == QLatin1Char('H') ? QStringLiteral("TH.wav") : QStringLiteral("TM.wav"));
}

void TReportThd::Play()
{
    int saved = 0;
    bool restore = false;
    if (VolLimit && m_volume) {
        // Only a volume that could be read is put back afterwards.
        restore = m_volume->GetVol(saved);
        m_volume->SetVol(SonquilVolumeOf(qBound(0, Volume, 100)));
    }
    const int hour = m_now.time().hour();
    if (Stars) {
        m_sounds->PlayFile(m_appPath + QStringLiteral("Sounds/Stars/T") +
                               QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')) + QStringLiteral(".wma"),
                           1);
    } else {
        switch (Type) {
        case 0: {
            const int h = !Is24 && hour > 12 ? hour - 12 : hour;
            Speak(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), QLatin1Char('H'));
            const QString minute = QStringLiteral("%1").arg(m_now.time().minute(), 2, 10, QLatin1Char('0'));
            if (minute != QLatin1String("00"))
                Speak(minute, QLatin1Char('M'));
            break;
        }
        case 1: {
            int n = hour > 12 ? hour - 12 : hour;
            if (n == 0)
                n = 12;
            m_sounds->PlayFile(m_appPath + QStringLiteral("Sounds/Knock/") + Scheme, Preview || HalfHour ? 1 : n);
            break;
        }
        case 2: m_sounds->Beep(Frequency, Duration); break;
        case 3: m_sounds->PlayFile(SoundFile, 1); break;
        default: break;
        }
    }
    if (restore)
        m_volume->SetVol(saved);
}

TChime::TChime(TCfgMgr *cfg, IChimeSounds *sounds, IChimeVolume *volume, const QString &appPath) :
    Now([] { return QDateTime::currentDateTime(); }), m_cfg(cfg), m_sounds(sounds), m_volume(volume), m_appPath(appPath)
{}

void TChime::ChimeCheck()
{
    const QDateTime now = Now();
    const QString m = QStringLiteral("%1").arg(now.time().minute(), 2, 10, QLatin1Char('0'));
    if (m == LastMinute)
        return;
    LastMinute = m;
    if (!m_cfg || m_busy)
        return;
    const int h = now.time().hour();
    if (m_cfg->ReadBool(Cfg::ReportRLimit)) {
        // A hand-edited bound that is not a number leaves that side open.
        const int from = TaskInt(m_cfg->ReadString(Cfg::ReportRLimit1), 0);
        const int to = TaskInt(m_cfg->ReadString(Cfg::ReportRLimit2), 24);
        if (h < from || h > to)
            return;
    }
    if (m_cfg->ReadBool(Cfg::GeneralPause))
        return;
    if (m_cfg->ReadBool(Cfg::ReportZDBS) && m == QLatin1String("00")) {
        if (m_cfg->ReadBool(Cfg::ReportUseStars))
            ChimeStars();
        else
            ChimeNow(false);
    }
    if (m_cfg->ReadBool(Cfg::ReportBDBS) && m == QLatin1String("30"))
        ChimeNow(true);
}

void TChime::ChimeNow(bool halfHour) { Announce(halfHour, false); }

void TChime::ChimeStars() { Announce(false, true); }

void TChime::Announce(bool halfHour, bool stars)
{
    if (!m_sounds)
        return;
    TReportThd p(m_sounds, m_volume, m_appPath, Now());
    if (m_cfg) {
        p.VolLimit = m_cfg->ReadBool(Cfg::ReportIsVolLimit);
        p.Volume = m_cfg->ReadInteger(Cfg::ReportReportVol);
        p.Type = m_cfg->ReadInteger(Cfg::ReportType);
        p.Is24 = m_cfg->ReadBool(Cfg::ReportIs24);
        p.Scheme = m_cfg->ReadString(Cfg::ReportSndSchemesText);
        p.Frequency = m_cfg->ReadInteger(Cfg::ReportFrq);
        p.Duration = m_cfg->ReadInteger(Cfg::ReportDur);
        p.SoundFile = m_cfg->ReadString(Cfg::ReportSndFile);
    } else {
        p.Scheme = Cfg::DefaultText(Cfg::ReportSndSchemesText);
    }
    p.HalfHour = halfHour;
    p.Stars = stars;
    m_busy = true;
    p.Play();
    m_busy = false;
}
