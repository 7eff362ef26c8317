// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a collection: the file's bytes through the reader and the parse, as the open
// command does, whatever their length.
#include "logger/CollectionFile.h"
#include "logger/MemoryImage.h"

#include <QBuffer>
#include <cstdlib>

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One fixed moment, built once, stands in as the parse's present time, so each input parses
    // the same way on every run.
    static const QDateTime now(QDate(2026, 3, 14), QTime(9, 30, 0));
    QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&file);
    MemoryImage image;
    const CollectionRead read = readCollection(device, image);
    // The reader and the standalone byte check must give the same verdict on every input.
    if (read != checkCollectionBytes(file))
        std::abort();
    // A refused read must leave the image empty.
    if (read != CollectionRead::Ok) {
        if (!image.isEmpty())
            std::abort();
        return 0;
    }
    // An accepted read must hold the file's bytes unchanged.
    if (image != file)
        std::abort();

    DataSetStore store;
    // A failed parse must leave the store empty.
    if (store.parse(image, now) != kParseOk) {
        if (!store.isEmpty())
            std::abort();
        return 0;
    }
    for (int n = 0; n < store.count(); ++n) {
        const SampleRange r = store.sampleRange(n);
        // Each set's range, first plus count summed as size_t, must end within the shared sample
        // values.
        if (std::size_t(r.first) + std::size_t(r.count) > store.sampleValues().size())
            std::abort();
        (void)store.values(n);
        (void)store.times(n);
    }
    // The length must stay within the image, yet reach past the last set's records, at 8 bytes
    // each (3 records need 24), unless the image ends sooner.
    const int length = workingCopyLength(image, store.dataSets());
    const DataSet &last = store.dataSets().back();
    // The copy holds every record that is there.
    if (length > image.size() || length < std::min<qsizetype>(image.size(), last.headerPosition + image::kSetHeaderSize +
                                                                               8 * qsizetype(last.recordCount)))
        std::abort();
    return 0;
}
