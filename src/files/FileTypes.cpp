// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileTypes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

namespace qx {

namespace {

// At most five types are read from a type list; entries past the fifth give no extension.
constexpr int kMaxTypeExtensions = 5;

// The extension of a name as the dialogs see it: from its last dot after the folder part,
// dot included; empty when it has none.
QString extensionOf(const QString &fileName)
{
    // Only the file name is searched, so a dot in a folder does not count: "a.b/run" gives empty,
    // and "run.tar.gz" gives ".gz".
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

// The test follows the default locale's decimal point, compared with ",".
bool decimalSeparatorIsComma() { return QLocale().decimalPoint() == QLatin1String(","); }

QString graphFileTypes(bool commaDecimal)
{
    // With a comma decimal the list has only the graph and TXT types; otherwise the CSV type is
    // third.
    if (commaDecimal)
        return QCoreApplication::translate(
            "FileTypes", "Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT");
    return QCoreApplication::translate("FileTypes",
                                       "Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT|"
                                       "EXCEL file format(*.CSV,seperated by comma)|*.CSV");
}

QString graphFileTypes() { return graphFileTypes(decimalSeparatorIsComma()); }

QString tableFileTypes(bool commaDecimal)
{
    if (commaDecimal)
        return QCoreApplication::translate("FileTypes", " TXT file(*.txt,data seperated by tab) |*.TXT");
    return QCoreApplication::translate("FileTypes", "TXT file(*.txt,data seperated by tab)|*.TXT                             "
                                                    "|EXCEL file format(*.CSV,seperated by comma) |*.CSV");
}

QString tableFileTypes() { return tableFileTypes(decimalSeparatorIsComma()); }

QStringList typeListExtensions(const QString &typeList)
{
    const QStringList parts = typeList.split(QLatin1Char('|'));
    QStringList extensions;
    // The list alternates description and pattern, so entries are read in pairs, and an odd last
    // part is ignored.
    for (qsizetype i = 0; i + 1 < parts.size() && extensions.size() < kMaxTypeExtensions; i += 2) {
        const QString pair = parts[i] + parts[i + 1];
        // The second '*' of a pair is in its pattern: "Graph file(*.ghf,only for QX736)" + "*.GHF"
        // gives ".GHF", the four characters after it. A pair with fewer than two stars gives an
        // empty entry, which keeps the indexes in line.
        const qsizetype first = pair.indexOf(QLatin1Char('*'));
        const qsizetype second = first < 0 ? -1 : pair.indexOf(QLatin1Char('*'), first + 1);
        extensions << (second < 0 ? QString() : pair.mid(second + 1, 4));
    }
    return extensions;
}

QString typeSuffix(const QString &typeList, int typeIndex)
{
    const QStringList extensions = typeListExtensions(typeList);
    // typeIndex counts from 1; 0, a negative index or one past the list gives an empty suffix.
    if (typeIndex < 1 || typeIndex > extensions.size())
        return {};
    const QString &ext = extensions[typeIndex - 1];
    // ".GHF" gives "GHF"; an entry without a leading dot gives empty.
    return ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : QString();
}

QString fileNameForType(const QString &typeList, int typeIndex, const QString &fileName)
{
    const QStringList extensions = typeListExtensions(typeList);
    if (typeIndex < 1 || typeIndex > extensions.size() || extensions[typeIndex - 1].isEmpty())
        return {};
    // The folder is dropped and the extension replaced: "C:/x/run.txt" with type 3 of the full
    // graph list gives "run.CSV".
    const QString name = QFileInfo(fileName).fileName();
    const QString base = name.left(name.size() - extensionOf(name).size());
    return base + extensions[typeIndex - 1];
}

GraphSaveKind graphSaveKind(const QString &fileName)
{
    const QString ext = extensionOf(fileName).toLower();
    if (ext == QLatin1String(".ghf"))
        return GraphSaveKind::GraphFile;
    if (ext == QLatin1String(".txt"))
        return GraphSaveKind::TabText;
    if (ext == QLatin1String(".csv"))
        return GraphSaveKind::CommaText;
    return GraphSaveKind::None;
}

OpenKind openKind(const QString &fileName)
{
    const QString ext = extensionOf(fileName).toLower();
    if (ext == QLatin1String(".ghf"))
        return OpenKind::GraphFile;
    if (ext == QLatin1String(".txt") || ext == QLatin1String(".csv"))
        return OpenKind::TextTable;
    return OpenKind::None;
}

QChar tableSaveSeparator(const QString &fileName)
{
    // Only the last three characters count, in any case, so "data.CSV" gives a comma and every
    // other name gives a tab.
    return fileName.right(3).toLower() == QLatin1String("csv") ? QLatin1Char(',') : QLatin1Char('\t');
}

QChar textOpenSeparator(const QString &fileName)
{
    const QString ext = extensionOf(fileName).toLower();
    if (ext == QLatin1String(".csv"))
        return QLatin1Char(',');
    if (ext == QLatin1String(".txt"))
        return QLatin1Char('\t');
    // Other extensions give a null QChar.
    return {};
}

QString pictureFileTypes()
{
    return QCoreApplication::translate("FileTypes", "Image PNG|*.png|Image PNG, double résolution pour l'impression|*.png|"
                                                    "Image vectorielle SVG|*.svg|Document PDF|*.pdf");
}

QString workbookFileTypes()
{
    return QCoreApplication::translate("FileTypes", "Classeur Excel|*.xlsx");
}

PictureFile pictureFile(const QString &fileName, int chosenType)
{
    const QString extension = extensionOf(fileName).toLower();
    if (extension == QLatin1String(".png"))
        return {fileName, chosenType == 1 ? PictureKind::Png2x : PictureKind::Png};
    if (extension == QLatin1String(".svg"))
        return {fileName, PictureKind::Svg};
    if (extension == QLatin1String(".pdf"))
        return {fileName, PictureKind::Pdf};
    // Without a known extension one is added by the chosen type: "chart" with type 2 gives
    // "chart.svg", and "chart.jpg" with type 0 gives "chart.jpg.png".
    switch (chosenType) {
    case 1:
        return {fileName + QStringLiteral(".png"), PictureKind::Png2x};
    case 2:
        return {fileName + QStringLiteral(".svg"), PictureKind::Svg};
    case 3:
        return {fileName + QStringLiteral(".pdf"), PictureKind::Pdf};
    default:
        return {fileName + QStringLiteral(".png"), PictureKind::Png};
    }
}

} // namespace qx
