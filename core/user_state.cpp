#include "core/user_state.h"

#include <QDir>

namespace qm {

QString UserStateFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state) + QStringLiteral("/quillmark");
}

QString WindowStatePath() {
    return UserStateFolder() + QStringLiteral("/windows.ini");
}

} // namespace qm
