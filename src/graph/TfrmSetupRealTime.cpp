// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmSetupRealTime.h"

#include "RealTimeRecording.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx {

TfrmSetupRealTime::TfrmSetupRealTime(int minutesItem, int secondsItem, int samplingInterval, QWidget *parent)
    : QDialog(parent)
{
    setObjectName("frmSetupRealTime");
    setWindowTitle(tr("Real-Time Setup"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);

    m_count = new QLineEdit(this);
    m_count->setObjectName("edtRealTimeNo");
    m_count->setInputMask("00000;_"); // up to five digits, blanks allowed
    m_count->setText(" 2000");
    m_minutes = new QComboBox(this);
    m_minutes->setObjectName("ComboBox1");
    m_seconds = new QComboBox(this);
    m_seconds->setObjectName("ComboBox2");
    fillIntervalItems(m_minutes);
    fillIntervalItems(m_seconds);
    m_minutes->setCurrentIndex(minutesItem);
    m_seconds->setCurrentIndex(secondsItem);
    m_period = new QLineEdit(this);
    m_period->setObjectName("edtPeriod");
    m_period->setReadOnly(true);
    // Negative intervals are shown as zero; this first period is for the default count and the
    // interval the recording uses now, not for the count in the edit or the items in the boxes.
    m_period->setText(recordingPeriodText(kDefaultSampleCount, std::max(0, samplingInterval), false));

    auto *start = new QPushButton(tr("Start"), this);
    start->setObjectName("btnStart");
    // Start is the default button, so Enter accepts the dialog.
    start->setDefault(true);
    auto *cancel = new QPushButton(tr("Annuler"), this);
    cancel->setObjectName("btnCancel");
    connect(start, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    auto *notice = new QLabel(tr("Données en Temps-Réel ne peuvent pas être enregistrées"), this);
    notice->setObjectName("Label1");
    grid->addWidget(notice, 0, 0, 1, 3);
    grid->addWidget(m_count, 1, 0);
    auto *adjust = new QLabel(tr("(Ajuster la valeur selon votre besoin)"), this);
    adjust->setObjectName("Label2");
    grid->addWidget(adjust, 1, 1, 1, 2);
    auto *rate = new QLabel(tr("taux d'échantillonnage Temps-réel"), this);
    rate->setObjectName("Label3");
    grid->addWidget(rate, 2, 0, 1, 3);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(m_minutes);
    boxes->addWidget(m_seconds);
    // The two boxes and the "mm:ss" label share row 3; the stretch keeps them packed to the left.
    boxes->addWidget(new QLabel("mm:ss", this));
    boxes->addStretch();
    grid->addLayout(boxes, 3, 0, 1, 3);
    auto *periodLabel = new QLabel(tr("Temps d'enregistrement "), this);
    periodLabel->setObjectName("Label5");
    grid->addWidget(periodLabel, 4, 0);
    grid->addWidget(m_period, 4, 1);
    grid->addWidget(new QLabel("HH:MM:SS", this), 4, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 3);

    // Connected last: the setText and setCurrentIndex calls above run before any slot is attached,
    // so they cannot replace the period computed from samplingInterval.
    connect(m_count, &QLineEdit::textChanged, this, &TfrmSetupRealTime::refreshPeriod);
    connect(m_minutes, &QComboBox::currentIndexChanged, this, &TfrmSetupRealTime::refreshPeriod);
    connect(m_seconds, &QComboBox::currentIndexChanged, this, &TfrmSetupRealTime::refreshPeriod);
}

void TfrmSetupRealTime::refreshPeriod()
{
    // An interval of nothing is not offered: both boxes at "00" become 00:02.
    if (m_minutes->currentIndex() == 0 && m_seconds->currentIndex() == 0) {
        // Blocks the seconds box's own currentIndexChanged, so this change does not call
        // refreshPeriod again; the rest of this call computes the period with the new item.
        QSignalBlocker block(m_seconds);
        m_seconds->setCurrentIndex(2);
    }
    // A count that parseSampleCount refuses gives the period for zero samples rather than keeping
    // the old text.
    const int count = parseSampleCount(m_count->text()).value_or(0);
    m_period->setText(recordingPeriodText(count, chosenInterval().total(), true));
}

// Returns the text unparsed; reading it as a number is left to the caller.
QString TfrmSetupRealTime::typedCount() const { return m_count->text(); }

} // namespace qx
