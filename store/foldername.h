#pragma once
#include <QString>

namespace store {

// Why a folder cannot be used by that name, or an empty text when it can.
// The file system holds names as bytes; a name that is not UTF-8 reaches the
// program with U+FFFD in place of those bytes (or, for the program's own
// folder, as no path at all: give an empty folder then), and written down
// it would name another folder.
QString unusableFolderName(const QString &folder);

} // namespace store
