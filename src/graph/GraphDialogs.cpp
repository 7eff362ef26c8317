/*
 * Builds two small dialogs for the graph windows: a frameless one-line text editor and a Y-scale
 * setup with MIN and MAX fields for four channels plus a save checkbox. Both stay on top of other
 * windows and end with the OK/Annuler row from okCancel. The constructors only lay out widgets and
 * keep the fields in members, which the owner fills before showing the dialog and reads after it
 * closes.
 */
#include "GraphDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

namespace {
// Parents the box to the dialog and makes OK the default, so Enter accepts. The two roles are
// wired to accept and reject, and the object names btnOK and btnCancel let other code find the
// buttons by name.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    buttons->addButton(QCoreApplication::translate("GraphDialogs", "Annuler"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
} // namespace

TfrmAnnoEdit::TfrmAnnoEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmAnnoEdit");
    // With no frame there is no title bar or close box, so the dialog closes only through OK,
    // Annuler, Enter or Escape.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("Edit1");
    m_edit->setFixedWidth(297);
    layout->addWidget(m_edit);
    layout->addWidget(okCancel(this));
}

TfrmSetupScale::TfrmSetupScale(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmSetupScale");
    setWindowTitle(tr("Réglage échelle axe Y"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    auto *outer = new QGroupBox(windowTitle(), this);
    auto *grid = new QGridLayout(outer);
    // Stacks one frame per channel, T1 to T4. Index ch 0…3 fills the same slot of m_min and m_max,
    // and the object names run from edtT1Min to edtT4Max.
    for (int ch = 0; ch < 4; ++ch) {
        auto *frame = new QGroupBox(QString("T%1").arg(ch + 1), outer);
        auto *row = new QGridLayout(frame);
        row->addWidget(new QLabel("MIN", frame), 0, 0);
        m_min[std::size_t(ch)] = new QLineEdit(frame);
        m_min[std::size_t(ch)]->setObjectName(QString("edtT%1Min").arg(ch + 1));
        row->addWidget(m_min[std::size_t(ch)], 0, 1);
        row->addWidget(new QLabel("MAX", frame), 0, 2);
        m_max[std::size_t(ch)] = new QLineEdit(frame);
        m_max[std::size_t(ch)]->setObjectName(QString("edtT%1Max").arg(ch + 1));
        row->addWidget(m_max[std::size_t(ch)], 0, 3);
        grid->addWidget(frame, ch, 0);
    }
    layout->addWidget(outer);
    // The checkbox only records the user's choice; nothing in this constructor acts on it.
    m_save = new QCheckBox(tr("Sauvegarder cette configuration"), this);
    m_save->setObjectName("chkSave");
    layout->addWidget(m_save);
    layout->addWidget(okCancel(this));
}

} // namespace qx
