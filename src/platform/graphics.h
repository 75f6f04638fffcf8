// Kelta's graphics library: a software VGA in 640 x 480, 16 colours, with the operations and
// published meaning of the classic BGI library the program was written for. Pages hold 4-bit
// colour indices; the shown colour of a pixel goes through the 16-entry attribute table and
// the 64 colour registers, as on a VGA card.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace kelta {

// The graphics library's constants keep its published names.
// NOLINTBEGIN(readability-identifier-naming)
// Drivers and modes.
constexpr int Detect = 0;
constexpr int EGA64 = 4;
constexpr int VGA = 9;
constexpr int VGAHi = 2;
constexpr int grOk = 0;
constexpr int grNotDetected = -2;

// Write modes.
constexpr int CopyPut = 0;
constexpr int XORPut = 1;

// Line styles and widths.
constexpr int SolidLn = 0;
constexpr int NormWidth = 1;
constexpr int ThickWidth = 3;

// Fill patterns.
constexpr int EmptyFill = 0;
constexpr int SolidFill = 1;
constexpr int LtBkSlashFill = 6;

// Fonts, directions and justification.
constexpr int DefaultFont = 0;
constexpr int TriplexFont = 1;
constexpr int SmallFont = 2;
constexpr int HorizDir = 0;
constexpr int VertDir = 1;
constexpr int LeftText = 0;
constexpr int CenterText = 1;
constexpr int RightText = 2;
constexpr int BottomText = 0;
constexpr int TopText = 2;
// NOLINTEND(readability-identifier-naming)

// The colour indexes of the 16-colour mode, as its standard palette shows them.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kGreen = 2;
constexpr uint8_t kCyan = 3;
constexpr uint8_t kRed = 4;
constexpr uint8_t kMagenta = 5;
constexpr uint8_t kBrown = 6;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kLightBlue = 9;
constexpr uint8_t kLightGreen = 10;
constexpr uint8_t kLightCyan = 11;
constexpr uint8_t kLightRed = 12;
constexpr uint8_t kLightMagenta = 13;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kWhite = 15;

constexpr int kPageCount = 2;

// Start-up and modes.
int RegisterBGIdriver(int driver); // built-in driver id; answers the driver number or < 0
int RegisterBGIfont(int font);     // built-in font id; answers the font number or < 0
void DetectGraph(int& driver, int& mode);
// Why no display was detected, and what to do, in a line for the user; empty when the host
// has nothing to add.
std::string NoDisplayReason();
void InitGraph(int& driver, int& mode, std::string_view path);
int GraphResult();
void CloseGraph();
void RestoreCrtMode();
void SetGraphMode(int mode);
void ClearDevice();
void SetActivePage(int page);
void SetVisualPage(int page);
int GetVisualPage();
bool GraphicsActive(); // in graphics mode (not text mode)

// Settings.
void SetColor(int color);
int GetColor();
void SetBkColor(int color);
void SetFillStyle(int pattern, int color);
void SetLineStyle(int style, unsigned pattern, int thickness);
void SetWriteMode(int mode);
void SetTextStyle(int font, int direction, int size);
void SetTextJustify(int horizontal, int vertical);

// Drawing on the active page.
void MoveTo(int x, int y);
void LineTo(int x, int y);
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void Arc(int x, int y, int start_angle, int end_angle, int radius);
void FloodFill(int x, int y, int border);
void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);
void OutTextXY(int x, int y, std::string_view text);
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);

// Images (width - 1, height - 1 as 16-bit little-endian, then per row the slices of planes
// 3, 2, 1, 0, each ceil(w / 8) bytes, leftmost pixel in bit 7).
uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, uint8_t* buffer);
void PutImage(int x, int y, const uint8_t* buffer, int mode);

// Palette: attribute table entry -> colour register; colour registers hold 6-bit RGB.
void SetPalette(int color, int reg);
void SetRGBPalette(int reg, int red, int green, int blue);          // one register
void SetRGBPaletteBlock(int first, int count, const uint8_t* rgb6); // count triples

// Read-back for the presenter and for tests.
uint8_t PagePixel(int page, int x, int y); // raw colour index, 0 outside the page
const uint8_t* PageData(int page);         // kScreenWidth x kScreenHeight indices
uint32_t ShownColor(uint8_t index);        // 0x00RRGGBB through attribute and register
int PaletteAttribute(int color);
void ColorRegister(int reg, uint8_t& red, uint8_t& green, uint8_t& blue);

} // namespace kelta
