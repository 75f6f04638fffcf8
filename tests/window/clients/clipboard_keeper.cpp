// A clipboard manager for the window tests, as desktops run one: it owns CLIPBOARD_MANAGER,
// and when a program that leaves asks it to keep its clipboard (SAVE_TARGETS) it copies the
// image/png from that program (in a MULTIPLE request, as desktops' managers ask); once the
// program's selection is gone it owns CLIPBOARD itself and serves the copy. Prints "kept N bytes"
// when it has taken a copy. Runs until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

Display* display = nullptr;
Window window = 0;
Atom clipboard, manager, save_targets, targets, png, property, png_property;
std::vector<unsigned char> kept;

// The next event of a type for our window within seconds; other events are answered or
// dropped meanwhile by the caller's loop, so only selection replies are waited for here.
bool WaitNotify(XEvent& event, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
}

// Read and deleted from our window; empty when it is not there.
std::vector<unsigned char> TakeProperty(Atom name, Atom& type) {
  std::vector<unsigned char> bytes;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                         &items, &after, &data) == Success &&
      data != nullptr) {
    const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    bytes.assign(data, data + items * unit);
  }
  if (data != nullptr) XFree(data);
  return bytes;
}

// As desktop managers copy: every target in one MULTIPLE request, here the one image/png.
void CopyFromOwner() {
  const Atom pairs[] = {png, png_property};
  XChangeProperty(display, window, property, XInternAtom(display, "ATOM_PAIR", False), 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(pairs), 2);
  XConvertSelection(display, clipboard, XInternAtom(display, "MULTIPLE", False), property, window,
                    CurrentTime);
  XFlush(display);
  XEvent event;
  if (!WaitNotify(event, 5) || event.xselection.property == None) return;
  Atom type = None;
  const std::vector<unsigned char> answered = TakeProperty(property, type);
  if (answered.size() != 2 * sizeof(long) ||
      reinterpret_cast<const long*>(answered.data())[1] == None) {
    std::printf("the owner refused image/png in MULTIPLE\n");
    std::fflush(stdout);
    return;
  }
  std::vector<unsigned char> picture = TakeProperty(png_property, type);
  if (type != png || picture.empty()) return;
  kept = std::move(picture);
  std::printf("kept %zu bytes\n", kept.size());
  std::fflush(stdout);
}

void Answer(const XSelectionRequestEvent& request) {
  XSelectionEvent reply = {};
  reply.type = SelectionNotify;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  if (request.selection == manager && request.target == save_targets) {
    CopyFromOwner();
    reply.property = request.property; // done, whatever was kept
  } else if (request.selection == clipboard && !kept.empty() && request.target == targets) {
    const Atom list[] = {targets, png};
    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list), 2);
    reply.property = request.property;
  } else if (request.selection == clipboard && !kept.empty() && request.target == png) {
    XChangeProperty(display, request.requestor, request.property, png, 8, PropModeReplace,
                    kept.data(), static_cast<int>(kept.size()));
    reply.property = request.property;
  }
  XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display);
}

} // namespace

int main() {
  display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  clipboard = XInternAtom(display, "CLIPBOARD", False);
  manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
  save_targets = XInternAtom(display, "SAVE_TARGETS", False);
  targets = XInternAtom(display, "TARGETS", False);
  png = XInternAtom(display, "image/png", False);
  property = XInternAtom(display, "KEEPER", False);
  png_property = XInternAtom(display, "KEEPER_PNG", False);
  XSetSelectionOwner(display, manager, window, CurrentTime);
  if (XGetSelectionOwner(display, manager) != window) return 1;
  std::printf("keeping\n");
  std::fflush(stdout);
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) Answer(event.xselectionrequest);
    }
    // The kept copy becomes the clipboard once its program's selection is gone.
    if (!kept.empty() && XGetSelectionOwner(display, clipboard) == None) {
      XSetSelectionOwner(display, clipboard, window, CurrentTime);
      XFlush(display);
    }
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 100);
  }
}
