// The spare grid, shared by the text and move/copy tools.
#include "icon/spare_grid.h"

namespace kelta {

Spare spare = {};

} // namespace kelta
