// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks for an annotation's text: one field, OK and "Annuler".
#include <QDialog>

class QLineEdit;

namespace qx {

class TfrmAnnoEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAnnoEdit(QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }

private:
    QLineEdit *m_edit;
};

} // namespace qx
