// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Publier vers MQTT…" dialog: publishing on or off, the broker, the topics' prefix,
// the credentials and CA files, the interval and Home Assistant discovery. The address and
// the prefix are checked as they are typed; while one is wrong the reason shows and OK
// stays off, so nothing wrong is ever kept.
#include "core/Settings.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qx {

class Dialogs;

class TfrmPublish : public QDialog {
    Q_OBJECT
public:
    TfrmPublish(const MqttSettings &settings, Dialogs &dialogs, QWidget *parent = nullptr);

    // The settings as typed; none while something is wrong (see problem()).
    std::optional<MqttSettings> settings() const;
    QString problem() const { return m_problem; }

private:
    QLineEdit *fileRow(const char *name, const QString &path, const char *buttonName, const QString &filter);
    void recheck();

    Dialogs &m_dialogs;
    MqttSettings m_initial;
    QCheckBox *m_on;
    QLineEdit *m_broker;
    QLineEdit *m_prefix;
    QLineEdit *m_credentials = nullptr;
    QLineEdit *m_ca = nullptr;
    QDoubleSpinBox *m_interval;
    QCheckBox *m_discovery;
    QLabel *m_check;
    QPushButton *m_ok;
    QString m_problem;
};

} // namespace qx
