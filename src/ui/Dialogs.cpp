// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>

namespace qx {

namespace {
// Caption of every message box and question QtDialogs shows, whichever window asks.
const char *const kCaption = "QX736";
}

// Takes the first pattern inside the last parentheses and accepts only "*." followed by a name
// with no further '*'. "Graphs (*.GHF *.TXT)" gives "GHF", while "All (*)" and "Any (*.*)" give an
// empty string. A filter with no parentheses, or with its last ')' before its last '(', also gives
// an empty string.
QString filterSuffix(const QString &qtFilter)
{
    // The last pattern in the last parentheses: "... (*.GHF)" gives "GHF".
    const qsizetype open = qtFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = qtFilter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    const QString pattern = qtFilter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern.size() < 3 || pattern.indexOf(QLatin1Char('*'), 1) >= 0)
        return {};
    return pattern.mid(2);
}

void fitCaption(QWidget &window)
{
    // The window manager's title font is not known: the application's, bold, is close.
    QFont font = window.font();
    font.setBold(true);
    constexpr int kTitleBarButtons = 150; // icon, close, and the window manager's margins
    // The title's bold width plus a fixed 150 px for the bar's buttons: a title 220 px wide needs
    // 370. The minimum is only ever raised, so a larger minimum set elsewhere stays.
    const int needed = QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarButtons;
    if (window.minimumWidth() < needed)
        window.setMinimumWidth(needed);
}

bool saveFirst(Dialogs &dialogs, QWidget *parent, const QString &question, const std::function<bool()> &save)
{
    // Yes returns whatever save() reports, and No lets the caller go on unsaved. Cancel, or a box
    // closed without a choice (which question maps to Cancel), stops the caller.
    switch (dialogs.question(parent, question, Dialogs::Yes | Dialogs::No | Dialogs::Cancel)) {
    case Dialogs::Yes:
        return save();
    case Dialogs::No:
        return true;
    default:
        return false;
    }
}

QString qtFileFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Walks description and pattern pairs, dropping a trailing description that has no patterns:
    // "Graphs|*.GHF|Text|*.txt;*.csv" becomes "Graphs (*.GHF);;Text (*.txt *.csv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        const QString shown = parts[i].trimmed();
        // Qt reads the patterns from the last parentheses: add them unless they are there.
        if (shown.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'), Qt::CaseInsensitive))
            out << shown;
        else
            out << shown + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

void QtDialogs::message(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, kCaption, text);
}

Dialogs::Button QtDialogs::question(QWidget *parent, const QString &text, int buttons)
{
    // Only the requested Dialogs flags become Qt buttons, so a caller passing Ok alone gets a box
    // with a single button.
    QMessageBox::StandardButtons qb;
    if (buttons & Ok)
        qb |= QMessageBox::Ok;
    if (buttons & Yes)
        qb |= QMessageBox::Yes;
    if (buttons & No)
        qb |= QMessageBox::No;
    if (buttons & Cancel)
        qb |= QMessageBox::Cancel;
    switch (QMessageBox::question(parent, kCaption, text, qb)) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    // Escape or the box's close button also lands here.
    default:
        return Cancel;
    }
}

QString QtDialogs::openFileName(QWidget *parent, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QString(), folder, qtFileFilter(filter));
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &folder, const QString &filter,
                                const QString &defaultSuffix)
{
    return saveFileChoice(parent, folder, filter, defaultSuffix).name;
}

Dialogs::SaveChoice QtDialogs::saveFileChoice(QWidget *parent, const QString &folder, const QString &filter,
                                              const QString &defaultSuffix)
{
    const QString filters = qtFileFilter(filter);
    QFileDialog dialog(parent, QString(), folder, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt appends this suffix to a typed name that has none; the handler below swaps it whenever
    // another type is picked.
    dialog.setDefaultSuffix(defaultSuffix);
    // A type chosen in the list gives the name in the box its extension, and a name typed
    // without one gets it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &chosen) {
        const QString suffix = filterSuffix(chosen);
        if (suffix.isEmpty())
            return;
        dialog.setDefaultSuffix(suffix);
        const QStringList names = dialog.selectedFiles();
        if (names.isEmpty())
            return;
        const QFileInfo typed(names.first());
        // Nothing typed yet, or a folder selected: there is no name to rename.
        if (typed.fileName().isEmpty() || typed.isDir())
            return;
        // completeBaseName drops only the last extension, so "run.2.txt" with "GHF" chosen becomes
        // "run.2.GHF".
        dialog.selectFile(typed.completeBaseName() + QLatin1Char('.') + suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Gives the index of the chosen type in the ";;"-joined filters. indexOf gives -1 when the
    // selected filter text is not among them, which is SaveChoice's "not known".
    return {dialog.selectedFiles().first(), int(filters.split(QStringLiteral(";;")).indexOf(dialog.selectedNameFilter()))};
}

std::optional<QColor> QtDialogs::color(QWidget *parent, const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour on cancel, which becomes nullopt.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> QtDialogs::font(QWidget *parent, const QFont &initial)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return std::nullopt;
    return f;
}

bool QtDialogs::print(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    // The dialog works on the caller's printer. The result tells only whether the user accepted.
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::printerSetup(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::printPreview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter &)> &paint)
{
    QPrintPreviewDialog dialog(&printer, parent);
    if (parent)
        dialog.resize(parent->window()->size() * 0.8); // its own size shows a page as a stamp
    // `paint` is captured by reference. exec below blocks until the preview closes, so `paint`
    // outlives every paintRequested.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *p) { paint(*p); });
    dialog.exec();
}

bool QtDialogs::openExternal(const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace qx

namespace qx {
// A plain exec: returns QDialog::Accepted, Rejected or the code passed to done().
int QtDialogs::execDialog(QDialog &dialog) { return dialog.exec(); }
} // namespace qx
