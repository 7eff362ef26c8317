#pragma once
// The texts the single-recording files show: the range and progress dialog's captions,
// and the messages of a save or an open that did not go through.
#include <QCoreApplication>
#include <QString>

namespace qx::filesText {

inline QString notAnInteger() { return QCoreApplication::translate("FileTexts", "Entier non valide"); }
inline QString rangeCaption() { return QCoreApplication::translate("FileTexts", "Sauvegarder fichier"); }
inline QString saveProgressCaption() { return QCoreApplication::translate("FileTexts", "Sauvegarde en cours"); }
inline QString saveProgressText() { return QCoreApplication::translate("FileTexts", "Sauvegarde....."); }
inline QString openProgressCaption() { return QCoreApplication::translate("FileTexts", "Ouverture en cours"); }

// Each names the file (in the platform's notation) and gives the system's reason.
QString cannotCreate(const QString &path, const QString &reason);
QString cannotWrite(const QString &path, const QString &reason);
QString cannotOpen(const QString &path, const QString &reason);
QString cannotRead(const QString &path, const QString &reason);
QString notARegularFile(const QString &path);

// Where a text open stopped before the end of the file.
QString readingStoppedNoSeparator(int line);
QString readingStoppedLineTooLong(int line);

} // namespace qx::filesText
