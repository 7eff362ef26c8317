// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileTexts.h"

#include <QCoreApplication>

namespace qx::filesText {

QString readingStoppedNoSeparator(int line)
{
    // %1 takes the line where the reading stopped; the French text is the source string that
    // translations of the "FileTexts" context replace.
    return QCoreApplication::translate("FileTexts", "Lecture arrêtée à la ligne %1 : cette ligne ne contient pas de séparateur.").arg(line);
}

QString readingStoppedLineTooLong(int line)
{
    return QCoreApplication::translate("FileTexts", "Lecture arrêtée à la ligne %1 : cette ligne est trop longue.").arg(line);
}

} // namespace qx::filesText
