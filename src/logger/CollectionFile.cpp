// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionFile.h"

#include "core/FileErrors.h"
#include "core/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace qx {

namespace {
constexpr qint64 kCopyChunk = 64 * 1024;
} // namespace

QString collectionBaseFolder(const QString &dataFolder, const QString &programFolder)
{
    QString base = dataFolder.isEmpty() ? programFolder : dataFolder;
    // The program's folder comes without a trailing separator; "temp" goes inside it.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QDir::separator()))
        base += QLatin1Char('/');
    return base;
}

QString workingFolder(const QString &dataFolder, const QString &programFolder)
{
    return collectionBaseFolder(dataFolder, programFolder) + QStringLiteral("temp");
}

QString workingCopyPath(const QString &dataFolder, const QString &programFolder)
{
    return workingFolder(dataFolder, programFolder) + QStringLiteral("/DataSetsTemp.tmp");
}

int workingCopyLength(const MemoryImage &img, const std::vector<DataSet> &sets)
{
    const int size = int(img.size());
    qint64 length = size;
    if (size >= image::kCopyLength + 3) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(img.constData()) + image::kCopyLength;
        const qint64 v = qint64(b[0]) << 16 | b[1] << 8 | b[2];
        length = v - 255 + 512;
    }
    if (!sets.empty()) {
        // The last set as its header announces it, so a cut set keeps all that is there.
        const DataSet &last = sets.back();
        const qint64 end = qint64(last.headerPosition) + qint64(image::kRecordSize) * last.announcedRecordCount +
                           image::kSetOverhead;
        length = std::max(length, end);
    }
    return int(std::clamp<qint64>(length, 0, size));
}

bool makeWorkingFolder(const QString &folder, WorkingCopyResult &result)
{
    result.folder = QDir::toNativeSeparators(folder);
    if (QFileInfo(folder).isDir() || ::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
        return true;
    result.status = WorkingCopyResult::FolderUnavailable;
    result.reason = systemReason(errno);
    return false;
}

WorkingCopyResult writeWorkingCopy(const MemoryImage &image, const std::vector<DataSet> &sets, const QString &path)
{
    WorkingCopyResult result;
    if (!makeWorkingFolder(QFileInfo(path).path(), result))
        return result;
    SafeFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(image.constData(), workingCopyLength(image, sets));
        if (file.commit())
            return result;
    }
    result.status = WorkingCopyResult::NotWritten;
    result.reason = file.reason();
    return result;
}

WorkingCopyResult writeWorkingCopy(const MemoryImage &image, const std::vector<DataSet> &sets,
                                   const QString &dataFolder, const QString &programFolder)
{
    return writeWorkingCopy(image, sets, workingCopyPath(dataFolder, programFolder));
}

QByteArray collectionBytes(const MemoryImage &image, const std::vector<DataSet> &sets)
{
    return image.left(workingCopyLength(image, sets));
}

bool copyWorkingCopy(const QString &workingCopy, const QString &target, QString *error)
{
    QFile source(workingCopy);
    // Only a plain file: a pipe under the name would block the copy for ever.
    if (!QFileInfo(workingCopy).isFile()) {
        if (error)
            *error = QCoreApplication::translate("CollectionFile", "%1 n'est pas un fichier ordinaire.").arg(workingCopy);
        return false;
    }
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString();
        return false;
    }
    SafeFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.reason();
        return false;
    }
    for (;;) {
        const QByteArray chunk = source.read(kCopyChunk);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            break;
    }
    if (source.error() != QFileDevice::NoError) {
        out.cancel();
        if (error)
            *error = source.errorString();
        return false;
    }
    if (out.commit())
        return true;
    if (error)
        *error = out.reason();
    return false;
}

WorkingCopy::WorkingCopy() = default;
WorkingCopy::~WorkingCopy() = default;

QString WorkingCopy::path(const QString &dataFolder, const QString &programFolder)
{
    const QString folder = workingFolder(dataFolder, programFolder);
    if (m_lock && m_folder == folder)
        return m_path;
    m_lock.reset();
    m_folder = folder;
    m_path = workingCopyPath(dataFolder, programFolder);
    if (!QFileInfo(folder).isDir())
        return m_path; // the write says why the folder is missing; the name is chosen then
    // The first program keeps the usual name; another one running for the same user
    // writes its own copy beside it.
    for (int n = 1; n <= kWorkingCopyNames; ++n) {
        const QString name = n == 1 ? m_path : folder + QStringLiteral("/DataSetsTemp-%1.tmp").arg(n);
        auto lock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_path = name;
            return m_path;
        }
    }
    return m_path;
}

CollectionRead readCollection(QIODevice &device, MemoryImage &image)
{
    image.clear();
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
        return CollectionRead::CannotOpen;
    // A size that says too much is refused before anything is read; a device whose size is
    // unknown (or wrong) is read up to one byte past the limit, which tells the same.
    if (!device.isSequential() && device.size() > kMaxCollectionSize)
        return CollectionRead::TooLarge;
    QByteArray bytes = device.read(kMaxCollectionSize + 1);
    const auto *file = qobject_cast<QFileDevice *>(&device);
    if (file && file->error() != QFileDevice::NoError)
        return CollectionRead::ReadError;
    if (bytes.size() > kMaxCollectionSize)
        return CollectionRead::TooLarge;
    if (bytes.isEmpty())
        return CollectionRead::Empty;
    image = std::move(bytes);
    return CollectionRead::Ok;
}

CollectionRead readCollectionFile(const QString &fileName, MemoryImage &image)
{
    image.clear();
    QFile file(fileName);
    // Only a plain file: a folder, a device or a pipe is no collection.
    if (existsButNotRegularFile(fileName) || !file.open(QIODevice::ReadOnly))
        return CollectionRead::CannotOpen;
    return readCollection(file, image);
}

CollectionRead checkCollectionBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return CollectionRead::Empty;
    if (bytes.size() > kMaxCollectionSize)
        return CollectionRead::TooLarge;
    return CollectionRead::Ok;
}

} // namespace qx
