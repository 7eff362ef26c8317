#include "FileTexts.h"

#include <QCoreApplication>
#include <QDir>

namespace qx::filesText {

namespace {
QString withReason(const char *text, const QString &path, const QString &reason)
{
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
    return QCoreApplication::translate("FileTexts", "Le fichier %1 n'est pas un fichier ordinaire.").arg(QDir::toNativeSeparators(path));
}

QString readingStoppedNoSeparator(int line)
{
    return QCoreApplication::translate("FileTexts", "Lecture arrêtée à la ligne %1 : cette ligne ne contient pas de séparateur.").arg(line);
}

QString readingStoppedLineTooLong(int line)
{
    return QCoreApplication::translate("FileTexts", "Lecture arrêtée à la ligne %1 : cette ligne est trop longue.").arg(line);
}

} // namespace qx::filesText
