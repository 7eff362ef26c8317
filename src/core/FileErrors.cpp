// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qx {

bool existsButNotRegularFile(const QString &path)
{
    const QFileInfo info(path);
    // A missing name gives false. QFileInfo::isFile follows symbolic links, so a link to a plain
    // file counts as a plain file.
    return info.exists() && !info.isFile();
}

} // namespace qx

namespace qx::filesText {

namespace {
QString withReason(const char *text, const QString &path, const QString &reason)
{
    // Callers mark their texts with QT_TRANSLATE_NOOP only for extraction; the translation happens
    // here. %1 receives the path in native separators and %2 the system's reason.
    return QCoreApplication::translate("FileTexts", text).arg(QDir::toNativeSeparators(path), reason);
}
} // namespace

QString cannotCreate(const QString &path, const QString &reason)
{
    return withReason(QT_TRANSLATE_NOOP("FileTexts", "Impossible de créer le fichier %1.\n%2"), path, reason);
}

QString cannotWrite(const QString &path, const QString &reason)
{
    return withReason(QT_TRANSLATE_NOOP("FileTexts", "Impossible d'écrire le fichier %1.\n%2"), path, reason);
}

QString cannotOpen(const QString &path, const QString &reason)
{
    return withReason(QT_TRANSLATE_NOOP("FileTexts", "Impossible d'ouvrir le fichier %1.\n%2"), path, reason);
}

QString cannotRead(const QString &path, const QString &reason)
{
    return withReason(QT_TRANSLATE_NOOP("FileTexts", "Erreur de lecture du fichier %1.\n%2"), path, reason);
}

QString notARegularFile(const QString &path)
{
    // This text has no reason part, so it is translated and filled in directly instead of going
    // through withReason.
    return QCoreApplication::translate("FileTexts", "Le fichier %1 n'est pas un fichier ordinaire.").arg(QDir::toNativeSeparators(path));
}

} // namespace qx::filesText
