// A small XSMP session manager for the tests, on the local ICE transport
// only. It prints "SESSION_MANAGER=<ids>" once it listens; then, for the
// one client that registers, every property it is told ("property NAME
// value..." after each change) and what the client answers. SIGUSR1 asks
// the client to save itself (as at a logout), SIGUSR2 tells it to die;
// the manager prints "saved 1" (or 0) and "closed", and ends once the
// client has gone.
//
//   xsmp_manager
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

// libICE's own switch for the transports it listens on: the tests use no
// network, only the local socket.
extern "C" int _IceTransNoListen(const char* protocol);

namespace {

int signal_pipe[2] = {-1, -1};
SmsConn client = nullptr;
IceConn client_ice = nullptr;
bool client_gone = false;

void on_signal(int number) {
  char c = static_cast<char>(number);
  [[maybe_unused]] ssize_t n = write(signal_pipe[1], &c, 1);
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

Status register_client(SmsConn c, SmPointer, char* previous) {
  char* id = SmsGenerateClientID(c);
  Status ok = SmsRegisterClientReply(c, id);
  say(std::string("registered") + (previous ? " again" : ""));
  std::free(id);
  if (previous) std::free(previous);
  return ok;
}

void set_properties(SmsConn, SmPointer, int count, SmProp** props) {
  for (int i = 0; i < count; ++i) {
    std::string line = std::string("property ") + props[i]->name;
    for (int v = 0; v < props[i]->num_vals; ++v) {
      const SmPropValue& value = props[i]->vals[v];
      if (std::string(props[i]->type) == SmCARD8)
        line += " " + std::to_string(*static_cast<unsigned char*>(value.value));
      else line += " " + std::string(static_cast<char*>(value.value), value.length);
    }
    say(line);
    SmFreeProperty(props[i]);
  }
  std::free(props);
}

void save_yourself_done(SmsConn c, SmPointer, Bool success) {
  say(std::string("saved ") + (success ? "1" : "0"));
  SmsSaveComplete(c);
}

void close_connection(SmsConn c, SmPointer, int count, char** reasons) {
  SmFreeReasons(count, reasons);
  IceConn ice = SmsGetIceConnection(c);
  SmsCleanUp(c);
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  client = nullptr;
  client_ice = nullptr;
  client_gone = true;
  say("closed");
}

void interact_request(SmsConn, SmPointer, int) {}
void interact_done(SmsConn, SmPointer, Bool) {}
void save_yourself_request(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void save_yourself_phase2_request(SmsConn, SmPointer) {}
void delete_properties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}
void get_properties(SmsConn c, SmPointer) { SmsReturnProperties(c, 0, nullptr); }

Status new_client(SmsConn c, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**) {
  client = c;
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  cb->register_client.callback = register_client;
  cb->interact_request.callback = interact_request;
  cb->interact_done.callback = interact_done;
  cb->save_yourself_request.callback = save_yourself_request;
  cb->save_yourself_phase2_request.callback = save_yourself_phase2_request;
  cb->save_yourself_done.callback = save_yourself_done;
  cb->close_connection.callback = close_connection;
  cb->set_properties.callback = set_properties;
  cb->delete_properties.callback = delete_properties;
  cb->get_properties.callback = get_properties;
  return 1;
}

Bool any_host(char*) { return True; }

// ICE's own handler for a broken connection ends the process.
void ice_io_error(IceConn) {}

}  // namespace

int main() {
  if (pipe(signal_pipe) != 0) return 1;
  signal(SIGUSR1, on_signal);
  signal(SIGUSR2, on_signal);
  signal(SIGPIPE, SIG_IGN);
  IceSetIOErrorHandler(ice_io_error);
  char error[256] = "";
  if (!SmsInitialize("vorn-tests", "1", new_client, nullptr, any_host, sizeof error, error)) {
    std::fprintf(stderr, "xsmp_manager: %s\n", error);
    return 1;
  }
  _IceTransNoListen("tcp");
  int count = 0;
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&count, &listeners, sizeof error, error) || count == 0) {
    std::fprintf(stderr, "xsmp_manager: %s\n", error);
    return 1;
  }
  for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], any_host);
  char* ids = IceComposeNetworkIdList(count, listeners);
  say(std::string("SESSION_MANAGER=") + ids);
  std::free(ids);

  while (!client_gone) {
    std::vector<pollfd> fds;
    fds.push_back({signal_pipe[0], POLLIN, 0});
    for (int i = 0; i < count; ++i)
      fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
    if (client_ice) fds.push_back({IceConnectionNumber(client_ice), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      char c = 0;
      if (read(signal_pipe[0], &c, 1) == 1 && client) {
        if (c == SIGUSR1) SmsSaveYourself(client, SmSaveLocal, True, SmInteractStyleNone, False);
        if (c == SIGUSR2) SmsDie(client);
      }
    }
    for (int i = 0; i < count; ++i) {
      if (!(fds[1 + i].revents & POLLIN)) continue;
      IceAcceptStatus status;
      IceConn ice = IceAcceptConnection(listeners[i], &status);
      if (!ice) continue;
      // Finish the ICE handshake before the connection is used.
      while (IceConnectionStatus(ice) == IceConnectPending)
        if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) break;
      if (IceConnectionStatus(ice) == IceConnectAccepted) client_ice = ice;
    }
    if (client_ice && fds.back().fd == IceConnectionNumber(client_ice) && fds.back().revents) {
      if (IceProcessMessages(client_ice, nullptr, nullptr) == IceProcessMessagesIOError) {
        say("closed");
        break;
      }
    }
  }
  IceFreeListenObjs(count, listeners);
  return 0;
}
