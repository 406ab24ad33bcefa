#pragma once
// The application title, and the --folder setting of the data folder (core/data_folder.h)
// under the name the command line and the tests use. Companion files are found through
// core/companion_files.h.
#include "core/data_folder.h"

#include <QString>

namespace qm {

// Sets the data folder, as --folder does; an empty text returns to the resolved folder.
inline void SetProgramFolderOverride(const QString& folder) {
    SetDataFolderOverride(folder);
}

// The application title, also the main window's caption.
inline QString ApplicationTitle() {
    return QStringLiteral("Quillmark");
}

} // namespace qm
