// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Publishing in the running program: the "Publier vers MQTT…" dialog keeps its settings
// and puts them to work; the live readings go to the broker while the meter is connected;
// the indicator in the status bar says how it goes.
#include "LivePublishing.h"

#include <QLabel>
#include <QObject>

namespace qx {

struct WindowContext;
class SettingsStore;

// "MQTT : …" in the status bar: shown once publishing is on, in the interface language.
class PublishIndicator : public QLabel {
    Q_OBJECT
public:
    static constexpr int kMaxTextWidth = 360;
    explicit PublishIndicator(QWidget *parent = nullptr);
    void setStatus(const PublishStatus &status);
    static QString text(const PublishStatus &status);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showText();

    PublishStatus m_status;
    bool m_used = false; // publishing was on in this run: "off" is shown too
};

class PublishController : public QObject {
    Q_OBJECT
public:
    PublishController(WindowContext &context, SettingsStore &store, QObject *parent = nullptr);
    ~PublishController() override;

    LivePublishing &publishing() { return m_publishing; }

    // The settings from the settings at work (once the data folder is known).
    void start();
    // The "Publier vers MQTT…" dialog; OK keeps the settings and puts them to work.
    void editSettings();
    // New settings kept and at work.
    void setSettings(const MqttSettings &settings);

private:
    WindowContext &m_context;
    SettingsStore &m_store;
    LivePublishing m_publishing;
};

} // namespace qx
