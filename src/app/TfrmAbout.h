// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "core/TranslatedTexts.h"

#include <QDialog>

class QPushButton;

namespace qx {

// The about box; at start-up it doubles as the splash, without its OK button.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    void showAsSplash();
    static QString versionText();

protected:
    void changeEvent(QEvent *event) override;
    // Centred on the screen, as splash and as about box alike.
    void showEvent(QShowEvent *event) override;

private:
    TranslatedTexts m_texts{"TfrmAbout"};
    QPushButton *m_ok;
};

} // namespace qx
