// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramInfo.h"

namespace qx {

// The version comes from the QX736_VERSION macro, which QStringLiteral needs as a string literal
// known when this file is compiled.
QString programVersion() { return QStringLiteral(QX736_VERSION); }

QString versionText(const QString &program)
{
    // %1 is the program's name as the caller gives it, %2 its version and %3 kLicence.
    return QStringLiteral("%1 %2\n"
                          "Copyright (C) 2026 the QX736 developers\n"
                          "License %3: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(program, programVersion(), QLatin1String(kLicence));
}

} // namespace qx
