#pragma once
// Moving the data to a new data folder, one that holds no settings of its own: quill4.ini,
// Reports/ and Addresses/ are copied, then read back (every file byte for byte, every table
// through the engine) before the caller switches. The old folder is only read; a file the new
// folder holds already is kept as it is.
#include "core/error.h"

#include <QString>
#include <QStringList>

namespace qm {

class DataFolderCopyError : public Error {
public:
    using Error::Error;
};

// True when folder exists and holds no entry at all.
bool IsEmptyFolder(const QString& folder);

struct DataFolderCopyResult {
    int files = 0;    // files copied
    int tables = 0;   // tables read back through the engine
    QStringList kept; // files the new folder held already and kept, relative to it
};

// Copies from the data folder `from` into the folder `to`, which must exist and hold no
// quill4.ini. A [System Path] Default in the copied quill4.ini that names from's Addresses
// folder is pointed at to's. On any error the copied entries are removed again and
// DataFolderCopyError tells the file and the cause.
DataFolderCopyResult CopyDataFolder(const QString& from, const QString& to);

} // namespace qm
