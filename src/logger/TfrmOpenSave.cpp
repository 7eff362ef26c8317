// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmOpenSave.h"

#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qx {

// Returns the save title for Use::Save and the open title for any other Use.
QString TfrmOpenSave::caption(Use use)
{
    return use == Use::Save ? QCoreApplication::translate("TfrmOpenSave", "Sauvegarder fichier") : QCoreApplication::translate("TfrmOpenSave", "Ouvrir fichier");
}

QString TfrmOpenSave::setsText(Use use)
{
    return use == Use::Save ? QCoreApplication::translate("TfrmOpenSave", "Enregistrer l'ensemble des acquisitions en fichier collection(*.ch4)")
                            : QCoreApplication::translate("TfrmOpenSave", "Ouvrir un fichier collection (*CH4)");
}

QString TfrmOpenSave::singleSetText(Use use)
{
    // The save text is fixed. The open text depends on the default QLocale's decimal point at the
    // moment of the call, so a dialog built after a locale change shows the other text.
    if (use == Use::Save)
        return QCoreApplication::translate("TfrmOpenSave", "Enregistrer l'acquisition selectionnée en un fichier");
    // With a comma for decimals the comma-separated format is not offered.
    return QLocale().decimalPoint() == QLatin1String(",") ? QCoreApplication::translate("TfrmOpenSave", "Ouvrir un seul fichier (*TXT,*GHF)")
                                                          : QCoreApplication::translate("TfrmOpenSave", "Ouvrir un seul fichier(*.TXT,*.CSV,*.GHF)");
}

// Keeps the dialog above other windows and gives its frame only a title and a close button.
TfrmOpenSave::TfrmOpenSave(Use use, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmOpenSave");
    setWindowTitle(caption(use));
    auto *layout = new QVBoxLayout(this);
    // Builds one button for each Result and stacks them in creation order. Auto-default is off, so
    // Enter presses none of them. A click closes the dialog through done() with that button's
    // Result.
    const auto button = [&](const char *name, const QString &text, int result) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        layout->addWidget(b);
        return b;
    };
    m_sets = button("btnOpenSets", setsText(use), Sets);
    m_single = button("btnOpenSingleSet", singleSetText(use), SingleSet);
    // Cancel is 0, the same value as QDialog::Rejected, so Escape or the close button also end the
    // dialog with Cancel.
    m_cancel = button("Button1", QCoreApplication::translate("TfrmOpenSave", "Annuler"), Cancel);
}

void TfrmOpenSave::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base class has shown the dialog. It re-centres the frame on the available
    // area of the dialog's screen, or of the primary screen when it has none, every time the
    // dialog is shown.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

int askOpenSave(Dialogs &dialogs, TfrmOpenSave::Use use, QWidget *parent)
{
    TfrmOpenSave dialog(use, parent);
    const int result = dialogs.execDialog(dialog);
    // Any value other than Sets or SingleSet becomes Cancel.
    return result == TfrmOpenSave::Sets || result == TfrmOpenSave::SingleSet ? result : TfrmOpenSave::Cancel;
}

} // namespace qx
