// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who the programs are: version, licence and the text both print for --version.
#include <QString>

namespace qx {

// The version of this build ("3.3.0.0").
QString programVersion();
// The licence as an SPDX expression.
inline constexpr const char *kLicence = "GPL-3.0-or-later";
// What `<program> --version` prints: name and version, copyright, the licence and that there
// is no warranty; lines end with '\n'.
QString versionText(const QString &program);

} // namespace qx
