// Master volume of the default output (PulseAudio or PipeWire's pulse server).
// The volume scale is 0..65535 (unsigned 16-bit); 65535 is the sink's 100 %.
// Every export answers a negative number when the sound server cannot be reached or
// refuses the change, so the caller can report the failure.
#include <pulse/pulseaudio.h>

#include <cmath>
#include <cstring>
#include <string>

#define SONQUIL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr double ScaleMax = 65535.0;

class Connection
{
public:
    Connection()
    {
        m_loop = pa_mainloop_new();
        if (!m_loop)
            return;
        m_ctx = pa_context_new(pa_mainloop_get_api(m_loop), "Horalune");
        if (!m_ctx)
            return;
        if (pa_context_connect(m_ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        for (;;) {
            const pa_context_state_t s = pa_context_get_state(m_ctx);
            if (s == PA_CONTEXT_READY) {
                m_ready = true;
                return;
            }
            if (!PA_CONTEXT_IS_GOOD(s) || pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                return;
        }
    }
    ~Connection()
    {
        if (m_ctx) {
            pa_context_disconnect(m_ctx);
            pa_context_unref(m_ctx);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }
    bool Ready() const { return m_ready; }
    pa_context *Ctx() const { return m_ctx; }

    // Runs the loop until the operation is done; false when the connection broke.
    bool Wait(pa_operation *op)
    {
        if (!op)
            return false;
        bool ok = true;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0 || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_ctx))) {
                ok = false;
                break;
            }
        }
        pa_operation_unref(op);
        return ok;
    }

private:
    pa_mainloop *m_loop = nullptr;
    pa_context *m_ctx = nullptr;
    bool m_ready = false;
};

struct SinkState
{
    bool found = false;
    std::string name;
    pa_cvolume volume{};
    bool muted = false;
};

bool DefaultSink(Connection &c, SinkState &out)
{
    std::string name;
    auto onServer = [](pa_context *, const pa_server_info *info, void *user) {
        if (info && info->default_sink_name)
            *static_cast<std::string *>(user) = info->default_sink_name;
    };
    if (!c.Wait(pa_context_get_server_info(c.Ctx(), onServer, &name)) || name.empty())
        return false;
    auto onSink = [](pa_context *, const pa_sink_info *info, int eol, void *user) {
        auto *s = static_cast<SinkState *>(user);
        if (eol || !info)
            return;
        s->found = true;
        s->name = info->name;
        s->volume = info->volume;
        s->muted = info->mute != 0;
    };
    if (!c.Wait(pa_context_get_sink_info_by_name(c.Ctx(), name.c_str(), onSink, &out)))
        return false;
    return out.found;
}

// Waits for a set operation and tells whether the server accepted it.
bool Accepted(Connection &c,
              pa_operation *(*start)(pa_context *, const char *, const void *, pa_context_success_cb_t, void *),
              const char *sink, const void *value)
{
    int success = 0;
    auto onDone = [](pa_context *, int ok, void *user) { *static_cast<int *>(user) = ok; };
    return c.Wait(start(c.Ctx(), sink, value, onDone, &success)) && success;
}

pa_operation *StartSetVolume(pa_context *ctx, const char *sink, const void *value, pa_context_success_cb_t cb,
                             void *user)
{
    return pa_context_set_sink_volume_by_name(ctx, sink, static_cast<const pa_cvolume *>(value), cb, user);
}

pa_operation *StartSetMute(pa_context *ctx, const char *sink, const void *value, pa_context_success_cb_t cb, void *user)
{
    return pa_context_set_sink_mute_by_name(ctx, sink, *static_cast<const int *>(value), cb, user);
}

} // namespace

// The master volume, 0..65535; negative on failure.
SONQUIL_EXPORT int GetVol(int /*line*/)
{
    Connection c;
    SinkState sink;
    if (!c.Ready() || !DefaultSink(c, sink))
        return -1;
    const double v = std::round(double(pa_cvolume_max(&sink.volume)) * ScaleMax / PA_VOLUME_NORM);
    return int(v > ScaleMax ? ScaleMax : v);
}

// Sets every channel of the default output; values above 65535 are taken as 65535.
SONQUIL_EXPORT int SetVol(int /*line*/, int volume)
{
    if (volume < 0)
        volume = 0;
    if (volume > int(ScaleMax))
        volume = int(ScaleMax);
    Connection c;
    SinkState sink;
    if (!c.Ready() || !DefaultSink(c, sink))
        return -1;
    pa_cvolume cv = sink.volume;
    pa_cvolume_set(&cv, cv.channels ? cv.channels : 1,
                   pa_volume_t(std::lround(double(volume) * PA_VOLUME_NORM / ScaleMax)));
    return Accepted(c, StartSetVolume, sink.name.c_str(), &cv) ? 0 : -1;
}

SONQUIL_EXPORT int SetVolMute(int /*line*/, int mute)
{
    Connection c;
    SinkState sink;
    if (!c.Ready() || !DefaultSink(c, sink))
        return -1;
    const int on = mute ? 1 : 0;
    return Accepted(c, StartSetMute, sink.name.c_str(), &on) ? 0 : -1;
}

// 1 when muted, 0 when not; negative on failure.
SONQUIL_EXPORT int GetVolMute(int /*line*/)
{
    Connection c;
    SinkState sink;
    if (!c.Ready() || !DefaultSink(c, sink))
        return -1;
    return sink.muted ? 1 : 0;
}
