#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qx {

namespace {

QSettings openStore() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "QX736", "QX736"); }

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
    s.language = languageFromCode(store.value("Language").toString()).value_or(kDefaultLanguage);
    s.autoFitY = readInt(store, "AutoFitY", 1) != 0;
    s.recentFiles = store.value("RecentFiles").toStringList().mid(0, kMaxRecentFiles);
    return s;
}

void UserSettingsStore::save(const AppSettings &settings)
{
    QSettings store = openStore();
    store.setValue("RealTimeRate", settings.realTimeRate);
    store.setValue("AnnoColor", settings.annoColor);
    store.setValue("Language", languageCode(settings.language));
    store.setValue("AutoFitY", settings.autoFitY ? 1 : 0);
    store.setValue("RecentFiles", settings.recentFiles);
    store.sync();
}

void rememberRecentFile(AppSettings &settings, const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    settings.recentFiles.removeAll(file);
    settings.recentFiles.prepend(file);
    while (settings.recentFiles.size() > kMaxRecentFiles)
        settings.recentFiles.removeLast();
}

void forgetRecentFile(AppSettings &settings, const QString &path)
{
    settings.recentFiles.removeAll(path);
    settings.recentFiles.removeAll(QFileInfo(path).absoluteFilePath());
}

QString determineDataFolder(const QString &documentsFolder)
{
    if (documentsFolder.isEmpty())
        return {};
    const QString docs = QDir::cleanPath(documentsFolder) + '/';
    const QString folder = docs + "QX736/";
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return folder;
    return docs;
}

QString userDocumentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

} // namespace qx
