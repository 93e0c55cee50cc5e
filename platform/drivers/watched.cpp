// Descriptors of the window layer's, looked at by a driver that never blocks.
#include <poll.h>

#include <vector>

#include "drivers/driver.h"

namespace pm {

// Readable includes a hang-up or an error: a read then does not block
// either, and says what happened.
constexpr short kReadable = POLLIN | POLLHUP | POLLERR;

bool mark_ready_now(std::span<Watched> watched) {
  std::vector<pollfd> polled;
  polled.reserve(watched.size());
  for (const Watched& w : watched) polled.push_back({w.fd, POLLIN, 0});
  if (polled.empty() || poll(polled.data(), polled.size(), 0) <= 0) return false;
  bool any = false;
  for (size_t i = 0; i < watched.size(); ++i)
    if (polled[i].revents & kReadable) watched[i].ready = any = true;
  return any;
}

}  // namespace pm
