// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmScope.h"

#include "Dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qx {

namespace {

// Returns the widget so it can be created, named and hidden in one assignment.
template <class W>
W *hidden(W *w, const char *name)
{
    w->setObjectName(name);
    w->hide();
    return w;
}

} // namespace

TfrmScope::TfrmScope(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("frmScope");
    auto *layout = new QVBoxLayout(this);
    // The fixed size follows the size hint, so the window grows and shrinks as a use shows or
    // hides controls.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only the group is hidden: its radio buttons, edits and labels appear with it.
    m_group = hidden(new QGroupBox(this), "GroupBox1");
    auto *g = new QGridLayout(m_group);
    m_all = new QRadioButton(QCoreApplication::translate("TfrmScope", "&Tout"), m_group);
    m_all->setObjectName("radAll");
    // The whole range is the preset answer.
    m_all->setChecked(true);
    m_select = new QRadioButton(QCoreApplication::translate("TfrmScope", "&Selectionner"), m_group);
    m_select->setObjectName("radNo");
    m_from = new QLineEdit(m_group);
    m_from->setObjectName("edtSelFrom");
    m_to = new QLineEdit(m_group);
    m_to->setObjectName("edtSelTo");
    auto *fromLabel = new QLabel(QCoreApplication::translate("TfrmScope", "&De"), m_group);
    // Buddies let the labels' &-mnemonics move focus into the edits.
    fromLabel->setBuddy(m_from);
    auto *toLabel = new QLabel(QCoreApplication::translate("TfrmScope", "&à"), m_group);
    toLabel->setBuddy(m_to);
    g->addWidget(m_all, 0, 0, 1, 4);
    g->addWidget(m_select, 1, 0, 1, 4);
    g->addWidget(fromLabel, 2, 0);
    g->addWidget(m_from, 2, 1);
    g->addWidget(toLabel, 2, 2);
    g->addWidget(m_to, 2, 3);
    layout->addWidget(m_group);

    auto *counts = new QGridLayout;
    m_text1 = hidden(new QLabel(QCoreApplication::translate("TfrmScope", "octet reçus"), this), "SText1");
    m_received = hidden(new QLabel(this), "lblBytesReceived");
    m_text2 = hidden(new QLabel(QCoreApplication::translate("TfrmScope", "Octets totaux "), this), "SText2");
    m_total = hidden(new QLabel(this), "lblTotalBytes");
    counts->addWidget(m_text1, 0, 0);
    counts->addWidget(m_received, 0, 1);
    counts->addWidget(m_text2, 1, 0);
    counts->addWidget(m_total, 1, 1);
    layout->addLayout(counts);

    m_progress = hidden(new QProgressBar(this), "Progress1");
    m_progress->setMinimumWidth(280);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);

    auto *buttons = new QHBoxLayout;
    m_ok = hidden(new QPushButton("OK", this), "BitBtn1");
    m_cancel = hidden(new QPushButton(QCoreApplication::translate("TfrmScope", "Annuler"), this), "BitBtn2");
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Set in both uses, before the result, so cancelled() answers for a question as well as
        // for a progress.
        m_cancelled = true;
        // A question ends here; a progress only takes note and the loop decides.
        if (isModal())
            reject();
        else
            setResult(QDialog::Rejected);
    });
}

QStringList TfrmScope::visibleControls() const
{
    QStringList names;
    // isHidden reads each control's own flag, so the list holds even before the dialog is shown.
    // The group's children are not listed separately.
    for (const QWidget *w : {static_cast<QWidget *>(m_group), static_cast<QWidget *>(m_text1),
                             static_cast<QWidget *>(m_received), static_cast<QWidget *>(m_text2),
                             static_cast<QWidget *>(m_total), static_cast<QWidget *>(m_progress),
                             static_cast<QWidget *>(m_ok), static_cast<QWidget *>(m_cancel)})
        if (!w->isHidden())
            names << w->objectName();
    return names;
}

void TfrmScope::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Each new caption raises the minimum width through fitCaption; other changes only pass to the
    // base class.
    if (event->type() == QEvent::WindowTitleChange)
        fitCaption(*this);
}

void TfrmScope::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show centres, so a later show keeps the dialog wherever the user moved it.
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // frameGeometry includes the title bar, so the whole window is centred on the screen's
        // available area, not just its contents.
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmScope::showProgress()
{
    // Non-modal, so Cancel only marks the dialog and the calling loop keeps running.
    setModal(false);
    show();
    raise();
    // User input is held back here: the dialog paints, but clicks wait for the next time events
    // are processed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qx
