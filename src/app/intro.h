// The intro that plays between entering graphics and drawing the main screen, and the
// start-up resources it prepares: the sparkle images, the seven sizes of the credits line
// on page 1 and the two pictures stored at the end of the program's own file. Start-up also
// takes the file selector's scroll buffer here, between the pictures and the band copy.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/graphics.h"

namespace kelta {

// Picture buffers in the graphics library's image layout.
constexpr uint32_t kSparkleBytes[5] = {0, 26, 78, 110, 210}; // image i: (0, 0)-(4i, 4i)
constexpr int kPictureWidth = 57;
constexpr int kPictureHeight = 72;
constexpr uint32_t kPictureBytes = 2310;       // ImageSize of 57 x 72
constexpr uint32_t kStoredPictureBytes = 2304; // the file lacks the last four image bytes
constexpr uint32_t kBandBytes = 5446;          // ImageSize of one 640 x 17 credits band
constexpr int kBandRows = 17;
// The pixels of a picture's bottom row that the file does not hold (x 32..56) show this.
constexpr uint8_t kUnstoredPictureColor = kLightGrey;

constexpr std::string_view kMakerName = "Varnock";
constexpr std::string_view kCreditsLine = "An icon editor by the Kelta developers";
constexpr std::string_view kOwnFileMessage = "The name of Kelta file must be KELTA.EXE";

struct Intro {
  uint8_t* SparkleImage[5] = {}; // 1..4
  uint8_t* TopPicture = nullptr;
  uint8_t* BottomPicture = nullptr;
  uint8_t* BandCopy = nullptr; // one credits band on its way from page 1 to page 0
  int BandRow[8] = {};         // 1..7: the screen row of the lower copy of band n
  int CreditsSize = 1;
  int CreditsStep = 1;
  int PictureX = 10;
  int PictureStep = 1;
  uint32_t RandomState = 1;
  // Releases whatever buffers are still held, then the start-up values.
  void reset();
};
extern Intro intro;

// Allocates the buffers, renders the sparkles and the credits bands unseen and reads the
// pictures; ends the program with a message when they cannot be read. Leaves page 0 cleared,
// shown and drawn on.
void PrepareIntro();
// Plays the intro until a key or a mouse button. Ends the program on Esc or the right or
// middle button; otherwise returns with all 16 colours one grey, the sparkles and pictures
// released and MouseState holding the buttons that ended it (1, or 0 for a key).
void RunIntro();
// Leaves the screen as RunIntro leaves it, without playing it (--no-intro).
void SkipIntro();
// The buffers the intro frees once it no longer needs them.
enum class IntroBuffers : uint8_t {
  Sparkles, // the sparkle images and the band copy
  Pictures, // the two pictures
};
void FreeBuffers(IntroBuffers kind);

// One sparkle at (x, y): star sizes 1, 2, 3, 4, 3, 2, 1, one clock tick each, drawn and
// removed with XOR, so the screen is as before.
void ShowSparkle(int x, int y);
// The credits line at the next size, above and below the title.
void PulseCredits();
// Slides the pictures a pixel at a time until the clock reading changes.
void SlidePictures();

// Whether a picture read from the file has the header of a 57 x 72 image.
bool IsPictureHeader(const uint8_t* picture);

} // namespace kelta
