// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmSetupScale.h"

#include "DialogButtons.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qx {

TfrmSetupScale::TfrmSetupScale(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmSetupScale");
    setWindowTitle(tr("Réglage échelle axe Y"));
    fitCaption(*this);
    // Replaces the whole set of flags, so only the dialog type and these three hints apply, the
    // stay-on-top one included.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    // The outer frame is captioned with the window title, so the title must be set before this
    // line.
    auto *outer = new QGroupBox(windowTitle(), this);
    auto *grid = new QGridLayout(outer);
    // Channel ch fills slot ch of both arrays and is named T(ch+1), so minEdit(0) is edtT1Min; the
    // accessors do not check the index, which must be 0 to 3.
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
    m_save = new QCheckBox(tr("Sauvegarder cette configuration"), this);
    m_save->setObjectName("chkSave");
    layout->addWidget(m_save);
    layout->addWidget(okCancelButtons(this));
}

} // namespace qx
