// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmPublish.h"

#include "LivePublishing.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qx {

namespace {

// Translates under the "TfrmPublish" context, which is the context the QT_TRANSLATE_NOOP marks
// below register the texts under, so that the lookups find them.
QString translated(const char *text) { return QCoreApplication::translate("TfrmPublish", text); }

} // namespace

// Each widget gets an object name and its value from `initial`. recheck() runs last, so the
// problem text and the OK button are right before the user types anything.
TfrmPublish::TfrmPublish(const MqttSettings &initial, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_dialogs(dialogs), m_initial(initial)
{
    setObjectName("TfrmPublish");
    setWindowTitle(translated(QT_TRANSLATE_NOOP("TfrmPublish", "Publier vers MQTT")));
    auto *layout = new QVBoxLayout(this);
    m_on = new QCheckBox(translated(QT_TRANSLATE_NOOP("TfrmPublish", "Publier les mesures en direct")), this);
    m_on->setObjectName("chkPublish");
    m_on->setChecked(initial.on);
    layout->addWidget(m_on);

    auto *form = new QFormLayout;
    m_broker = new QLineEdit(initial.broker, this);
    m_broker->setObjectName("txtBroker");
    m_broker->setPlaceholderText(QStringLiteral("mqtt://localhost:1883"));
    m_broker->setMinimumWidth(320);
    form->addRow(translated(QT_TRANSLATE_NOOP("TfrmPublish", "Courtier :")), m_broker);
    m_prefix = new QLineEdit(initial.prefix, this);
    m_prefix->setObjectName("txtPrefix");
    form->addRow(translated(QT_TRANSLATE_NOOP("TfrmPublish", "Préfixe des sujets :")), m_prefix);
    const QString any = translated(QT_TRANSLATE_NOOP("TfrmPublish", "Tous les fichiers (*)"));
    // fileRow returns only the line edit. The form is given its parent row, which also holds the
    // "…" button.
    m_credentials = fileRow("txtCredentials", initial.credentialsFile, "btnCredentials", any);
    m_credentials->setPlaceholderText(translated(QT_TRANSLATE_NOOP("TfrmPublish", "facultatif")));
    m_credentials->setToolTip(translated(QT_TRANSLATE_NOOP(
        "TfrmPublish", "Des lignes username=… et password=…. Sans fichier, QX736_MQTT_USERNAME et QX736_MQTT_PASSWORD de "
                       "l'environnement. Le mot de passe n'est jamais enregistré dans les réglages.")));
    form->addRow(translated(QT_TRANSLATE_NOOP("TfrmPublish", "Fichier d'identifiants :")), m_credentials->parentWidget());
    m_ca = fileRow("txtCaFile", initial.caFile, "btnCaFile",
                   translated(QT_TRANSLATE_NOOP("TfrmPublish", "Certificats (*.pem *.crt);;Tous les fichiers (*)")));
    m_ca->setPlaceholderText(translated(QT_TRANSLATE_NOOP("TfrmPublish", "mqtts : ceux du système")));
    form->addRow(translated(QT_TRANSLATE_NOOP("TfrmPublish", "Autorité de certification :")), m_ca->parentWidget());
    m_interval = new QDoubleSpinBox(this);
    m_interval->setObjectName("spnInterval");
    m_interval->setDecimals(1);
    // The spin box works in seconds with one decimal, so the bounds are converted from
    // milliseconds and the step is 100 ms. For example, an interval of 1500 ms shows as 1.5 s.
    m_interval->setRange(kMinMqttIntervalMs / 1000.0, kMaxMqttIntervalMs / 1000.0);
    m_interval->setSingleStep(1);
    m_interval->setSuffix(QStringLiteral(" s"));
    m_interval->setValue(initial.intervalMs / 1000.0);
    form->addRow(translated(QT_TRANSLATE_NOOP("TfrmPublish", "Intervalle entre deux mesures :")), m_interval);
    layout->addLayout(form);
    m_discovery = new QCheckBox(translated(QT_TRANSLATE_NOOP("TfrmPublish", "Découverte Home Assistant")), this);
    m_discovery->setObjectName("chkDiscovery");
    m_discovery->setChecked(initial.discovery);
    layout->addWidget(m_discovery);

    m_check = new QLabel(this);
    m_check->setObjectName("lblCheck");
    m_check->setStyleSheet(QStringLiteral("color: #c00000"));
    m_check->setWordWrap(true);
    layout->addWidget(m_check);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName("btnOK");
    buttons->addButton(translated(QT_TRANSLATE_NOOP("TfrmPublish", "Annuler")), QDialogButtonBox::RejectRole)
        ->setObjectName("btnCancel");
    layout->addWidget(buttons);
    // OK closes the dialog only when settings() yields a value, meaning recheck() found no
    // problem.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (settings())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only these three inputs are rechecked as they change. The files, the interval and discovery
    // play no part in mqttSettingsProblem here.
    connect(m_on, &QCheckBox::toggled, this, &TfrmPublish::recheck);
    connect(m_broker, &QLineEdit::textChanged, this, &TfrmPublish::recheck);
    connect(m_prefix, &QLineEdit::textChanged, this, &TfrmPublish::recheck);
    recheck();
}

// Builds a zero-margin row holding an edit and a picker button, parented to this dialog. The
// picker starts in the folder of the current path, or in an empty folder when the edit is blank. A
// cancelled pick returns an empty name and leaves the text as it was.
QLineEdit *TfrmPublish::fileRow(const char *name, const QString &path, const char *buttonName, const QString &filter)
{
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(path, row);
    edit->setObjectName(name);
    auto *pick = new QToolButton(row);
    pick->setText(QStringLiteral("…"));
    pick->setObjectName(buttonName);
    h->addWidget(edit, 1);
    h->addWidget(pick);
    connect(pick, &QToolButton::clicked, this, [this, edit, filter] {
        const QString folder = edit->text().isEmpty() ? QString() : QFileInfo(edit->text()).absolutePath();
        const QString chosen = m_dialogs.openFileName(this, folder, filter);
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    return edit;
}

// The result starts from the initial settings, so any fields this dialog does not show keep their
// values. The texts are trimmed. The interval is rounded to whole milliseconds: 2.5 s gives 2500.
std::optional<MqttSettings> TfrmPublish::settings() const
{
    if (!m_problem.isEmpty())
        return std::nullopt;
    MqttSettings s = m_initial;
    s.on = m_on->isChecked();
    s.broker = m_broker->text().trimmed();
    s.prefix = m_prefix->text().trimmed();
    s.credentialsFile = m_credentials->text().trimmed();
    s.caFile = m_ca->text().trimmed();
    s.intervalMs = int(std::lround(m_interval->value() * 1000));
    s.discovery = m_discovery->isChecked();
    return s;
}

// Only the switch, the broker and the prefix are checked, set into otherwise default settings. The
// texts are checked untrimmed, unlike those returned by settings(). An empty problem enables OK
// and clears the label.
void TfrmPublish::recheck()
{
    MqttSettings s;
    s.on = m_on->isChecked();
    s.broker = m_broker->text();
    s.prefix = m_prefix->text();
    m_problem = mqttSettingsProblem(s);
    m_check->setText(m_problem);
    m_ok->setEnabled(m_problem.isEmpty());
}

} // namespace qx
