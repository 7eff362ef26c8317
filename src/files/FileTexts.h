// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts the single-recording files show: the range and progress dialog's captions,
// and the messages of a save or an open that did not go through (those every file shares,
// in core/FileErrors.h, come with this header).
#include "core/FileErrors.h"

#include <QCoreApplication>
#include <QString>

namespace qx::filesText {

inline QString notAnInteger() { return QCoreApplication::translate("FileTexts", "Entier non valide"); }
inline QString rangeCaption() { return QCoreApplication::translate("FileTexts", "Sauvegarder fichier"); }
inline QString saveProgressCaption() { return QCoreApplication::translate("FileTexts", "Sauvegarde en cours"); }
inline QString saveProgressText() { return QCoreApplication::translate("FileTexts", "Sauvegarde....."); }
inline QString openProgressCaption() { return QCoreApplication::translate("FileTexts", "Ouverture en cours"); }
// A file of the recent files that is no longer there.
inline QString recentFileGone(const QString &file)
{
    return QCoreApplication::translate("FileTexts", "Le fichier %1 n'existe plus. Il a été retiré des fichiers récents.")
        .arg(file);
}

// The sheet of data set n (from 1) in a workbook of every data set.
inline QString dataSetSheet(int n) { return QCoreApplication::translate("FileTexts", "Jeu %1").arg(n); }

// Where a text open stopped before the end of the file.
QString readingStoppedNoSeparator(int line);
QString readingStoppedLineTooLong(int line);

} // namespace qx::filesText
