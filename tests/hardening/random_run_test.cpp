// Long random runs of the whole program on the scripted device: keys (every command key
// among them, tapped, held and repeated), mouse moves, clicks and drags of every button over
// the whole screen, for minutes of virtual time with fixed seeds. When a run quits, the
// program starts again from power-on on the same drive. Checked throughout: the program
// keeps polling and virtual time advances; every cell of IconGrid is a colour and the frame
// white; the hide counter stays in the driver's range; whenever a pass of the main loop
// begins, the canvas and the real-size view show IconGrid in the palette the editor started
// with and the pointer is shown; every file written lies on the drive and is an icon; and the
// keys that quit (Esc, N, N, repeated) always end the program, whatever is open. With
// KELTA_RANDOM_SHOTS set to a folder, a run that does not end leaves its last screen there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.h"
#include "app/main_loop.h"
#include "canvas/canvas.h"
#include "icon/icon_file.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "support/kelta_run.h"
#include "ui/input.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;
using testing::RunKelta;

constexpr double kSegmentSeconds = 40;  // one script; a quit ends it sooner
constexpr double kClosingSeconds = 9;   // the quitting keys at the end of each script
constexpr double kCheckEvery = 0.25;    // invariant checks, virtual seconds apart
constexpr double kViewCheckEvery = 1.0; // the next pass start compares the views
constexpr int kLowestHideCounter = -16; // far below any nesting the program does
constexpr auto kHangLimit = std::chrono::seconds(120); // real time without a check

// ---- The drive: icons, a file that is no icon, subdirectories, a full list ----

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string IconBytes(uint32_t seed) {
  std::string bytes(reinterpret_cast<const char*>(IconFileHeader), kIconFileHeaderSize);
  std::mt19937 rng(seed);
  for (uint32_t i = 0; i < kIconPixelBytes; ++i)
    bytes += static_cast<char>(rng() & 0xFF);
  bytes += std::string(kIconMaskBytes, '\0');
  return bytes;
}

void MakeDrive(const fs::path& root) {
  WriteBytes(root / "FISH.ICO", IconBytes(1));
  WriteBytes(root / "Bird of Paradise.ico", IconBytes(2));
  WriteBytes(root / "BAD.ICO", "this is no icon file");
  WriteBytes(root / "SHORT.ICO", std::string(reinterpret_cast<const char*>(IconFileHeader), 4));
  WriteBytes(root / "README.TXT", "not listed under *.ICO");
  for (int i = 0; i < 45; ++i) {
    WriteBytes(root / "MANY" / ("ICON" + std::to_string(i) + ".ICO"), IconBytes(100 + i));
  }
  for (const char* dir : {"ICONS", "ICONS/OLD", "A Long Directory", "EMPTY"}) {
    fs::create_directories(root / dir);
  }
  WriteBytes(root / "ICONS" / "TREE.ICO", IconBytes(3));
}

std::map<std::string, std::string> Contents(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root)] = Slurp(entry);
  }
  return files;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// ---- Invariants ----

struct Watch {
  std::atomic<uint64_t> checks{0};
  uint64_t last_check_us = 0;
  bool views_due = false;
  bool palette_known = false;
  uint32_t palette[16] = {};
  int pass_checks = 0;
  long passes = 0;
  uint64_t last_pass_us = 0;
  int long_passes = 0;                   // passes that ran a tool or a dialog
  int selector_seen = 0;                 // checks that found the file selector open
  const ScriptBackend* script = nullptr; // the run going on
  std::string first_failure;
};
Watch* watch = nullptr;

void Note(const std::string& failure) {
  if (watch->first_failure.empty()) watch->first_failure = failure;
}

void CheckGrid(const char* when) {
  for (int c = 0; c < kGridSide; ++c) {
    for (int r = 0; r < kGridSide; ++r) {
      const bool frame = c == 0 || r == 0 || c == kGridSide - 1 || r == kGridSide - 1;
      const uint8_t v = GridCell(c, r);
      if ((v > 15 && !IsInk(v)) || (frame && v != kBlankColor)) {
        Note(std::string(when) + ": IconGrid(" + std::to_string(c) + "," + std::to_string(r) +
             ") = " + std::to_string(v));
        return;
      }
    }
  }
}

void CheckHideCounter(const char* when) {
  const int counter = MouseDriverHideCounter();
  if (counter > 0 || counter < kLowestHideCounter) {
    Note(std::string(when) + ": hide counter " + std::to_string(counter));
  }
}

// Whether a pixel of a cell shows the cell's value: a colour as itself, an ink as one of the
// two colours of its pattern (in the real-size view Inverse is the hatch's inverse).
bool ShowsValue(int pixel, int value, bool real_size) {
  if (value == kScreenInk) return pixel == 0 || pixel == 9;
  if (value == kInverseInk) return pixel == 15 || pixel == (real_size ? 6 : 0);
  return pixel == value;
}

// The cells and the real-size view as IconGrid says; the cursor's cell only where its mark
// never reaches, the grid lines black away from the mark.
std::string ViewMismatch() {
  const CellPos cursor = canvas.CanvasCursor;
  auto where = [](const char* what, int x, int y, int want) {
    return std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + " shows " +
           std::to_string(PagePixel(0, x, y)) + ", should be " + std::to_string(want);
  };
  for (int c = 1; c <= 32; ++c) {
    for (int r = 1; r <= 32; ++r) {
      const int want = GridCell(c, r);
      if (!ShowsValue(PagePixel(0, 572 + c, 55 + r), want, true))
        return where("real-size view", 572 + c, 55 + r, want);
      const bool marked = c == cursor.column && r == cursor.row;
      for (int y = 14 * r + 2; y <= 14 * r + 14; ++y) {
        for (int x = 14 * c + 17; x <= 14 * c + 29; ++x) {
          if (marked && !(x == 14 * c + 17 && y == 14 * r + 3)) continue;
          if (!ShowsValue(PagePixel(0, x, y), want, false)) return where("canvas", x, y, want);
        }
      }
    }
  }
  auto on_mark = [&cursor](int x, int y) {
    const int x0 = 14 * cursor.column + 16, y0 = 14 * cursor.row + 1;
    return x >= x0 && x <= x0 + 14 && y >= y0 && y <= y0 + 14;
  };
  for (int k = 0; k <= 32; ++k) {
    for (int t = 15; t <= 463; ++t) {
      if (!on_mark(30 + 14 * k, t) && PagePixel(0, 30 + 14 * k, t) != 0) {
        return where("grid line", 30 + 14 * k, t, 0);
      }
      if (!on_mark(t + 15, 15 + 14 * k) && PagePixel(0, t + 15, 15 + 14 * k) != 0) {
        return where("grid line", t + 15, 15 + 14 * k, 0);
      }
    }
  }
  return {};
}

// The selector's grey ring, and its windows where the canvas has grid lines.
bool SelectorShown() {
  return PagePixel(0, 102, 62) == 7 && PagePixel(0, 184, 250) != 0 && PagePixel(0, 268, 250) != 0;
}

void OnPassStart() {
  ++watch->passes;
  // A pass that took long ran a tool or a dialog.
  const uint64_t now_us = watch->script->NowMicros();
  if (watch->last_pass_us != 0 && now_us - watch->last_pass_us > 300'000) ++watch->long_passes;
  watch->last_pass_us = now_us;
  CheckGrid("pass start");
  if (!watch->views_due) return;
  watch->views_due = false;
  ++watch->pass_checks;
  const std::string at = " (virtual " + std::to_string(now_us / 1000) + " ms)";
  if (MouseDriverHideCounter() != 0) {
    Note("pass start: pointer hidden, counter " + std::to_string(MouseDriverHideCounter()) + at);
  }
  if (const std::string mismatch = ViewMismatch(); !mismatch.empty()) {
    Note("pass start: " + mismatch + at);
  }
  if (!watch->palette_known) {
    for (int i = 0; i < 16; ++i)
      watch->palette[i] = ShownColor(static_cast<uint8_t>(i));
    watch->palette_known = true;
  }
  for (int i = 0; i < 16; ++i) {
    if (ShownColor(static_cast<uint8_t>(i)) != watch->palette[i]) {
      Note("pass start: colour " + std::to_string(i) + " shows otherwise than at start-up" + at);
      break;
    }
  }
}

// ---- The random script ----

struct KeyChoice {
  uint8_t scan;
  uint8_t ch;
  bool extended;
};

std::vector<KeyChoice> KeyTable() {
  std::vector<KeyChoice> keys;
  // Every key of a button or a tool, several times over, so that the tools and dialogs come
  // often; Quick DOS once (it leaves the screen) and Quit only as the run's own Esc.
  for (int round = 0; round < 3; ++round) {
    for (const Command& command : Commands()) {
      const bool often = command.button.has_value() || command.tool_key;
      if (often && command.code != scan::Q && command.code != scan::Esc) {
        keys.push_back({static_cast<uint8_t>(command.code), 0, false});
      }
    }
  }
  keys.push_back({scan::Q, 'q', false});
  for (uint8_t f = scan::F1; f <= scan::F10; ++f)
    keys.push_back({f, 0, false});
  for (uint8_t d = 0; d < 10; ++d) {
    keys.push_back({static_cast<uint8_t>(scan::Digit1 + d),
                    static_cast<uint8_t>(d == 9 ? '0' : '1' + d), false});
  }
  for (uint8_t arrow : {scan::Up, scan::Down, scan::Left, scan::Right}) {
    for (int i = 0; i < 4; ++i)
      keys.push_back({arrow, 0, true});
  }
  for (uint8_t code : {scan::Enter, scan::Enter, scan::Space, scan::Backspace, scan::Tab}) {
    const uint8_t ch = code == scan::Enter   ? 13
                       : code == scan::Space ? ' '
                       : code == scan::Tab   ? 9
                                             : 8;
    keys.push_back({code, ch, false});
  }
  for (char c : std::string("abcegjkopuvwxyyyz.\\:*?")) {
    uint8_t code = 0;
    bool shifted = false;
    if (KeyForChar(static_cast<uint8_t>(c), code, shifted) && !shifted) {
      keys.push_back({code, static_cast<uint8_t>(c), false});
    }
  }
  return keys;
}

// Letters of the command keys type their character too.
uint8_t CharOf(const KeyChoice& key) {
  if (key.ch != 0 || key.extended) return key.ch;
  const std::string letters = "qwertyuiop";
  if (key.scan >= scan::Q && key.scan <= scan::P)
    return static_cast<uint8_t>(letters[key.scan - scan::Q]);
  const std::string middle = "asdfghjkl";
  if (key.scan >= scan::A && key.scan <= scan::L)
    return static_cast<uint8_t>(middle[key.scan - scan::A]);
  const std::string bottom = "zxcvbnm";
  if (key.scan >= scan::Z && key.scan <= scan::M)
    return static_cast<uint8_t>(bottom[key.scan - scan::Z]);
  return 0;
}

class RandomScript {
 public:
  explicit RandomScript(uint32_t seed) : rng_(seed), keys_(KeyTable()) {}

  // Fills the script from t = 0.5 to the end with random input.
  // Fills the script from t = 0.5 with random input, then asks the program to quit in rounds
  // of Esc, N, N: Esc leaves any tool or dialog or quits (asking first if the icon changed),
  // N answers No or is New Icon, whose question the second N answers. Whatever the random
  // part left open, that must end the program.
  void Write(ScriptBackend& script, double end) {
    double t = 0.5;
    while (t < end - kClosingSeconds - 3)
      t = Step(script, t);
    t = end - kClosingSeconds;
    script.At(t - 0.5).Buttons(0).KeyUp(scan::LeftShift).KeyUp(scan::RightShift).KeyUp(scan::Alt);
    for (; t < end - 1.5; t += 1.6) {
      script.At(t).Key(scan::Esc, 0.05, 27);
      script.At(t + 0.5).Key(scan::N, 0.05, 'n');
      script.At(t + 1.0).Key(scan::N, 0.05, 'n');
    }
    script.EndAt(end);
  }

 private:
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  double Between(double lo, double hi) { return lo + (hi - lo) * (rng_() % 10000) / 10000.0; }

  double Hold() {
    const uint32_t kind = Below(10);
    if (kind < 7) return Between(0.02, 0.12);
    if (kind < 9) return Between(0.2, 0.6);
    return Between(1.0, 2.5); // held: repeats its command on every pass
  }

  void Point(int& x, int& y) {
    const uint32_t where = Below(10);
    if (where < 4) { // the button panel, Quit and Quick DOS rows included
      x = 490 + static_cast<int>(Below(132));
      y = 380 + static_cast<int>(Below(92));
    } else if (where < 7) {
      x = 30 + static_cast<int>(Below(448));
      y = 15 + static_cast<int>(Below(448));
    } else {
      x = static_cast<int>(Below(640));
      y = static_cast<int>(Below(480));
    }
  }

  uint16_t Mask() {
    const uint32_t m = Below(20);
    return m < 12 ? 1 : m < 17 ? 2 : m < 18 ? 4 : 3;
  }

  double Step(ScriptBackend& script, double t) {
    script.At(t);
    const uint32_t kind = Below(100);
    if (kind < 40) {
      const KeyChoice key = keys_[Below(static_cast<uint32_t>(keys_.size()))];
      const double hold = Hold();
      script.KeyDown(key.scan, key.extended).Char(CharOf(key), key.scan);
      for (double r = 0.5; r < hold; r += 0.05)
        script.At(t + r).Char(CharOf(key), key.scan);
      script.At(t + hold).KeyUp(key.scan, key.extended);
      return t + hold + Between(0.02, 0.4);
    }
    if (kind < 46) { // Esc: quits, or leaves a tool or dialog
      script.Key(scan::Esc, Between(0.03, 0.1), 27);
      return t + 0.3;
    }
    if (kind < 53) { // Shift or Alt held a while, with arrows
      const uint8_t modifier = Below(3) == 0 ? scan::Alt
                               : Below(2)    ? scan::LeftShift
                                             : scan::RightShift;
      script.KeyDown(modifier);
      double at = t + 0.05;
      for (uint32_t i = 0, n = Below(5); i < n; ++i, at += 0.15) {
        const uint8_t arrow =
            std::vector<uint8_t>{scan::Up, scan::Down, scan::Left, scan::Right}[Below(4)];
        script.At(at).KeyDown(arrow, true).Char(0, arrow).At(at + 0.05).KeyUp(arrow, true);
      }
      script.At(at + 0.05).KeyUp(modifier);
      return at + 0.1;
    }
    if (kind < 68) { // moves, a path of them
      int x = 0, y = 0;
      for (uint32_t i = 0, n = 1 + Below(6); i < n; ++i) {
        Point(x, y);
        script.At(t + 0.03 * i).Move(x, y);
      }
      return t + 0.2 + Between(0, 0.3);
    }
    if (kind < 93) { // a click or a drag
      int x = 0, y = 0;
      Point(x, y);
      const uint16_t mask = Mask();
      script.Move(x, y).At(t + 0.03).Buttons(mask);
      double at = t + 0.03 + Between(0.03, 0.3);
      if (Below(4) == 0) {
        for (int i = 0; i < 5; ++i, at += 0.04) {
          x += static_cast<int>(Below(61)) - 30;
          y += static_cast<int>(Below(61)) - 30;
          script.At(at).Move(x, y);
        }
      }
      script.At(at).Buttons(0);
      return at + Between(0.05, 0.5);
    }
    if (kind < 95) return Save(script, t);
    if (kind < 96) return Load(script, t);
    return t + Between(0.5, 2.0); // a pause
  }

  // Save Icon as a random name, sometimes into a subdirectory or as a pattern; whatever is
  // open at the time gets the keys instead.
  double Save(ScriptBackend& script, double t) {
    script.Key(scan::S, 0.08, 's');
    script.At(t + 0.5).Key(scan::F, 0.05, 'f');
    std::string name = Below(3) == 0 ? "icons\\" : "";
    for (uint32_t i = 0, n = 1 + Below(8); i < n; ++i)
      name += static_cast<char>('a' + Below(26));
    if (Below(5) == 0) name += Below(2) ? ".ico" : "*";
    script.At(t + 0.8).Type(name, 0.08);
    script.After(0.1).Key(scan::Enter, 0.05, 13);
    return script.Cursor() + 0.5;
  }

  // Load Icon: No to the question if there is one, then a file of the list taken.
  double Load(ScriptBackend& script, double t) {
    script.Key(scan::L, 0.08, 'l');
    script.At(t + 0.4).Key(scan::N, 0.05, 'n');
    const int y = 112 + 9 * static_cast<int>(Below(6));
    script.At(t + 0.9).Click(150, y, 1, 0.05).At(t + 1.2).Click(150, y, 1, 0.05);
    return t + 1.8;
  }

  std::mt19937 rng_;
  std::vector<KeyChoice> keys_;
};

// ---- The run ----

// Drive C: with two empty directories beside it: one where nothing is ever written, and the
// process's working directory for the run, where a path taken as relative would land.
struct Drive {
  fs::path base;
  fs::path root;
  fs::path outside;
  fs::path work;
  fs::path old_cwd;
  Drive() {
    std::string templ = (fs::temp_directory_path() / "kelta-random-XXXXXX").string();
    base = mkdtemp(templ.data());
    root = base / "c";
    outside = base / "outside";
    work = base / "work";
    for (const fs::path& dir : {root, outside, work})
      fs::create_directories(dir);
    old_cwd = fs::current_path();
    fs::current_path(work);
  }
  ~Drive() {
    std::error_code ec;
    fs::current_path(old_cwd, ec);
    fs::remove_all(base, ec);
  }
};

class RandomRun : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomRun, KeepsEveryInvariantForMinutes) {
  const double total_seconds = 180;
  Drive drive;
  MakeDrive(drive.root);
  const auto before = Contents(drive.root);

  Watch state;
  watch = &state;
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    uint64_t seen = 0;
    auto last = std::chrono::steady_clock::now();
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const uint64_t now_checks = state.checks.load();
      if (now_checks != seen) {
        seen = now_checks;
        last = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - last > kHangLimit) {
        std::fprintf(stderr, "hang: no check for %lld s; the program stopped polling (seed %u)\n",
                     static_cast<long long>(kHangLimit.count()), GetParam());
        std::abort();
      }
    }
  });

  RandomScript random(GetParam());
  double elapsed = 0;
  int runs = 0, quits = 0;
  while (elapsed < total_seconds && state.first_failure.empty()) {
    ScriptOptions options;
    options.root = drive.root.string();
    options.verify_presents = true;
    ScriptBackend script(options);
    state.script = &script;
    script.At(0).Check([] { main_loop.PassStartHook = OnPassStart; });
    for (double t = kCheckEvery; t < kSegmentSeconds; t += kCheckEvery) {
      script.At(t).Check([&script, t] {
        ++watch->checks;
        if (script.NowMicros() < watch->last_check_us) Note("virtual time went back");
        watch->last_check_us = script.NowMicros();
        CheckGrid("check");
        CheckHideCounter("check");
        if (SelectorShown()) ++watch->selector_seen;
        if (static_cast<int>(t / kCheckEvery) % static_cast<int>(kViewCheckEvery / kCheckEvery) ==
            0) {
          watch->views_due = true;
        }
      });
    }
    random.Write(script, kSegmentSeconds);
    state.last_check_us = 0;
    state.last_pass_us = 0;
    const int code = RunKelta(script);
    main_loop.PassStartHook = nullptr;
    ++runs;
    if (code != 0 && std::getenv("KELTA_RANDOM_SHOTS") != nullptr) {
      WritePng(std::string(std::getenv("KELTA_RANDOM_SHOTS")) + "/stuck-" +
                   std::to_string(GetParam()) + "-" + std::to_string(runs) + ".png",
               CaptureScreen(true));
    }
    if (script.PresentMismatches() != 0) {
      Note("run " + std::to_string(runs) + ": " + std::to_string(script.PresentMismatches()) +
           " presented frames differed from the picture");
    }
    if (code != 0) {
      Note("run " + std::to_string(runs) + " did not quit: exit code " + std::to_string(code) +
           (code == -1 ? ", still running when its script ended" : ""));
    }
    if (script.NowMicros() < static_cast<uint64_t>((kSegmentSeconds - kClosingSeconds) * 1e6)) {
      ++quits; // by a random Esc, before the closing keys
    }
    elapsed += static_cast<double>(script.NowMicros()) / 1e6;
    EXPECT_GT(script.NowMicros(), 0u);
  }
  done = true;
  watchdog.join();
  watch = nullptr;

  EXPECT_EQ(state.first_failure, "") << "seed " << GetParam() << ", run " << runs;
  EXPECT_GT(state.pass_checks, 20) << "the main loop's pass was seldom checked";
  // Nothing beside the drive, nothing in the working directory.
  EXPECT_TRUE(Names(drive.outside).empty());
  EXPECT_TRUE(Names(drive.work).empty());
  EXPECT_EQ(Names(drive.base), (std::vector<std::string>{"c", "outside", "work"}));
  // Every file the runs changed or made is a whole icon file; none was lost.
  const auto after = Contents(drive.root);
  for (const auto& [name, bytes] : before)
    EXPECT_TRUE(after.count(name)) << name << " lost";
  size_t changed = 0;
  for (const auto& [name, bytes] : after) {
    const auto was = before.find(name);
    if (was != before.end() && was->second == bytes) continue;
    ++changed;
    EXPECT_EQ(bytes.size(), kIconFileSize) << name;
    EXPECT_EQ(bytes.compare(
                  0, kIconFileHeaderSize,
                  std::string(reinterpret_cast<const char*>(IconFileHeader), kIconFileHeaderSize)),
              0)
        << name;
  }
  std::printf("seed %u: %d runs, %d quits, %.0f virtual s, %ld passes (%d ran a tool or dialog), "
              "selector seen by %d checks, %d pass checks, %zu files changed or made\n",
              GetParam(), runs, quits, elapsed, state.passes, state.long_passes,
              state.selector_seen, state.pass_checks, changed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomRun, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

} // namespace
} // namespace kelta
