#pragma once
// The folder of what the program keeps for the user running it, beside no data folder: the
// record of handed-out numbers, the windows' column widths. $XDG_STATE_HOME/quillmark, with
// ~/.local/state when XDG_STATE_HOME is unset or not an absolute path. Read anew at every call.
#include <QString>

namespace qm {

QString UserStateFolder();

// The file of the windows' remembered layout (an INI file for QSettings).
QString WindowStatePath();

} // namespace qm
