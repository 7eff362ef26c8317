// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every reader and writer of the program's files says when a file cannot be used, and
// the check each reader makes before it opens a name.
#include <QString>

namespace qx {

// True when something other than a plain file is under the name: a folder has nothing to
// read, a pipe would block the open or the read for ever, a device such as /dev/zero never
// ends. A name under which nothing exists is left to the open, which says why it failed.
bool existsButNotRegularFile(const QString &path);

} // namespace qx

namespace qx::filesText {

// Each names the file (in the platform's notation) and gives the system's reason.
QString cannotCreate(const QString &path, const QString &reason);
QString cannotWrite(const QString &path, const QString &reason);
QString cannotOpen(const QString &path, const QString &reason);
QString cannotRead(const QString &path, const QString &reason);
QString notARegularFile(const QString &path);

} // namespace qx::filesText
