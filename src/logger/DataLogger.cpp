// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataLogger.h"

#include "core/SafeFile.h"
#include "meter/MeterSession.h"

#include <QCoreApplication>
#include <QDir>

namespace qx {

// Only references are kept: the session and the store must outlive this logger.
DataLogger::DataLogger(MeterSession &session, DataSetStore &store) : m_session(session), m_store(store)
{
    // Without an application object the program folder stays empty, and the working folder then
    // comes from the data folder alone.
    if (QCoreApplication::instance())
        m_programFolder = QCoreApplication::applicationDirPath();
}

DataLogger::~DataLogger() = default;

void DataLogger::abandon()
{
    quitTransfer(m_session.link().exchange());
}

// Calls go beginLoad, then finishLoad, then endLoad; a start refused while busy or because the
// link is held comes back with no message, while a missing connection or a running recording is
// explained.
LoadStart DataLogger::beginLoad()
{
    LoadStart start;
    if (m_downloadBusy)
        return start;
    if (!m_session.connected()) {
        start.message = loggerText::notConnected();
        return start;
    }
    if (m_session.liveState().loggerRecording) {
        start.message = loggerText::recordingInProgress();
        return start;
    }
    // Waits for a poll tick to end and keeps the poll timer off until finishLoad.
    auto exchange = std::make_unique<UserExchange>(m_session.gate());
    if (!exchange->ok())
        return start; // another exchange holds the link; interleaving would spoil both
    // The exchange is kept in m_exchange, which finishLoad and endLoad test to know that a load
    // was started.
    m_downloadBusy = true;
    m_exchange = std::move(exchange);
    m_session.resetFailureCount();
    start.started = true;
    return start;
}

LoadResult DataLogger::finishLoad()
{
    // Without a started load this returns a default result and changes no state.
    if (!m_exchange)
        return {};
    LoadResult result = loadDataSets();
    // An unavailable working folder takes precedence over the code; on success the message is the
    // working copy error, empty when the copy was written, and the sets count as unsaved either
    // way.
    if (result.folderUnavailable) {
        result.message = result.folder;
    } else if (result.code == kDownloadOk) {
        m_unsavedDataSets = true;
        result.message = result.workingCopyError;
    } else if (result.code == kParseNoDataSets) {
        result.message = loggerText::noDataSets();
    } else {
        result.message = loggerText::errorCode(result.code);
        // Only failures other than a memory with no data sets make endLoad tell the meter to give
        // up.
        m_abandonAtEnd = true;
    }
    return result;
}

void DataLogger::endLoad()
{
    if (!m_exchange)
        return;
    // The meter is told to give up only once the user has seen why.
    if (m_abandonAtEnd)
        abandon();
    m_abandonAtEnd = false;
    // Dropping the exchange ends the hold on the link taken in beginLoad; both flags are cleared
    // so the next load starts fresh.
    m_exchange.reset();
    m_downloadBusy = false;
}



LoadResult DataLogger::loadDataSets()
{
    LoadResult result;
    MemoryImage &image = m_store.memoryImage();
    // The store's image is emptied on every way out, even after a successful write: only the
    // parsed sets stay in the store.
    image.clear();
    result.code = downloadMemory(m_session, image, m_observer);
    if (result.code != kDownloadOk) {
        image.clear();
        return result;
    }
    result.code = m_store.parseMemoryImage(m_session.clock());
    if (result.code != kParseOk) {
        image.clear();
        return result;
    }
    result.parsed = true;
    const WorkingCopyResult copy = writeWorkingCopy(image);
    image.clear();
    if (copy.status == WorkingCopyResult::FolderUnavailable) {
        result.folderUnavailable = true;
        result.folder = loggerText::workingFolderUnavailable(copy.folder, copy.reason);
        // The sets stay parsed, but showFirstSet is not set on this path, so the caller reports
        // the folder instead of showing them.
        return result;
    }
    result.workingCopyWritten = copy.status == WorkingCopyResult::Written;
    if (!result.workingCopyWritten)
        result.workingCopyError = loggerText::workingCopyNotWritten(QDir::toNativeSeparators(workingCopyPath()), copy.reason);
    result.showFirstSet = true;
    return result;
}

bool DataLogger::saveCollection(const QString &fileName, QString *error)
{
    // A save that did not happen keeps the question at closing: the sets are not kept yet.
    const QByteArray &bytes = m_store.collection();
    // With no collection bytes nothing is written and any existing file is left alone.
    if (bytes.isEmpty()) {
        if (error)
            *error = loggerText::nothingToSave();
        return false;
    }
    SafeFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        if (file.commit()) {
            m_unsavedDataSets = false;
            return true;
        }
    }
    if (error)
        *error = file.reason();
    return false;
}

OpenResult DataLogger::openCollection(const QString &fileName)
{
    // Its own buffer: a download that is pumping events meanwhile keeps the store's image.
    MemoryImage image;
    OpenResult result;
    result.read = readCollectionFile(fileName, image);
    if (result.read != CollectionRead::Ok) {
        result.status = OpenResult::NotRead;
        return result;
    }
    return openImage(image);
}

OpenResult DataLogger::openCollectionBytes(const QByteArray &bytes)
{
    OpenResult result;
    result.read = checkCollectionBytes(bytes);
    if (result.read != CollectionRead::Ok) {
        result.status = OpenResult::NotRead;
        return result;
    }
    return openImage(bytes);
}

OpenResult DataLogger::openImage(const MemoryImage &image)
{
    OpenResult result;
    // A parse failure returns before any working copy is written; otherwise the store keeps the
    // new sets even when the folder is unavailable and the status says FolderUnavailable.
    result.parseCode = m_store.parse(image, m_session.clock().now());
    if (result.parseCode != kParseOk) {
        result.status = OpenResult::NotParsed;
        return result;
    }
    const WorkingCopyResult copy = writeWorkingCopy(image);
    if (copy.status == WorkingCopyResult::FolderUnavailable) {
        result.status = OpenResult::FolderUnavailable;
        result.folder = loggerText::workingFolderUnavailable(copy.folder, copy.reason);
    } else if (copy.status == WorkingCopyResult::NotWritten) {
        result.workingCopyError = loggerText::workingCopyNotWritten(QDir::toNativeSeparators(workingCopyPath()), copy.reason);
    }
    return result;
}

WorkingCopyResult DataLogger::writeWorkingCopy(const MemoryImage &image)
{
    // The folder is made first, so this program's name can be taken in it.
    WorkingCopyResult result;
    if (!makeWorkingFolder(workingFolder(m_dataFolder, m_programFolder), result))
        return result;
    // The qx:: prefix calls the free function, not this member; the store's sets give the least
    // length to write.
    return qx::writeWorkingCopy(image, m_store.dataSets(), workingCopyPath());
}

} // namespace qx
