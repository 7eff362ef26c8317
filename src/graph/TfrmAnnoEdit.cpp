// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmAnnoEdit.h"

#include "DialogButtons.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qx {

TfrmAnnoEdit::TfrmAnnoEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmAnnoEdit");
    // A frameless window that stays above the others; its single field is fixed at 297 pixels,
    // with OK and cancel buttons below it.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("Edit1");
    m_edit->setFixedWidth(297);
    layout->addWidget(m_edit);
    layout->addWidget(okCancelButtons(this));
}

} // namespace qx
