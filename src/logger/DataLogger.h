// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data logger commands without their windows: loading the logger memory from the meter
// (the data logger menu item and tool button), saving the data sets as a collection and
// opening one. Each returns what changed; the windows show it.
#include "CollectionFile.h"
#include "Download.h"
#include "MemoryImage.h"

#include <QCoreApplication>
#include <QString>
#include <memory>

namespace qx {

class MeterSession;
class UserExchange;

// The messages of the load, as the program shows them.
namespace loggerText {
inline QString notConnected() { return QCoreApplication::translate("DataLogger", "Il n'y a pas de connexion avec l'appareil !"); }
inline QString recordingInProgress()
{
    return QCoreApplication::translate("DataLogger", "Enregistrement en cours. Arrêtez l'enregistrement avant de charger les données.");
}
inline QString noDataSets() { return QCoreApplication::translate("DataLogger", "Pas de données enregistrées dans l'appareil !"); }
// A collection save that did not happen: the file and the system's reason.
inline QString collectionNotSaved(const QString &file, const QString &reason)
{
    return QCoreApplication::translate("DataLogger", "Impossible d'enregistrer le fichier %1.\n%2").arg(file, reason);
}
// The working copy of the shown sets could not be written: the sets are shown, and saved
// from memory.
inline QString workingCopyNotWritten(const QString &file, const QString &reason)
{
    return QCoreApplication::translate("DataLogger", "La copie de travail %1 n'a pas pu être écrite : %2").arg(file, reason);
}
// The working folder (the data folder's "temp") cannot be made.
inline QString workingFolderUnavailable(const QString &folder, const QString &reason)
{
    return QCoreApplication::translate("DataLogger", "Impossible de créer le dossier %1.\n%2").arg(folder, reason);
}
inline QString nothingToSave() { return QCoreApplication::translate("DataLogger", "Aucun jeu de données à enregistrer."); }
// A collection that could not be opened: the file and why.
inline QString collectionNotOpened(const QString &file, const QString &reason)
{
    return QCoreApplication::translate("DataLogger", "Le fichier %1 n'a pas pu être ouvert comme fichier collection :\n%2")
        .arg(file, reason);
}
inline QString collectionUnreadable()
{
    return QCoreApplication::translate("DataLogger", "il ne peut pas être lu.");
}
inline QString collectionEmpty() { return QCoreApplication::translate("DataLogger", "il est vide."); }
inline QString collectionTooLarge()
{
    return QCoreApplication::translate("DataLogger", "il est plus grand que la mémoire de l'appareil.");
}
inline QString collectionNoSets()
{
    return QCoreApplication::translate("DataLogger", "il ne contient aucun jeu de données.");
}
inline QString collectionTooManySets()
{
    return QCoreApplication::translate("DataLogger", "il annonce plus de jeux de données que l'appareil ne peut en tenir.");
}
// The code follows the "=" at once: "...code d'erreur =1005".
inline QString errorCode(int code)
{
    return QCoreApplication::translate("DataLogger", "Il y a eu une erreur, veuillez réessayer! code d'erreur =") + QString::number(code);
}
} // namespace loggerText

// How a load began. When it started, the link is held for it: the windows open the data
// logger window, then finishLoad runs the rest.
struct LoadStart {
    bool started = false;
    QString message; // why it did not start, when the user is told
};

// What a load changed, for the windows to show.
struct LoadResult {
    int code = kDownloadOk; // a DownloadCode, or kParseTooManySets / kParseNoDataSets
    // The store holds the new data sets: the grid shows them.
    bool parsed = false;
    // The sets are in the store and the grid, but the working folder could be neither
    // found nor created: `folder` is the message, naming the folder and why.
    bool folderUnavailable = false;
    QString folder;
    bool workingCopyWritten = false;
    // The working copy could not be written (the sets are shown all the same): why.
    QString workingCopyError;
    // Data set 0 is to be drawn.
    bool showFirstSet = false;
    // What the user is told at the end; empty when all went well.
    QString message;
};

struct OpenResult {
    enum Status {
        Opened,
        NotRead,           // see `read`; nothing changed
        NotParsed,         // no data set, or more than 4000 (see `parseCode`); nothing changed
        FolderUnavailable, // the sets are in the store and the grid but not drawn
    };
    Status status = Opened;
    CollectionRead read = CollectionRead::Ok;
    int parseCode = kParseOk;
    QString folder; // FolderUnavailable: the message, naming the folder and why
    // The working copy could not be written (the sets are shown all the same): why.
    QString workingCopyError;
    // The store holds the opened data sets (Opened, FolderUnavailable): the grid shows them.
    bool parsed() const { return status == Opened || status == FolderUnavailable; }
};

class DataLogger {
public:
    DataLogger(MeterSession &session, DataSetStore &store);
    ~DataLogger();

    void setDownloadObserver(Progress *observer) { m_observer = observer; }
    // The data folder ends with a separator; empty when there is none, and then the
    // program's folder (by default the application's) holds the working copy.
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    const QString &dataFolder() const { return m_dataFolder; }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    // This program's working copy: its own while another program of the user runs.
    QString workingCopyPath() { return m_workingCopy.path(m_dataFolder, m_programFolder); }

    DataSetStore &store() { return m_store; }
    bool downloadBusy() const { return m_downloadBusy; }
    // Set by a load that ended with code 0; cleared by a collection save that succeeded
    // and when the data logger window closes.
    bool unsavedDataSets() const { return m_unsavedDataSets; }
    void setUnsavedDataSets(bool on) { m_unsavedDataSets = on; }

    // The data logger command, first half: checks the connection and the meter's
    // recording, then holds the link for the whole load with the poll timer off. Nothing
    // starts while a load runs or another exchange holds the link.
    LoadStart beginLoad();
    // Second half, after a load that started: runs loadDataSets and tells what to show
    // (still holding the link).
    LoadResult finishLoad();
    // Ends the load: after a failure tells the meter to abandon, then releases the link.
    void endLoad();
    // The load sequence: download, parse, working copy.
    LoadResult loadDataSets();

    // The collection branch of the save command, once the user has chosen `fileName`:
    // writes the shown sets' image there and clears unsavedDataSets. False, with the
    // reason, when nothing was written (no sets, or the write failed): the mark stays.
    bool saveCollection(const QString &fileName, QString *error = nullptr);
    // The collection branch of the open command, once the data logger window is open and
    // the user has chosen `fileName`. unsavedDataSets is left as it was.
    OpenResult openCollection(const QString &fileName);
    OpenResult openCollectionBytes(const QByteArray &bytes);

private:
    OpenResult openImage(const MemoryImage &image);
    WorkingCopyResult writeWorkingCopy(const MemoryImage &image);
    void abandon();

    MeterSession &m_session;
    DataSetStore &m_store;
    Progress *m_observer = nullptr;
    QString m_dataFolder;
    QString m_programFolder;
    WorkingCopy m_workingCopy;
    bool m_downloadBusy = false;
    bool m_unsavedDataSets = false;
    bool m_abandonAtEnd = false;
    std::unique_ptr<UserExchange> m_exchange; // the link, from beginLoad to finishLoad
};

} // namespace qx
