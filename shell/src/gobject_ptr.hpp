#pragma once
// Owning pointers for GLib types, so every reference is released exactly once.
#include <glib-object.h>
#include <memory>

namespace ostrel {

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p)
            g_object_unref(p);
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GBytesUnref {
    void operator()(GBytes* p) const {
        if (p)
            g_bytes_unref(p);
    }
};
using BytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorFree {
    void operator()(GError* e) const {
        if (e)
            g_error_free(e);
    }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Takes a new reference: for objects that are borrowed from a callback.
template <typename T> GObjectPtr<T> ref_object(T* p) {
    return GObjectPtr<T>(static_cast<T*>(g_object_ref(p)));
}

} // namespace ostrel
