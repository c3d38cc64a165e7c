#pragma once
// The editor-side tools of the command line: `hairrun keys import FILE` fills the framework settings
// asset's SDK keys from a keys sheet, `hairrun validate` reports the asset's missing identifiers.
// Each returns the process exit status and prints what it found.

#include <string>
#include <vector>

namespace HairRun {

/// `keys import FILE [--settings PATH]`: 0 when the asset was written, 1 when the sheet had no rows or the
/// asset could not be read or written, 2 for bad arguments or a malformed sheet (nothing written).
int KeysImportCommand(const std::vector<std::string>& args);
/// `validate [--settings PATH]`: 0 when every required identifier is set, 1 when some is missing (texts
/// that are placeholders count as missing) or the asset cannot be read, 2 for bad arguments.
int ValidateCommand(const std::vector<std::string>& args);

}  // namespace HairRun
