// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder the test process cannot write into, even as root.
#include <QFile>
#include <QString>

#include <sys/fsuid.h>
#include <unistd.h>

namespace qx::test {

// While it lives, the folder's permissions hold for this process: the folder is made
// read-only, and a root process checks files as an ordinary user would (its file system
// user id is set to "nobody", which drops the right to override permissions).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(folder)
    {
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::ExeOther);
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
        }
    }
    ~ReadOnlyFolder()
    {
        if (geteuid() == 0) {
            setfsuid(0);
            setfsgid(0);
        }
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

private:
    QString m_folder;
};

} // namespace qx::test
