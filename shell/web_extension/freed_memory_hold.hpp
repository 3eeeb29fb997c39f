#pragma once
// While body bytes stream into a page, the engine's allocator is asked to keep the memory the
// collector frees rather than hand it back to the system a few hundred milliseconds later.
// Otherwise each new chunk lands in pages that must be faulted in and zeroed afresh, which
// costs more than the copy itself: a 200 MB body took about 20,000 page faults and half of
// the web process's time that way. The hold ends once no chunk has arrived for a while, so
// an idle page gives its memory back as before. Where the allocator's entry points are
// missing (another engine build), nothing changes.
#include <glib.h>

namespace ostrel::ext {

class FreedMemoryHold {
  public:
    using Hook = void (*)();

    // Looks the allocator's suspend and resume entry points up in the loaded engine.
    FreedMemoryHold();
    FreedMemoryHold(Hook suspend, Hook resume, guint quiet_ms);
    ~FreedMemoryHold();
    FreedMemoryHold(const FreedMemoryHold&) = delete;
    FreedMemoryHold& operator=(const FreedMemoryHold&) = delete;

    // A chunk is arriving: hold (if not already) until the stream has been quiet a while.
    void touch();
    bool held() const { return held_; }

  private:
    static gboolean on_tick(gpointer self);
    void release();

    Hook suspend_ = nullptr;
    Hook resume_ = nullptr;
    guint quiet_ms_ = 0;
    guint timer_ = 0;
    bool held_ = false;
    bool touched_ = false;
};

} // namespace ostrel::ext
