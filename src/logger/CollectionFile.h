// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data set collection (".ch4": the memory image as downloaded, nothing else) and the
// working copy "temp/DataSetsTemp.tmp" that mirrors the image of the last successful load.
#include "MemoryImage.h"

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;
class QLockFile;

namespace qx {

// No meter memory is larger, and the file has no header of its own.
inline constexpr qint64 kMaxCollectionSize = image::kMemorySize;

inline QString collectionSaveFilter() { return QCoreApplication::translate("CollectionFile", "Data Set Collection file(*.ch4,only for QX736)|*.CH4"); }
inline QString collectionOpenFilter() { return QCoreApplication::translate("CollectionFile", "Data Sets Collection (*.CH4)|*.CH4"); }
inline QString collectionDefaultSuffix() { return QStringLiteral("CH4"); }

// The data folder, or the program's folder when there is none, ending with a separator.
QString collectionBaseFolder(const QString &dataFolder, const QString &programFolder);
// Base folder + "temp".
QString workingFolder(const QString &dataFolder, const QString &programFolder);
// Working folder + "/DataSetsTemp.tmp".
QString workingCopyPath(const QString &dataFolder, const QString &programFolder);

// How many bytes of `image` the working copy holds: the length rule (value at offset 11,
// − 255 + 512), raised to the end of the last data set when it falls short of it, and
// never more than the image holds.
int workingCopyLength(const MemoryImage &image, const std::vector<DataSet> &sets);

struct WorkingCopyResult {
    enum Status {
        Written,
        FolderUnavailable, // the working folder could be neither found nor created
        NotWritten,        // the file could not be written; any previous copy is intact
    };
    Status status = Written;
    QString folder; // the working folder, in the platform's notation
    QString reason; // why it is unavailable or the copy was not written, in words
};

// True when `folder` is there or could be made; else `result` says FolderUnavailable and why.
bool makeWorkingFolder(const QString &folder, WorkingCopyResult &result);
// Writes the working copy of a parsed image (its sets give the least length).
WorkingCopyResult writeWorkingCopy(const MemoryImage &image, const std::vector<DataSet> &sets, const QString &path);
WorkingCopyResult writeWorkingCopy(const MemoryImage &image, const std::vector<DataSet> &sets,
                                   const QString &dataFolder, const QString &programFolder);

// The bytes of `image` a collection of its sets holds: those of its working copy.
QByteArray collectionBytes(const MemoryImage &image, const std::vector<DataSet> &sets);

// Copies the working copy to `target`, replacing it only once the copy is complete.
// False, and nothing written, when there is no working copy or the copy fails.
bool copyWorkingCopy(const QString &workingCopy, const QString &target, QString *error = nullptr);

// Names a working copy of this program's own: the usual one while no other program of
// the user holds it, else one beside it. The name is held until the working folder
// changes or the object goes.
inline constexpr int kWorkingCopyNames = 9;
class WorkingCopy {
public:
    WorkingCopy();
    ~WorkingCopy();
    QString path(const QString &dataFolder, const QString &programFolder);

private:
    QString m_folder;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

enum class CollectionRead {
    Ok,
    CannotOpen,
    Empty,
    TooLarge, // longer than any meter memory
    ReadError,
};

// Reads a whole collection into `image` (emptied first; left empty on failure). At most
// kMaxCollectionSize + 1 bytes are ever held, whatever the file claims to be.
CollectionRead readCollection(QIODevice &device, MemoryImage &image);
CollectionRead readCollectionFile(const QString &fileName, MemoryImage &image);
// The same checks for bytes already in memory.
CollectionRead checkCollectionBytes(const QByteArray &bytes);

} // namespace qx
