#include "freed_memory_hold.hpp"

#include <dlfcn.h>
#include <utility>

namespace ostrel::ext {

namespace {

// The allocator returns memory that has stayed free for 300 ms; a second of quiet means the
// stream has ended or stalled.
constexpr guint kQuietMs = 1000;

FreedMemoryHold::Hook engine_hook(const char* name) {
    return reinterpret_cast<FreedMemoryHold::Hook>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

FreedMemoryHold::FreedMemoryHold()
    : FreedMemoryHold(engine_hook("pas_scavenger_suspend"), engine_hook("pas_scavenger_resume"),
                      kQuietMs) {}

FreedMemoryHold::FreedMemoryHold(Hook suspend, Hook resume, guint quiet_ms) : quiet_ms_(quiet_ms) {
    // Both or neither: a suspend that cannot be undone would keep every freed byte for good.
    if (suspend && resume) {
        suspend_ = suspend;
        resume_ = resume;
    }
}

FreedMemoryHold::~FreedMemoryHold() {
    release();
}

void FreedMemoryHold::touch() {
    if (!suspend_)
        return;
    touched_ = true;
    if (held_)
        return;
    suspend_();
    held_ = true;
    // One timer for the whole stream rather than one per chunk: each tick checks whether a
    // chunk came since the last one.
    timer_ = g_timeout_add(quiet_ms_, on_tick, this);
}

gboolean FreedMemoryHold::on_tick(gpointer self) {
    auto* hold = static_cast<FreedMemoryHold*>(self);
    if (std::exchange(hold->touched_, false))
        return G_SOURCE_CONTINUE;
    hold->timer_ = 0;
    hold->release();
    return G_SOURCE_REMOVE;
}

void FreedMemoryHold::release() {
    if (timer_) {
        g_source_remove(timer_);
        timer_ = 0;
    }
    if (held_) {
        resume_();
        held_ = false;
    }
    touched_ = false;
}

} // namespace ostrel::ext
