// A drag source for the window tests: drops files on a window by the XDND protocol, as a file
// manager does (xdotool cannot drop). The pointer's part is left out: the source tells the
// target where the drop is, as XDND has it do.
// Usage: xdnd_drop WINDOW X Y FILE... (X, Y in the window's coordinates). Exit code 0 when the
// target took the drop and said it finished, 1 when it refused it or did not answer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Both are set near the start of main, before the first call that needs them. Nothing closes the
// connection: the window and the selection it owns last until the process exits.
Display* display = nullptr;
Window source = 0;

Atom Intern(const char* name) {
  return XInternAtom(display, name, False);
}

// Format 32 data travels as longs, even where a long has 64 bits. With no event mask the server
// hands the message to the client that created the target window. The flush matters, since the
// request could otherwise sit in Xlib's buffer.
void SendTo(Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  const long l[] = {l0, l1, l2, l3, l4};
  for (int i = 0; i < 5; ++i)
    event.xclient.data.l[i] = l[i];
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// The next event for our window within seconds; false when none came.
bool NextEvent(XEvent& event, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // XPending comes before poll because events Xlib has already read into its queue no longer make
  // the socket readable. The deadline is fixed, so a wake-up that brings no event does not
  // lengthen the wait.
  while (!XPending(display)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  XNextEvent(display, &event);
  return true;
}

std::string UriList(int count, char** files) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    list += "file://";
    for (const char* c = files[i]; *c != '\0'; ++c) {
      // Unsigned, so that a UTF-8 byte such as C3 prints as %C3 and not as a sign-extended int.
      const unsigned char u = static_cast<unsigned char>(*c);
      if (u <= ' ' || u == '%' || u >= 127) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", u);
        list += escape;
      } else {
        list += *c;
      }
    }
    list += "\r\n";
  }
  return list;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: xdnd_drop WINDOW X Y FILE...\n");
    return 2;
  }
  display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  // Base 0 takes the window id in decimal or, with 0x, in hexadecimal.
  const Window target = std::strtoul(argv[1], nullptr, 0);
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const std::string list = UriList(argc - 4, argv + 4);
  const Window root = DefaultRootWindow(display);
  source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom aware = Intern("XdndAware"), selection = Intern("XdndSelection");
  const Atom uri_list = Intern("text/uri-list"), copy = Intern("XdndActionCopy");

  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long version = 0;
  if (XGetWindowProperty(display, target, aware, 0, 1, False, XA_ATOM, &type, &format, &items,
                         &after, &data) == Success &&
      data != nullptr && items == 1) {
    // Xlib returns format 32 items as longs. Without the property the version stays 0 and is
    // refused below.
    version = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) XFree(data);
  if (version < 2) {
    std::fprintf(stderr, "xdnd_drop: the window takes no drops (XdndAware %ld)\n", version);
    return 1;
  }
  version = version > 5 ? 5 : version;

  // Owned before the drop is announced, because the target fetches the file list from this
  // selection's owner.
  XSetSelectionOwner(display, selection, source, CurrentTime);
  // The version sits in the top byte, so 5 gives 0x05000000. The clear low bit says the types are
  // all listed here, in the last three values.
  SendTo(target, Intern("XdndEnter"), static_cast<long>(source), version << 24,
         static_cast<long>(uri_list), 0, 0);
  int root_x = 0, root_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, target, root, x, y, &root_x, &root_y, &child);
  // The position is in root coordinates, x in the high 16 bits: 300, 200 is sent as 19661000.
  SendTo(target, Intern("XdndPosition"), static_cast<long>(source), 0,
         (static_cast<long>(root_x) << 16) | root_y, CurrentTime, static_cast<long>(copy));

  const Atom status = Intern("XdndStatus"), finished = Intern("XdndFinished");
  XEvent event;
  bool accepted = false;
  // Other events are dropped, and each one starts a new 5 second wait. Silence leaves accepted
  // false, the same as a refusal.
  while (NextEvent(event, 5)) {
    if (event.type == ClientMessage && event.xclient.message_type == status) {
      accepted = (event.xclient.data.l[1] & 1) != 0;
      break;
    }
  }
  if (!accepted) {
    SendTo(target, Intern("XdndLeave"), static_cast<long>(source), 0, 0, 0, 0);
    std::fprintf(stderr, "xdnd_drop: the window refused the drop\n");
    return 1;
  }
  SendTo(target, Intern("XdndDrop"), static_cast<long>(source), 0, CurrentTime, 0, 0);
  // The target asks for the list before it finishes, so requests are served while waiting.
  while (NextEvent(event, 5)) {
    if (event.type == ClientMessage && event.xclient.message_type == finished) return 0;
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // None tells the requestor it gets nothing; only a request for the list, once that is stored
    // on its window, names a property.
    reply.property = None;
    if (request.selection == selection && request.target == uri_list) {
      XChangeProperty(display, request.requestor, request.property, uri_list, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()),
                      static_cast<int>(list.size()));
      reply.property = request.property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
  }
  std::fprintf(stderr, "xdnd_drop: the window did not finish the drop\n");
  return 1;
}
