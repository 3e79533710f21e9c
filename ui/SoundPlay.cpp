#include "ui/SoundPlay.h"

#include "core/Globals.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <functional>

namespace {

constexpr int kWatchMs = 500;
constexpr int kStallMs = 4000;
constexpr int kMaxRestarts = 2;

// The one stream of the program and its repeat counters.
struct TStream
{
    QMediaPlayer *player = nullptr;
    QAudioOutput *output = nullptr;
    QPointer<TSoundPlay> owner;
    QString file;
    int limit = 0;
    int count = 0;
    bool finished = true;
    // Stall watch: an audio output that stops taking data never reports an end.
    QTimer *watch = nullptr;
    qint64 lastPosition = -1;
    int stalledMs = 0;
    int restarts = 0;

    void End()
    {
        finished = true;
        if (owner)
            emit owner->PlayEnded();
    }
};

void MakePlayer(TStream &s);
void WatchStall();

TStream &Stream()
{
    static TStream s;
    if (!s.player)
        MakePlayer(s);
    if (!s.watch) {
        s.watch = new QTimer(QCoreApplication::instance());
        s.watch->setInterval(kWatchMs);
        QObject::connect(s.watch, &QTimer::timeout, s.watch, &WatchStall);
    }
    return s;
}

// Starts the current file afresh on a new backend player.
void Restart(TStream &s)
{
    s.player->disconnect();
    s.player->stop();
    s.player->deleteLater();
    MakePlayer(s);
    s.player->setSource(QUrl::fromLocalFile(QFileInfo(s.file).absoluteFilePath()));
    s.player->play();
}

void WatchStall()
{
    TStream &s = Stream();
    if (s.finished) {
        s.watch->stop();
        return;
    }
    const qint64 pos = s.player->position();
    if (s.player->playbackState() != QMediaPlayer::PlayingState || pos != s.lastPosition) {
        s.lastPosition = pos;
        s.stalledMs = 0;
        return;
    }
    s.stalledMs += kWatchMs;
    if (s.stalledMs < kStallMs)
        return;
    s.stalledMs = 0;
    s.lastPosition = -1;
    if (++s.restarts > kMaxRestarts) {
        WriteLog(QStringLiteral("播放声音文件出错! ") + s.file + QStringLiteral(" 声音输出没有响应"));
        s.player->stop();
        s.End();
        return;
    }
    Restart(s);
}

void MakePlayer(TStream &s)
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    s.player = new QMediaPlayer(QCoreApplication::instance());
    s.output = new QAudioOutput(s.player);
    s.player->setAudioOutput(s.output);
    QObject::connect(s.player, &QMediaPlayer::mediaStatusChanged, s.player, [](QMediaPlayer::MediaStatus st) {
        TStream &t = Stream();
        if (st != QMediaPlayer::EndOfMedia || t.finished)
            return;
        ++t.count;
        if (t.count < t.limit) {
            t.player->setPosition(0);
            t.player->play();
        } else {
            t.End();
        }
    });
    QObject::connect(s.player, &QMediaPlayer::errorOccurred, s.player, [](QMediaPlayer::Error, const QString &message) {
        TStream &t = Stream();
        if (t.finished)
            return;
        WriteLog(QStringLiteral("播放声音文件出错! ") + t.file + QStringLiteral(" ") + message);
        t.End();
    });
}

// Runs the message loop until `done`, the program closing, or `limitMs` (when not -1).
void WaitUntil(const std::function<bool()> &done, qint64 limitMs = -1)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || AppClosing || (limitMs >= 0 && clock.elapsed() > limitMs))
            loop.quit();
    });
    poll.start(20);
    if (!done())
        loop.exec();
}

} // namespace

TSoundPlay::TSoundPlay(QObject *parent) : QObject(parent) {}

TSoundPlay::~TSoundPlay()
{
    WaitUntil([this] { return IsFinished(); });
    TStream &s = Stream();
    if (s.owner == this)
        s.owner = nullptr;
}

bool TSoundPlay::Play(const QString &file, int times)
{
    TStream &s = Stream();
    s.count = 0;
    s.limit = 0;
    if (!QFileInfo(file).isFile()) {
        if (s.owner == this || !s.owner)
            s.finished = true;
        return false;
    }
    // The stream changes hands: whoever played before stops here.
    s.finished = true;
    s.player->stop();
    s.owner = this;
    s.file = file;
    s.limit = times <= 0 ? 65535 : times;
    // The backend keeps its error state after a file it could not decode: start afresh.
    if (s.player->error() != QMediaPlayer::NoError) {
        s.player->disconnect();
        s.player->deleteLater();
        MakePlayer(s);
    }
    // A file the backend cannot decode ends the play later through errorOccurred. The
    // same file again is loaded afresh: a stopped stream of it may never report its end.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (s.player->source() == url)
        s.player->setSource(QUrl());
    s.player->setSource(url);
    if (s.player->error() != QMediaPlayer::NoError) {
        WriteLog(QStringLiteral("播放声音文件出错! ") + file + QStringLiteral(" ") + s.player->errorString());
        return false;
    }
    s.finished = false;
    s.lastPosition = -1;
    s.stalledMs = 0;
    s.restarts = 0;
    s.watch->start();
    s.player->play();
    return true;
}

void TSoundPlay::Stop()
{
    TStream &s = Stream();
    if (s.owner != this)
        return;
    s.finished = true;
    s.player->stop();
}

bool TSoundPlay::PlayAndWait(const QString &file, int times)
{
    if (!Play(file, times))
        return false;
    WaitUntil([this] { return IsFinished(); });
    return true;
}

bool TSoundPlay::IsFinished() const
{
    const TStream &s = Stream();
    return s.owner != this || s.finished;
}

bool TSoundPlay::Finished() { return Stream().finished; }

int TSoundPlay::PlayedCount() { return Stream().count; }

// ---- beeper ----

namespace {

QAudioSink *StartTone(int frequency, int durationMs)
{
    if (frequency <= 0 || durationMs <= 0)
        return nullptr;
    QAudioFormat fmt;
    fmt.setSampleRate(44100);
    fmt.setChannelCount(1);
    fmt.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    const qint64 samples = qint64(fmt.sampleRate()) * durationMs / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    auto *data = reinterpret_cast<qint16 *>(pcm.data());
    // A square-ish tone like the beeper, softened so it does not click at the edges.
    const int ramp = qMin<qint64>(samples / 4, 220);
    for (qint64 i = 0; i < samples; ++i) {
        const double phase = std::sin(2 * M_PI * frequency * double(i) / fmt.sampleRate());
        double v = std::tanh(4 * phase) * 0.4;
        if (i < ramp)
            v *= double(i) / ramp;
        else if (i >= samples - ramp)
            v *= double(samples - i) / ramp;
        data[i] = qint16(v * 32767);
    }
    auto *sink = new QAudioSink(device, fmt, QCoreApplication::instance());
    auto *buffer = new QBuffer(sink);
    buffer->setData(pcm);
    buffer->open(QIODevice::ReadOnly);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State st) {
        if (st == QAudio::IdleState || st == QAudio::StoppedState) {
            sink->disconnect();
            sink->stop();
            sink->deleteLater();
        }
    });
    sink->start(buffer);
    return sink;
}

} // namespace

void SpeakerBeep(int frequency, int durationMs) { StartTone(frequency, durationMs); }

void SpeakerBeepWait(int frequency, int durationMs)
{
    QPointer<QAudioSink> sink = StartTone(frequency, durationMs);
    if (!sink)
        return;
    // The sink deletes itself once the tone has been played.
    WaitUntil([&] { return sink.isNull(); }, durationMs + 2000);
}
