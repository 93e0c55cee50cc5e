// The desktop session (XSMP, through libSM and libICE): a session manager
// (Xfce's, KDE's, GNOME's on X11) asks its clients to save themselves when
// the user logs out and starts them again at the next login. Saving
// stores what closing would store; Die closes every frame as
// WM_DELETE_WINDOW does; the restart command is the command line the clock
// was started with, run in the folder it was started in, so that the
// title and the dial name the same file again.
//
// Without SESSION_MANAGER in the environment there is no session to join.
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include "drivers/x11/x11_state.h"

namespace pm {

struct X11_session {
  SmcConn connection = nullptr;
  Input_sink* sink = nullptr;  // while messages are taken, to hand requests to
};

namespace {

// ICE reports a broken connection through process-wide handlers whose
// defaults end the process; the session ends instead (session_messages).
void ice_io_error(IceConn) {}
void ice_error(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}

std::vector<std::string> command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    out.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string current_folder() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

std::string user_name() {
  if (passwd* pw = getpwuid(getuid())) return pw->pw_name;
  return std::to_string(getuid());
}

// The properties a session manager restarts the clock from.
void tell_properties(SmcConn c) {
  std::vector<std::string> argv = command_line();
  if (argv.empty()) return;
  std::vector<SmPropValue> command;
  for (std::string& a : argv)
    command.push_back({static_cast<int>(a.size()), const_cast<char*>(a.data())});
  std::string folder = current_folder(), user = user_name(), pid = std::to_string(getpid());
  char style = SmRestartIfRunning;
  auto one = [](std::string& v) { return SmPropValue{static_cast<int>(v.size()), v.data()}; };
  SmPropValue program = one(argv[0]), dir = one(folder), uid = one(user), id = one(pid);
  SmPropValue hint{1, &style};
  auto prop = [](const char* name, const char* type, int n, SmPropValue* v) {
    return SmProp{const_cast<char*>(name), const_cast<char*>(type), n, v};
  };
  SmProp props[] = {
      prop(SmRestartCommand, SmLISTofARRAY8, static_cast<int>(command.size()), command.data()),
      prop(SmCloneCommand, SmLISTofARRAY8, static_cast<int>(command.size()), command.data()),
      prop(SmProgram, SmARRAY8, 1, &program),
      prop(SmCurrentDirectory, SmARRAY8, 1, &dir),
      prop(SmUserID, SmARRAY8, 1, &uid),
      prop(SmProcessID, SmARRAY8, 1, &id),
      prop(SmRestartStyleHint, SmCARD8, 1, &hint),
  };
  SmProp* list[sizeof props / sizeof props[0]];
  for (size_t i = 0; i < sizeof props / sizeof props[0]; ++i) list[i] = &props[i];
  SmcSetProperties(c, static_cast<int>(sizeof props / sizeof props[0]), list);
}

void save_yourself(SmcConn c, SmPointer data, int, Bool, int, Bool) {
  auto* session = static_cast<X11_session*>(data);
  tell_properties(c);
  if (session->sink) session->sink->save_requested();
  SmcSaveYourselfDone(c, True);
}

void die(SmcConn, SmPointer data) {
  auto* session = static_cast<X11_session*>(data);
  if (session->sink) session->sink->close_all_requested();
}

void save_complete(SmcConn, SmPointer) {}
void shutdown_cancelled(SmcConn, SmPointer) {}

}  // namespace

void open_session(X11_state& s) {
  const char* manager = std::getenv("SESSION_MANAGER");
  if (!manager || !*manager) return;
  IceSetIOErrorHandler(ice_io_error);
  IceSetErrorHandler(ice_error);
  auto* session = new X11_session;
  SmcCallbacks callbacks{};
  callbacks.save_yourself.callback = save_yourself;
  callbacks.save_yourself.client_data = session;
  callbacks.die.callback = die;
  callbacks.die.client_data = session;
  callbacks.save_complete.callback = save_complete;
  callbacks.save_complete.client_data = session;
  callbacks.shutdown_cancelled.callback = shutdown_cancelled;
  callbacks.shutdown_cancelled.client_data = session;
  char* id = nullptr;
  char error[256] = "";
  session->connection =
      SmcOpenConnection(nullptr, session, SmProtoMajor, SmProtoMinor,
                        SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
                            SmcShutdownCancelledProcMask,
                        &callbacks, nullptr, &id, sizeof error, error);
  if (id) free(id);
  if (!session->connection) {
    // The desktop works without us in its session; say why once.
    std::fprintf(stderr, "vorn: cannot join the desktop session: %s\n",
                 *error ? error : "no answer");
    delete session;
    return;
  }
  tell_properties(session->connection);
  s.session = session;
}

int session_fd(const X11_state& s) {
  if (!s.session) return -1;
  return IceConnectionNumber(SmcGetIceConnection(s.session->connection));
}

void session_messages(X11_state& s, Input_sink& sink) {
  X11_session* session = s.session;
  if (!session) return;
  session->sink = &sink;
  IceProcessMessagesStatus status =
      IceProcessMessages(SmcGetIceConnection(session->connection), nullptr, nullptr);
  session->sink = nullptr;
  // The manager went away: the clock goes on without a session.
  if (status == IceProcessMessagesIOError) close_session(s);
}

void close_session(X11_state& s) {
  X11_session* session = s.session;
  if (!session) return;
  SmcCloseConnection(session->connection, 0, nullptr);
  delete session;
  s.session = nullptr;
}

}  // namespace pm
