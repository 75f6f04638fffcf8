#include "iconfile/directory_model.h"

namespace kelta {

DirectoryModel directory = {};

} // namespace kelta
