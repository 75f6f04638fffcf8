// The file named on the command line (kelta FILE): the file selector starts in its directory
// and the editor with its picture. A file in Kelta's own layout is read as Load Icon reads
// it; any other icon or PNG is converted and counts as changed, so nothing replaces the
// original but an explicit Save. The first Save offers the file's own name (a name that does
// not exist yet too) and writes that very file.
#pragma once

#include <cstdint>
#include <string>

#include "icon/icon_pixels.h"

namespace kelta {

enum class StartFileKind : uint8_t {
  None,       // no file named: a new white icon
  Loaded,     // in Kelta's own layout
  Converted,  // another layout or a PNG, converted
  Missing,    // nothing by that name: a white icon, Save offers the name
  Unreadable, // neither way could read it: the load error box, then a white icon
};

// Before the main screen is drawn, on a cleared IconGrid: CurrentDir becomes the DOS path of
// the file's directory (when it has one) and IconGrid the file's picture.
StartFileKind ReadStartFile(const std::string& file);

// A file's picture read as kelta FILE reads it (converted: from another layout); false when
// it can be read neither way. The file's size is bounded before it is read.
bool ReadPictureFile(const std::string& host_path, IconPixels& pixels, bool& converted);

// CurrentDir becomes the DOS path of a host directory, when DOS can name it; answers that path
// (empty when it cannot).
std::string EnterHostDir(const std::string& host_dir);

// A file read into the picture by another way than the command line (a drop) is then the
// editor's file as kelta FILE makes it: CurrentDir its directory, and the first Save offers it.
void TakeOpenedFile(const std::string& host_path, bool converted);

} // namespace kelta
