#pragma once
// The bridge's fast way for bytes: a Unix socket in a private directory (mode 0700),
// reached only by the extension the shell loads into its own web processes. The web
// engine's loader moves a custom-scheme or loopback response into the page far slower
// than the network delivers it; over this socket the extension reads a body chunk
// straight into the page's Uint8Array.
//
// The socket's path and a random secret of this run reach the web processes as the
// extension's initialization data, never a page. A connection must open with the secret
// (see socket_frame.hpp); each call then names its page by the web engine's page id,
// which the shell maps to its window before the bridge's usual permission check.
#include "bridge.hpp"
#include "socket_frame.hpp"
#include "socket_io.hpp"

#include <map>
#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace ostrel {

class Shell;

class BridgeSocket {
  public:
    explicit BridgeSocket(Shell& shell) : shell_(shell) {}
    ~BridgeSocket();
    BridgeSocket(const BridgeSocket&) = delete;
    BridgeSocket& operator=(const BridgeSocket&) = delete;

    // Listens; false when it cannot (the pages then keep to the loopback channel).
    bool install();
    // Loads the extension into the web processes of `context` and tells it how to reach
    // the socket. False when the socket is off or the extension is not found.
    bool attach(WebKitWebContext* context);

    class Peer;

  private:
    static gboolean on_accept(gint fd, GIOCondition, gpointer self);
    void drop(Peer* peer);
    void serve(Peer& peer, frame::Request request);

    Shell& shell_;
    std::string dir_;
    std::string path_;
    std::string secret_;
    WatchedSocket listener_;
    std::map<Peer*, std::shared_ptr<Peer>> peers_;
};

// Where the extension is: OSTREL_WEB_EXTENSION_DIR when set (empty: none), else beside the
// executable (a build tree), else the installed library directory. Empty when not found.
std::string web_extension_dir();

} // namespace ostrel
