// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings that outlive a run, where they are kept, and the data folder.
#include "Language.h"

#include <QString>
#include <QStringList>

namespace qx {

inline constexpr int kDefaultRealTimeRate = 2;
inline constexpr int kDefaultAnnoColor = 0;
// The intervals the boxes can show, 00:01 to 60:59.
inline constexpr int kMinRealTimeRate = 1;
inline constexpr int kMaxRealTimeRate = 60 * 60 + 59;

// Live readings published to an MQTT broker while the meter is connected. No password is
// kept here: it comes from the credentials file or the environment when publishing starts.
inline constexpr int kDefaultMqttIntervalMs = 2000;
inline constexpr int kMinMqttIntervalMs = 200;
inline constexpr int kMaxMqttIntervalMs = 3600 * 1000;
struct MqttSettings {
    bool on = false;
    QString broker;                        // mqtt://host[:port] or mqtts://host[:port]
    QString prefix = QStringLiteral("qx736");
    QString credentialsFile;               // "username=…" and "password=…" lines; empty: the environment
    QString caFile;                        // mqtts: the broker's CA; empty: the system's
    int intervalMs = kDefaultMqttIntervalMs; // between published readings
    bool discovery = true;                 // Home Assistant discovery
    bool operator==(const MqttSettings &) const = default;
};

struct AppSettings {
    int realTimeRate = kDefaultRealTimeRate; // seconds between real-time samples
    int annoColor = kDefaultAnnoColor;       // 0x00BBGGRR
    Language language = kDefaultLanguage;    // the interface language the user chose
    QStringList alarmRules{};                // one stored alarm rule each
    bool autoFitY = true;                     // charts fitted to their data when shown
    QStringList recentFiles = {};             // the files opened last, the latest first
    MqttSettings mqtt = {};
};

inline constexpr int kMaxRecentFiles = 8;

// The latest file opened goes first in the recent files, once, the list kept short.
void rememberRecentFile(AppSettings &settings, const QString &path);
void forgetRecentFile(AppSettings &settings, const QString &path);

// Values a run cannot use (an interval no box shows, a colour that is none) replaced by
// their defaults; one note for the user per value replaced.
QStringList settleSettings(AppSettings &settings);

// Where the settings live between runs. Values that are missing or unreadable take their
// defaults.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual AppSettings load() const = 0;
    // Empty when kept; else the message for the user, naming where and why.
    virtual QString save(const AppSettings &settings) = 0;
};

// The user's settings: organisation and application "QX736", values RealTimeRate,
// AnnoColor, Language ("fr", "en" or "de"), AlarmRules, AutoFitY, RecentFiles and the
// publishing's MqttPublish, MqttBroker, MqttPrefix, MqttCredentialsFile, MqttCaFile,
// MqttIntervalMs and MqttDiscovery.
class UserSettingsStore final : public SettingsStore {
public:
    AppSettings load() const override;
    QString save(const AppSettings &settings) override;
};

// Settings held in memory only, for a run that must not touch the user's.
class MemorySettingsStore final : public SettingsStore {
public:
    explicit MemorySettingsStore(AppSettings initial = {}) : m_settings(initial) {}
    AppSettings load() const override { return m_settings; }
    QString save(const AppSettings &settings) override
    {
        m_settings = settings;
        return {};
    }

private:
    AppSettings m_settings;
};

// The documents folder followed by "QX736/", created when missing; the documents folder
// itself when that cannot be created; empty when there is no documents folder.
QString determineDataFolder(const QString &documentsFolder);
// The user's documents folder.
QString userDocumentsFolder();

} // namespace qx
