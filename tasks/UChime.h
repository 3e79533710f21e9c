// The time chime: the check run by the one-second tick and the player that speaks the
// hour, strikes the bell, beeps or plays a file. QtCore only: the sounds, the master
// volume and the clock come from outside.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class TCfgMgr;

// How the chime makes its sounds. Every call returns once the sound has ended.
class IChimeSounds
{
public:
    virtual ~IChimeSounds() = default;
    // One voice word of a scheme (a short WAV file).
    virtual void PlayVoice(const QString &file) = 0;
    // A star voice, a bell or the user's file, `times` times in a row.
    virtual void PlayFile(const QString &file, int times) = 0;
    virtual void Beep(int frequency, int durationMs) = 0;
};

// The system master volume (channel 0) through the volume library.
class IChimeVolume
{
public:
    virtual ~IChimeVolume() = default;
    // 0..65535. False when the library or the call is not there (the volume is then
    // not put back afterwards).
    virtual bool GetVol(int &volume) = 0;
    virtual void SetVol(int volume) = 0;
};

// One announcement: the fields are set by the caller, then Play.
class TReportThd
{
public:
    TReportThd(IChimeSounds *sounds, IChimeVolume *volume, const QString &appPath, const QDateTime &now);

    bool Stars = false;
    bool Is24 = true;
    bool VolLimit = false;
    int Type = 0; // 0 voice, 1 bell, 2 beep, 3 sound file
    int Frequency = 200;
    int Duration = 100;
    int Volume = 10; // the chime volume, percent of the full master volume
    QString Scheme;  // voice-scheme folder (type 0) or bell file (type 1)
    QString SoundFile;
    bool Preview = false;  // strike the bell once
    bool HalfHour = false; // strike the bell once

    void Play();

private:
    void Speak(const QString &number, QChar kind);
    void Voice(const QString &name);

    IChimeSounds *m_sounds;
    IChimeVolume *m_volume;
    QString m_appPath;
    QDateTime m_now;
};

class TChime
{
public:
    TChime(TCfgMgr *cfg, IChimeSounds *sounds, IChimeVolume *volume, const QString &appPath);

    // Present time; the system clock by default.
    std::function<QDateTime()> Now;

    // The check of the one-second tick.
    void ChimeCheck();
    // Announces the present time by the chosen type (the half-hour flag strikes once).
    void ChimeNow(bool halfHour);
    // The star voice of the present hour.
    void ChimeStars();

    // The two-digit minute of the last check; empty before the first.
    QString LastMinute;

private:
    void Announce(bool halfHour, bool stars);

    TCfgMgr *m_cfg;
    IChimeSounds *m_sounds;
    IChimeVolume *m_volume;
    QString m_appPath;
    // An announcement in progress: the tick keeps running while it plays.
    bool m_busy = false;
};
