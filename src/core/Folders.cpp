// SPDX-License-Identifier: GPL-3.0-or-later
#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef QX736_SHARED_FROM_PROGRAM
// This is the shared data folder relative to the program's folder, replaceable at build time by
// defining the macro.
#define QX736_SHARED_FROM_PROGRAM "../share/qx736"
#endif

namespace qx {

QString chartTemplatePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("template/graph.ghf"));
}

namespace {
const QString helpPageName = QStringLiteral("QX736HELP.htm");
const QString userTemplateName = QStringLiteral("graph.ghf");
} // namespace

// An empty override means the folder of the running executable.
QString Folders::programFolder() const { return program.isEmpty() ? QCoreApplication::applicationDirPath() : program; }

QString Folders::sharedFolder() const
{
    if (!shared.isEmpty())
        return shared;
    // cleanPath folds the "..". For example, /usr/bin with ../share/qx736 gives /usr/share/qx736.
    return QDir::cleanPath(QDir(programFolder()).filePath(QStringLiteral(QX736_SHARED_FROM_PROGRAM)));
}

QString Folders::userFolder() const
{
    if (!user.isEmpty())
        return user;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QX736");
}

// The search runs user copy, then beside the program, then the shared folder. When none exists,
// the caller gets the place a template would be saved to.
QString Folders::chartTemplate() const
{
    const QString userCopy = QDir(userFolder()).filePath(userTemplateName);
    if (QFileInfo::exists(userCopy))
        return userCopy;
    const QString beside = chartTemplatePath(programFolder());
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = chartTemplatePath(sharedFolder());
    if (QFileInfo::exists(installed))
        return installed;
    return chartTemplateToSave();
}

QString Folders::chartTemplateToSave() const
{
    const QString userCopy = QDir(userFolder()).filePath(userTemplateName);
    if (QFileInfo::exists(userCopy))
        return userCopy;
    const QFileInfo beside(chartTemplatePath(programFolder()));
    // An installed program has its data folder; it never writes into its own folder.
    const bool installed = QFileInfo(sharedFolder()).isDir();
    // An existing copy beside the program is used only if it is writable. When there is no copy,
    // one is created beside the program only when no shared folder exists and the program's folder
    // is writable; otherwise the user folder is used.
    if (beside.exists() ? beside.isWritable() : !installed && QFileInfo(programFolder()).isWritable())
        return beside.filePath();
    return userCopy;
}

QString Folders::helpPage() const
{
    const QString beside = QDir(programFolder()).filePath(helpPageName);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir(sharedFolder()).filePath(helpPageName);
    // When neither page exists, the path beside the program is still returned, so the caller has a
    // name to report.
    return QFileInfo::exists(installed) ? installed : beside;
}

} // namespace qx
