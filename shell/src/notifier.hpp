#pragma once
// Desktop notifications through the freedesktop notification service.
#include <functional>
#include <string>

namespace ostrel {

class Notifier {
  public:
    ~Notifier();
    void install(const std::string& app_name);
    // Shown from a worker thread, as the service may be slow or absent; `done`
    // runs on the main thread with an empty string on success.
    void notify(const std::string& title, const std::string& body,
                std::function<void(std::string error)> done);

  private:
    bool initialised_ = false;
};

} // namespace ostrel
