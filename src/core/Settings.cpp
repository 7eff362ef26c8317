// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include "SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>

namespace qx {

namespace {

// Each load and save opens its own native store in the user's scope, with "QX736" as both
// organisation and application, so both always read and write the same place.
QSettings openStore() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "QX736", "QX736"); }

// Gives `fallback` when the key is missing or its value does not convert to an int. A stored "abc"
// gives the fallback, and so does no value at all. Range is not checked here; settleSettings does
// that.
int readInt(QSettings &store, const char *key, int fallback)
{
    bool ok = false;
    const int value = store.value(key).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

AppSettings UserSettingsStore::load() const
{
    QSettings store = openStore();
    AppSettings s;
    s.realTimeRate = readInt(store, "RealTimeRate", kDefaultRealTimeRate);
    s.annoColor = readInt(store, "AnnoColor", kDefaultAnnoColor);
    // A missing or unknown language code gives no value, so the default language is used.
    s.language = languageFromCode(store.value("Language").toString()).value_or(kDefaultLanguage);
    s.alarmRules = store.value("AlarmRules").toStringList();
    // A missing key counts as 1, and any non-zero stored number counts as on.
    s.autoFitY = readInt(store, "AutoFitY", 1) != 0;
    // Only the first kMaxRecentFiles (8) entries are kept, however many the store holds.
    s.recentFiles = store.value("RecentFiles").toStringList().mid(0, kMaxRecentFiles);
    s.mqtt.on = readInt(store, "MqttPublish", 0) != 0;
    s.mqtt.broker = store.value("MqttBroker").toString();
    // The struct's "qx736" is used only when the key is absent. A stored empty prefix stays empty.
    s.mqtt.prefix = store.value("MqttPrefix", s.mqtt.prefix).toString();
    s.mqtt.credentialsFile = store.value("MqttCredentialsFile").toString();
    s.mqtt.caFile = store.value("MqttCaFile").toString();
    s.mqtt.intervalMs = readInt(store, "MqttIntervalMs", kDefaultMqttIntervalMs);
    s.mqtt.discovery = readInt(store, "MqttDiscovery", 1) != 0;
    return s;
}

QString UserSettingsStore::save(const AppSettings &settings)
{
    QSettings store = openStore();
    store.setValue("RealTimeRate", settings.realTimeRate);
    store.setValue("AnnoColor", settings.annoColor);
    store.setValue("Language", languageCode(settings.language));
    store.setValue("AlarmRules", settings.alarmRules);
    store.setValue("AutoFitY", settings.autoFitY ? 1 : 0);
    store.setValue("RecentFiles", settings.recentFiles);
    store.setValue("MqttPublish", settings.mqtt.on ? 1 : 0);
    store.setValue("MqttBroker", settings.mqtt.broker);
    store.setValue("MqttPrefix", settings.mqtt.prefix);
    store.setValue("MqttCredentialsFile", settings.mqtt.credentialsFile);
    store.setValue("MqttCaFile", settings.mqtt.caFile);
    store.setValue("MqttIntervalMs", settings.mqtt.intervalMs);
    store.setValue("MqttDiscovery", settings.mqtt.discovery ? 1 : 0);
    // errno is cleared so that a value left over from an earlier call is not reported as the
    // reason for this sync.
    errno = 0;
    store.sync();
    if (store.status() == QSettings::NoError)
        return {};
    // QSettings keeps the system's reason to itself; a folder or file it cannot write is
    // the usual one.
    const int saved = errno;
    // When sync left errno at 0, EACCES is reported as the reason.
    return QCoreApplication::translate("Settings", "Les réglages n'ont pas pu être enregistrés dans %1 : %2")
        .arg(QDir::toNativeSeparators(store.fileName()), systemReason(saved != 0 ? saved : EACCES));
}

// Each value outside its range is put back to its default and gets one note. For example,
// RealTimeRate 0 is below kMinRealTimeRate (1), so it becomes 2 and the note names 0 and 2.
QStringList settleSettings(AppSettings &settings)
{
    QStringList notes;
    const auto replaced = [&](const char *name, int value, int fallback) {
        notes << QCoreApplication::translate("Settings", "Le réglage %1 = %2 n'est pas utilisable : la valeur par défaut %3 "
                                                         "est prise.")
                     .arg(QLatin1String(name))
                     .arg(value)
                     .arg(fallback);
    };
    if (settings.realTimeRate < kMinRealTimeRate || settings.realTimeRate > kMaxRealTimeRate) {
        replaced("RealTimeRate", settings.realTimeRate, kDefaultRealTimeRate);
        settings.realTimeRate = kDefaultRealTimeRate;
    }
    // A colour is any value from 0 to 0xFFFFFF. For example, 0x1000000 or -1 falls back to 0.
    if (settings.annoColor < 0 || settings.annoColor > 0xFFFFFF) {
        replaced("AnnoColor", settings.annoColor, kDefaultAnnoColor);
        settings.annoColor = kDefaultAnnoColor;
    }
    if (settings.mqtt.intervalMs < kMinMqttIntervalMs || settings.mqtt.intervalMs > kMaxMqttIntervalMs) {
        replaced("MqttIntervalMs", settings.mqtt.intervalMs, kDefaultMqttIntervalMs);
        settings.mqtt.intervalMs = kDefaultMqttIntervalMs;
    }
    return notes;
}

void rememberRecentFile(AppSettings &settings, const QString &path)
{
    // The absolute path is used so that one file reached by different relative paths takes a
    // single entry. removeAll before prepend moves an existing entry to the front instead of
    // adding it twice.
    const QString file = QFileInfo(path).absoluteFilePath();
    settings.recentFiles.removeAll(file);
    settings.recentFiles.prepend(file);
    while (settings.recentFiles.size() > kMaxRecentFiles)
        settings.recentFiles.removeLast();
}

void forgetRecentFile(AppSettings &settings, const QString &path)
{
    // The stored list may hold the path as given or in its absolute form, so both are removed.
    settings.recentFiles.removeAll(path);
    settings.recentFiles.removeAll(QFileInfo(path).absoluteFilePath());
}

QString determineDataFolder(const QString &documentsFolder)
{
    if (documentsFolder.isEmpty())
        return {};
    // cleanPath drops a trailing slash before exactly one is added. For example,
    // "/home/u/Documents/" becomes "/home/u/Documents/QX736/".
    const QString docs = QDir::cleanPath(documentsFolder) + '/';
    const QString folder = docs + "QX736/";
    // mkpath also creates missing parents. If the folder neither exists nor can be made, the
    // documents folder itself is returned.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return folder;
    return docs;
}

// Qt returns an empty string when it cannot determine the location, and determineDataFolder then
// returns empty.
QString userDocumentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

} // namespace qx
