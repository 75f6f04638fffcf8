// The CLIPBOARD selection over Xlib. Requests are answered from a small unmapped window of our
// own; reads wait for the owner's answer on the same connection, taking only the events meant
// for that window and leaving every other one to SDL.
#include "platform/sdl/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace kelta {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a busy program to answer, short enough that a hung one costs little.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(2000);
// A clipboard manager copies the picture as the program leaves.
constexpr auto kHandOverTimeout = std::chrono::milliseconds(3000);
// The whole of an incremental transfer, however its owner paces it.
constexpr auto kTransferTimeout = std::chrono::milliseconds(10000);
// More pairs than any requestor has targets of ours to ask for.
constexpr long kMaxMultiplePairs = 64;

// A requestor may be gone by the time it is answered: that error is no reason to end.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

struct EventFor {
  Window window;
  int type;
};

// The event waited for, and the requests for our selection that may come meanwhile.
Bool MatchesWait(Display*, XEvent* event, XPointer arg) {
  const auto* wanted = reinterpret_cast<const EventFor*>(arg);
  if (event->xany.window != wanted->window) return False;
  return event->type == wanted->type || event->type == SelectionRequest ||
                 event->type == SelectionClear
             ? True
             : False;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodePercents(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

} // namespace

struct X11Clipboard::State {
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = 0, targets = 0, png = 0, uri_list = 0, incr = 0, manager = 0, save_targets = 0,
       property = 0, timestamp = 0, multiple = 0;
  std::vector<uint8_t> offered; // the picture while the selection is ours
  Time owned_since = CurrentTime;

  // The next event of the type for our window, serving our selection's requests meanwhile;
  // false when none came in time.
  bool Await(int type, XEvent& out, Clock::time_point deadline,
             bool (*accept)(const State&, const XEvent&)) {
    EventFor wanted = {window, type};
    for (;;) {
      while (XCheckIfEvent(display, &out, MatchesWait, reinterpret_cast<XPointer>(&wanted))) {
        if (out.type != type) {
          Serve(out);
          continue;
        }
        if (accept == nullptr || accept(*this, out)) return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      XFlush(display);
      pollfd connection = {ConnectionNumber(display), POLLIN, 0};
      poll(&connection, 1, static_cast<int>(left.count()));
    }
  }

  // One target of ours into a property of the requestor's; false for a target we lack.
  bool Put(Window requestor, Atom target, Atom into) {
    if (target == targets) {
      const Atom list[] = {targets, png, timestamp, multiple};
      XChangeProperty(display, requestor, into, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list), 4);
    } else if (target == timestamp) {
      const long time = static_cast<long>(owned_since);
      XChangeProperty(display, requestor, into, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&time), 1);
    } else if (target == png) {
      // A 32 x 32 picture is far below any server's request size: no INCR is needed.
      XChangeProperty(display, requestor, into, png, 8, PropModeReplace, offered.data(),
                      static_cast<int>(offered.size()));
    } else {
      return false;
    }
    return true;
  }

  // MULTIPLE, as clipboard managers ask: pairs of target and property in the requestor's
  // property; a pair we cannot serve gets None for its property.
  bool PutMultiple(Window requestor, Atom into) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, requestor, into, 0, kMaxMultiplePairs * 2, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) != Success ||
        data == nullptr || format != 32) {
      if (data != nullptr) XFree(data);
      return false;
    }
    std::vector<long> pairs(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    XFree(data);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
      const Atom target = static_cast<Atom>(pairs[i]);
      const Atom property_of_pair = static_cast<Atom>(pairs[i + 1]);
      if (property_of_pair == None || target == multiple ||
          !Put(requestor, target, property_of_pair)) {
        pairs[i + 1] = None;
      }
    }
    XChangeProperty(display, requestor, into, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()),
                    static_cast<int>(pairs.size()));
    return true;
  }

  void Serve(const XEvent& event) {
    if (event.type == SelectionClear) {
      if (event.xselectionclear.selection == clipboard) offered.clear();
      return;
    }
    if (event.type != SelectionRequest) return;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Obsolete requestors name no property: the target's name is used for it.
    const Atom into = request.property != None ? request.property : request.target;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    if (request.selection == clipboard && !offered.empty()) {
      const bool served = request.target == multiple
                              ? request.property != None && PutMultiple(request.requestor, into)
                              : Put(request.requestor, request.target, into);
      if (served) reply.property = into;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XSync(display, False);
    XSetErrorHandler(previous);
  }

  static bool NotifiesClipboard(const State& s, const XEvent& e) {
    return e.xselection.selection == s.clipboard;
  }
  static bool NewValue(const State& s, const XEvent& e) {
    return e.xproperty.atom == s.property && e.xproperty.state == PropertyNewValue;
  }

  // Reads and deletes our property; appends its bytes (format-32 items as Atoms' values).
  // Answers false when it holds more than max_bytes in all.
  bool TakeProperty(std::vector<uint8_t>& bytes, Atom& type, size_t max_bytes) {
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const long room = static_cast<long>((max_bytes - std::min(max_bytes, bytes.size())) / 4 + 1);
    if (XGetWindowProperty(display, window, property, 0, room, True, AnyPropertyType, &type,
                           &format, &items, &after, &data) != Success) {
      return false;
    }
    // Xlib hands format-32 items over as longs.
    const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    const size_t size = items * unit;
    const bool fits = after == 0 && bytes.size() + size <= max_bytes;
    if (fits && data != nullptr) bytes.insert(bytes.end(), data, data + size);
    if (data != nullptr) XFree(data);
    if (!fits) XDeleteProperty(display, window, property);
    return fits;
  }

  enum class Got : uint8_t { Data, Refused, NoAnswer, TooLarge };

  // The selection converted to target, read whole (incrementally when the owner says INCR).
  Got Convert(Atom target, std::vector<uint8_t>& bytes, Atom& type) {
    bytes.clear();
    XDeleteProperty(display, window, property);
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    if (!Await(SelectionNotify, event, Clock::now() + kAnswerTimeout, NotifiesClipboard)) {
      return Got::NoAnswer;
    }
    if (event.xselection.property == None) return Got::Refused;
    // What the owner's setting of the property announced is no chunk of an INCR transfer.
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
    }
    if (!TakeProperty(bytes, type, kMaxClipboardBytes)) return Got::TooLarge;
    if (type != incr) return Got::Data;
    // Deleting the INCR property asked for the first chunk; an empty one ends the transfer.
    bytes.clear();
    const auto deadline = Clock::now() + kTransferTimeout;
    for (;;) {
      if (!Await(PropertyNotify, event, std::min(deadline, Clock::now() + kAnswerTimeout),
                 NewValue)) {
        return Got::NoAnswer;
      }
      const size_t before = bytes.size();
      if (!TakeProperty(bytes, type, kMaxClipboardBytes)) return Got::TooLarge;
      if (bytes.size() == before) return Got::Data;
    }
  }

  // A server time stamp, from a change of our own window's property.
  Time ServerTime() {
    XChangeProperty(display, window, property, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(display);
    XEvent event;
    if (!Await(PropertyNotify, event, Clock::now() + kAnswerTimeout, NewValue)) return CurrentTime;
    return event.xproperty.time;
  }
};

X11Clipboard::X11Clipboard() : state_(std::make_unique<State>()) {}

X11Clipboard::~X11Clipboard() = default;

void X11Clipboard::Attach(Display* display) {
  State& s = *state_;
  if (s.display != nullptr) return;
  s.display = display;
  s.window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(display, s.window, PropertyChangeMask);
  s.clipboard = XInternAtom(display, "CLIPBOARD", False);
  s.targets = XInternAtom(display, "TARGETS", False);
  s.png = XInternAtom(display, "image/png", False);
  s.uri_list = XInternAtom(display, "text/uri-list", False);
  s.incr = XInternAtom(display, "INCR", False);
  s.manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
  s.save_targets = XInternAtom(display, "SAVE_TARGETS", False);
  s.timestamp = XInternAtom(display, "TIMESTAMP", False);
  s.multiple = XInternAtom(display, "MULTIPLE", False);
  s.property = XInternAtom(display, "KELTA_CLIPBOARD", False);
}

bool X11Clipboard::Attached() const {
  return state_->display != nullptr;
}

bool X11Clipboard::Handle(const XEvent& event) {
  State& s = *state_;
  if (s.display == nullptr || event.xany.window != s.window) return false;
  s.Serve(event);
  return true;
}

std::string X11Clipboard::Offer(std::span<const uint8_t> png) {
  State& s = *state_;
  if (s.display == nullptr) return "There is no desktop clipboard here.";
  s.offered.assign(png.begin(), png.end());
  s.owned_since = s.ServerTime();
  XSetSelectionOwner(s.display, s.clipboard, s.window, s.owned_since);
  if (XGetSelectionOwner(s.display, s.clipboard) != s.window) {
    s.offered.clear();
    return "The desktop's clipboard could not be taken.";
  }
  return {};
}

ClipboardData X11Clipboard::Read() {
  State& s = *state_;
  if (s.display == nullptr) {
    return {ClipboardKind::Unavailable, {}, "There is no desktop clipboard here."};
  }
  const Window owner = XGetSelectionOwner(s.display, s.clipboard);
  if (owner == None) return {};
  if (owner == s.window) return {ClipboardKind::Png, s.offered, {}};
  std::vector<uint8_t> bytes;
  Atom type = None;
  bool png = true, uri_list = false;
  // An owner that lists no targets may still give a picture.
  if (s.Convert(s.targets, bytes, type) == State::Got::Data && type == XA_ATOM) {
    std::vector<long> atoms(bytes.size() / sizeof(long));
    std::copy(bytes.begin(),
              bytes.begin() + static_cast<std::ptrdiff_t>(atoms.size() * sizeof(long)),
              reinterpret_cast<uint8_t*>(atoms.data()));
    png = std::find(atoms.begin(), atoms.end(), static_cast<long>(s.png)) != atoms.end();
    uri_list = std::find(atoms.begin(), atoms.end(), static_cast<long>(s.uri_list)) != atoms.end();
  }
  if (!png && !uri_list) return {};
  switch (s.Convert(png ? s.png : s.uri_list, bytes, type)) {
  case State::Got::Data:
    break;
  case State::Got::Refused:
    return {};
  case State::Got::NoAnswer:
    return {ClipboardKind::Unavailable, {}, "The program holding the clipboard did not answer."};
  case State::Got::TooLarge:
    return {ClipboardKind::Unavailable, {}, "The clipboard holds too large a picture."};
  }
  if (png) return {ClipboardKind::Png, std::move(bytes), {}};
  std::string path = HostPathOfUriList(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (path.empty()) return {};
  return {ClipboardKind::File, {}, std::move(path)};
}

void X11Clipboard::HandOver() {
  State& s = *state_;
  if (s.display == nullptr) return;
  if (!s.offered.empty() && XGetSelectionOwner(s.display, s.clipboard) == s.window &&
      XGetSelectionOwner(s.display, s.manager) != None) {
    // The targets to keep, on our window, as the manager's protocol asks.
    const Atom keep[] = {s.png};
    XChangeProperty(s.display, s.window, s.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(keep), 1);
    XConvertSelection(s.display, s.manager, s.save_targets, s.property, s.window, s.owned_since);
    XFlush(s.display);
    XEvent event;
    s.Await(SelectionNotify, event, Clock::now() + kHandOverTimeout,
            [](const State& state, const XEvent& e) {
              return e.xselection.selection == state.manager;
            });
  }
  XDestroyWindow(s.display, s.window);
  XFlush(s.display);
  *state_ = {};
}

std::string HostPathOfUriList(std::string_view list) {
  while (!list.empty()) {
    const size_t end = std::min(list.find('\n'), list.size());
    std::string_view line = list.substr(0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.substr(0, 5) != "file:") continue;
    line.remove_prefix(5);
    if (line.substr(0, 2) == "//") {
      line.remove_prefix(2);
      const size_t slash = line.find('/');
      if (slash == std::string_view::npos) continue;
      const std::string_view host = line.substr(0, slash);
      if (!host.empty() && host != "localhost") continue; // a file of another machine
      line.remove_prefix(slash);
    }
    std::string path = DecodePercents(line);
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) continue;
    return path;
  }
  return {};
}

} // namespace kelta
