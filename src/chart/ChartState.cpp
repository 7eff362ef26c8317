// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's state block: what a ".ghf" file and the chart template hold, and what a
// recording's journal keeps of the chart it started from.
//
// Header, 16 bytes, little-endian: magic "QXCS", version, payload length, CRC-32 (IEEE) of
// the payload. The payload is written with QDataStream (little-endian, doubles in 8 bytes);
// texts are a 32-bit count of UTF-16 units and the units, point arrays raw little-endian.
// Its parts in order: data, look, scales and bands, annotations and vertical lines, options.
#include "ChartModel.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <array>
#include <bit>
#include <zlib.h>

namespace qx {

namespace {

constexpr int kHeaderSize = ChartModel::kStateHeaderSize;
// Texts longer than this many UTF-16 units are refused before any allocation.
constexpr quint32 kMaxTextUnits = 1u << 20;
// The least an annotation takes, with an empty text: type, x, y, text count and color, 28 bytes;
// counts that the remaining bytes cannot hold at this size are refused.
constexpr qint64 kMinAnnotationBytes = 4 + 8 + 8 + 4 + 4;
// A vertical line's least size: x, color and an empty text's count, 16 bytes.
constexpr qint64 kMinVertLineBytes = 8 + 4 + 4;

quint32 checksum(const char *data, qint64 size)
{
    // CRC-32 from a zero seed over the whole payload, as the header stores it.
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data), size_t(size)));
}

// The switches of ChartOptions in the order the block holds them.
template <typename Options>
auto optionSwitches(Options &o)
{
    // Writer and reader both walk this array, so its order is the block's order; the template
    // serves const options for writing and mutable ones for reading.
    return std::array{&o.prepareImages, &o.noHelp, &o.allowPopup, &o.allowAxisPage, &o.noRandomPointsToExport,
                      &o.focalRect, &o.allowBar, &o.allowPage1, &o.allowPage2, &o.allowSubsetsPage,
                      &o.allowFontPage, &o.scrollingZoom, &o.annotationHotSpots, &o.dataHotSpots,
                      &o.graphHotSpots, &o.vertLineHotSpots};
}

} // namespace

// Writes a model's payload, part by part.
class ChartStateWriter {
public:
    ChartStateWriter(const ChartModel &m, QByteArray &payload, bool lookOnly = false)
        : m(m), out(&payload, QIODevice::WriteOnly), lookOnly(lookOnly)
    {
        // Must match the reader's settings, or every number is misread.
        out.setByteOrder(QDataStream::LittleEndian);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    void write()
    {
        // The parts' order must match ChartStateReader::read.
        writeData();
        writeLook();
        writeScales();
        writeNotes();
        writeOptions();
    }

private:
    template <typename T>
    void array(const T *values, std::size_t count)
    {
        // On little-endian hosts the values go out as they lie in memory; elsewhere a byte-swapped
        // copy is written.
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            out.writeRawData(reinterpret_cast<const char *>(values), qsizetype(count * sizeof(T)));
        } else {
            std::vector<T> le(count);
            qToLittleEndian<T>(values, qsizetype(count), le.data());
            out.writeRawData(reinterpret_cast<const char *>(le.data()), qsizetype(count * sizeof(T)));
        }
    }
    void text(const QString &s)
    {
        // A count of UTF-16 units, then the units; an empty text is only the count 0.
        out << quint32(s.size());
        array(s.utf16(), std::size_t(s.size()));
    }
    // One byte, 0 or 1; the reader refuses anything above 1.
    void flag(bool b) { out << quint8(b ? 1 : 0); }

    void writeData()
    {
        // The float nullY goes out as its 32 bits, since DoublePrecision would widen it to 8
        // bytes; the reader turns the bits back. A look-only block claims 0 points, so the reader
        // expects no point arrays.
        out << qint32(m.m_seriesCount) << qint32(lookOnly ? 0 : m.m_pointCount) << std::bit_cast<quint32>(m.m_nullY);
        out << m.m_lineGapThreshold << qint32(m.m_dateTimeMode);
        flag(m.m_doubleX);
        flag(m.m_seriesByPoint);
        if (lookOnly)
            return;
        // The reader expects series × points values in each array, so both must be that long.
        array(m.m_x.data(), m.m_x.size());
        array(m.m_y.data(), m.m_y.size());
    }
    void writeLook()
    {
        // Every slot is written; the reader accepts any count up to kMaxSeries.
        out << qint32(kMaxSeries);
        for (int s = 0; s < kMaxSeries; ++s) {
            text(m.m_seriesLabels[std::size_t(s)]);
            out << qint32(m.m_seriesColors[std::size_t(s)]);
        }
        text(m.m_mainTitle);
        text(m.m_subTitle);
        text(m.m_xAxisLabel);
        out << qint32(m.m_colors.fore) << qint32(m.m_colors.back) << qint32(m.m_colors.desk) << qint32(m.m_colors.text);
        out << qint32(m.m_gridStyle) << qint32(m.m_dataLabels);
        text(m.m_fontDescription);
    }
    void writeScales()
    {
        out << qint32(m.m_workingAxis) << qint32(m.m_scaleModeX) << m.m_minX << m.m_maxX;
        flag(m.m_singleAxis);
        // The count written is kMaxBands, so m_bands must hold exactly that many.
        out << qint32(m.m_axisSeparators) << qint32(kMaxBands);
        for (const AxisBand &b : m.m_bands) {
            out << qint32(b.series) << b.proportion << qint32(b.scaleMode) << b.minY << b.maxY;
            text(b.label);
        }
    }
    void writeNotes()
    {
        flag(m.m_showAnnotations);
        // A look-only block claims no annotations and writes none; vertical lines are kept in both
        // kinds.
        out << qint32(m.m_annotationTextSize) << qint32(lookOnly ? 0 : m.m_annotations.size());
        for (const Annotation &a : lookOnly ? std::vector<Annotation>{} : m.m_annotations) {
            out << qint32(a.type) << a.x << a.y;
            text(a.text);
            out << qint32(a.color);
        }
        flag(m.m_showVertLines);
        out << qint32(m.m_lineAnnotationTextSize) << qint32(m.m_vertLines.size());
        for (const VertLine &v : m.m_vertLines) {
            out << v.x << qint32(v.color);
            text(v.text);
        }
    }
    void writeOptions()
    {
        for (const bool *b : optionSwitches(m.m_options))
            flag(*b);
        out << qint32(m.m_options.zoomMode) << qint32(m.m_cursorShape);
    }

    const ChartModel &m;
    QDataStream out;
    // No points and no annotations: they belong to one chart's readings, not to its look.
    bool lookOnly;
};

QByteArray ChartModel::storeState() const
{
    QByteArray payload;
    // Reserves room for the points, 12 bytes per value (a double and a float), plus 1 KiB for the
    // rest: 10000 values reserve 121024 bytes.
    payload.reserve(qsizetype(1024 + m_x.size() * (sizeof(double) + sizeof(float))));
    ChartStateWriter(*this, payload).write();
    return sealState(payload);
}

QByteArray ChartModel::storeLookState() const
{
    QByteArray payload;
    // Same format as storeState, so loadState reads it back as a chart with no points and no
    // annotations.
    ChartStateWriter(*this, payload, true).write();
    return sealState(payload);
}

qint64 ChartModel::stateSizeLimit(QByteArrayView probe)
{
    // Reads the magic, version and the series and point counts that open the payload, and returns
    // maxStateSize for those counts, or 0 when the probe is short or any field is out of range;
    // unlike loadState it needs the current version exactly.
    if (probe.size() < kStateSizeProbe)
        return 0;
    const char *p = probe.data();
    const auto u32 = [p](int at) { return qFromLittleEndian<quint32>(p + at); };
    const qint32 series = qint32(u32(kHeaderSize));
    const qint32 points = qint32(u32(kHeaderSize + 4));
    if (u32(0) != kStateMagic || u32(4) != kStateVersion || series < 1 || series > kMaxSeries || points < 0 ||
        points > kMaxPoints)
        return 0;
    return maxStateSize(series, points);
}

QByteArray ChartModel::sealState(const QByteArray &payload, quint32 version)
{
    QByteArray block;
    block.reserve(kHeaderSize + payload.size());
    {
        QDataStream head(&block, QIODevice::WriteOnly);
        head.setByteOrder(QDataStream::LittleEndian);
        // Magic, version, length and CRC in the order loadState reads them at offsets 0, 4, 8 and
        // 12.
        head << kStateMagic << version << quint32(payload.size()) << checksum(payload.constData(), payload.size());
    }
    block.append(payload);
    return block;
}

// Reads a payload into a fresh model, part by part; every count is checked against the
// bytes left before anything is allocated for it, and every value against what the
// model's setters allow.
class ChartStateReader {
public:
    ChartStateReader(const QByteArray &payload, ChartModel &model) : m(model), m_in(payload), m_size(payload.size())
    {
        m_in.setByteOrder(QDataStream::LittleEndian);
        m_in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }

    bool read()
    {
        // Each part stops the read at its first failure; readOptions returns nothing, so its
        // failures show in the good() check after it.
        if (!readData() || !readLook() || !readScales() || !readNotes())
            return false;
        readOptions();
        if (!good())
            return fail(QStringLiteral("cut short"));
        // A payload with bytes left after the options is refused, even when every part read well.
        if (remaining() != 0)
            return fail(QStringLiteral("%1 bytes after the end").arg(remaining()));
        return true;
    }
    const QString &error() const { return m_error; }

private:
    qint64 remaining() const { return m_size - m_in.device()->pos(); }
    // Only the first message is kept, so the earliest cause is reported; it always returns false
    // so callers can return it.
    bool fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("chart state block damaged: %1").arg(what);
        return false;
    }
    // False after a recorded failure or once the stream has run short.
    bool good() const { return m_error.isEmpty() && m_in.status() == QDataStream::Ok; }

    template <typename T>
    T get()
    {
        // Zero-initialised so a value read past the end comes out as 0.
        T v = 0;
        m_in >> v;
        return v;
    }
    qint32 i32() { return get<qint32>(); }
    double f64() { return get<double>(); }
    // Four bytes reinterpreted, matching the writer's bit pattern; reading a float through the
    // stream would take 8 bytes under DoublePrecision.
    float f32() { return std::bit_cast<float>(get<quint32>()); }
    bool flag()
    {
        quint8 v = 0;
        m_in >> v;
        // An out-of-range switch is recorded but reading goes on; the failure stops read() at its
        // next check.
        if (v > 1)
            fail(QStringLiteral("switch value %1").arg(v));
        return v != 0;
    }
    QString text();
    template <typename T>
    bool array(std::vector<T> &v, std::size_t count)
    {
        // The count is checked against the bytes left before resizing, so a forged count cannot
        // make a large allocation: 1000 doubles need 8000 bytes left.
        if (qint64(count) * qint64(sizeof(T)) > remaining())
            return fail(QStringLiteral("%1 values claimed, fewer present").arg(count));
        v.resize(count);
        const qsizetype bytes = qsizetype(count * sizeof(T));
        if (bytes > 0 && m_in.readRawData(reinterpret_cast<char *>(v.data()), bytes) != bytes)
            return fail(QStringLiteral("values cut short"));
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            qFromLittleEndian<T>(v.data(), qsizetype(count), v.data());
        return true;
    }

    bool readData();
    bool readLook();
    bool readScales();
    bool readNotes();
    void readOptions();

    ChartModel &m;
    QDataStream m_in;
    qint64 m_size;
    QString m_error;
};

QString ChartStateReader::text()
{
    quint32 units = 0;
    m_in >> units;
    if (!good())
        return {};
    // Each unit is 2 bytes: a count of 5 needs 10 bytes left. On failure the text comes back empty
    // with the error recorded.
    if (units > kMaxTextUnits || qint64(units) * 2 > remaining()) {
        fail(QStringLiteral("text of %1 characters").arg(units));
        return {};
    }
    // Left uninitialised because the raw read below fills every unit.
    QString s(qsizetype(units), Qt::Uninitialized);
    if (units > 0) {
        if (m_in.readRawData(reinterpret_cast<char *>(s.data()), qsizetype(units) * 2) != qsizetype(units) * 2) {
            fail(QStringLiteral("text cut short"));
            return {};
        }
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            qFromLittleEndian<char16_t>(s.data(), qsizetype(units), s.data());
    }
    return s;
}

bool ChartStateReader::readData()
{
    const qint32 series = i32();
    const qint32 points = i32();
    if (!good())
        return fail(QStringLiteral("cut short"));
    // Both counts are checked before any other field is read.
    if (series < 1 || series > kMaxSeries)
        return fail(QStringLiteral("%1 series").arg(series));
    if (points < 0 || points > kMaxPoints)
        return fail(QStringLiteral("%1 points").arg(points));
    m.m_nullY = f32();
    m.m_lineGapThreshold = f64();
    m.m_dateTimeMode = i32();
    m.m_doubleX = flag();
    m.m_seriesByPoint = flag();
    if (!good())
        return fail(QStringLiteral("cut short"));
    // Each series has its own X and Y for each point: 3 series of 1000 points need 3000 doubles
    // and 3000 floats, 36000 bytes, checked together before either array is allocated.
    const std::size_t values = std::size_t(series) * std::size_t(points);
    if (qint64(values) * qint64(sizeof(double) + sizeof(float)) > remaining())
        return fail(QStringLiteral("%1 points claimed, fewer present").arg(points));
    if (!array(m.m_x, values) || !array(m.m_y, values))
        return false;
    // The counts are set only once both arrays are read, so they never exceed the arrays.
    m.m_seriesCount = series;
    m.m_pointCount = points;
    return true;
}

bool ChartStateReader::readLook()
{
    // Slots beyond the stored count keep the fresh model's values.
    const qint32 seriesSlots = i32();
    if (!good() || seriesSlots < 0 || seriesSlots > kMaxSeries)
        return fail(QStringLiteral("%1 series labels").arg(seriesSlots));
    for (int s = 0; s < seriesSlots && good(); ++s) {
        m.m_seriesLabels[std::size_t(s)] = text();
        m.m_seriesColors[std::size_t(s)] = i32();
    }
    m.m_mainTitle = text();
    m.m_subTitle = text();
    m.m_xAxisLabel = text();
    m.m_colors.fore = i32();
    m.m_colors.back = i32();
    m.m_colors.desk = i32();
    m.m_colors.text = i32();
    m.m_gridStyle = i32();
    m.m_dataLabels = i32();
    m.m_fontDescription = text();
    // Returns true even after a failed read; the next part's good() check stops the load, and the
    // first message is the one reported.
    return true;
}

bool ChartStateReader::readScales()
{
    m.m_workingAxis = i32();
    m.m_scaleModeX = i32();
    m.m_minX = f64();
    m.m_maxX = f64();
    m.m_singleAxis = flag();
    m.m_axisSeparators = i32();
    const qint32 bands = i32();
    if (!good())
        return fail(QStringLiteral("cut short"));
    // The working axis must index a band; the band count may not exceed the model's band slots.
    if (m.m_workingAxis < 0 || m.m_workingAxis >= kMaxBands)
        return fail(QStringLiteral("working axis %1").arg(m.m_workingAxis));
    if (bands < 0 || bands > kMaxBands)
        return fail(QStringLiteral("%1 bands").arg(bands));
    for (int b = 0; b < bands && good(); ++b) {
        AxisBand &band = m.m_bands[std::size_t(b)];
        band.series = i32();
        band.proportion = f64();
        band.scaleMode = i32();
        band.minY = f64();
        band.maxY = f64();
        band.label = text();
        if (band.series < 0 || band.series > kMaxSeries)
            return fail(QStringLiteral("band of %1 series").arg(band.series));
        // Written negated so a NaN share, which fails both comparisons, is refused.
        if (!(band.proportion >= 0.0 && band.proportion <= 1.0))
            return fail(QStringLiteral("band share %1").arg(band.proportion));
    }
    return true;
}

bool ChartStateReader::readNotes()
{
    m.m_showAnnotations = flag();
    m.m_annotationTextSize = i32();
    const qint32 annotations = i32();
    if (!good())
        return fail(QStringLiteral("cut short"));
    // The count is bounded by the bytes left at 28 each before the vector is resized: 1000
    // annotations need at least 28000 bytes.
    if (annotations < 0 || annotations > kMaxAnnotations || annotations * kMinAnnotationBytes > remaining())
        return fail(QStringLiteral("%1 annotations").arg(annotations));
    m.m_annotations.resize(std::size_t(annotations));
    for (Annotation &a : m.m_annotations) {
        a.type = i32();
        a.x = f64();
        a.y = f64();
        a.text = text();
        a.color = i32();
        // Checked per entry so a damaged annotation stops the loop rather than later ones being
        // read as zeros.
        if (!good())
            return fail(QStringLiteral("annotations cut short"));
    }
    m.m_showVertLines = flag();
    m.m_lineAnnotationTextSize = i32();
    const qint32 lines = i32();
    if (!good())
        return fail(QStringLiteral("cut short"));
    if (lines < 0 || lines > kMaxVertLines || lines * kMinVertLineBytes > remaining())
        return fail(QStringLiteral("%1 vertical lines").arg(lines));
    m.m_vertLines.resize(std::size_t(lines));
    for (VertLine &v : m.m_vertLines) {
        v.x = f64();
        v.color = i32();
        v.text = text();
        if (!good())
            return fail(QStringLiteral("vertical lines cut short"));
    }
    return true;
}

void ChartStateReader::readOptions()
{
    // Same order as the writer, through the same switch list.
    for (bool *b : optionSwitches(m.m_options))
        *b = flag();
    m.m_options.zoomMode = i32();
    m.m_cursorShape = i32();
}

bool ChartModel::loadState(const QByteArray &block, QString *error)
{
    // Stores the reason when error is given; always returns false.
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (block.isEmpty())
        return refuse(QStringLiteral("empty chart state block"));
    if (block.size() < kHeaderSize)
        return refuse(QStringLiteral("chart state block too short (%1 bytes)").arg(block.size()));
    const auto *head = reinterpret_cast<const uchar *>(block.constData());
    const quint32 magic = qFromLittleEndian<quint32>(head);
    const quint32 version = qFromLittleEndian<quint32>(head + 4);
    const quint32 length = qFromLittleEndian<quint32>(head + 8);
    const quint32 crc = qFromLittleEndian<quint32>(head + 12);
    if (magic != kStateMagic)
        return refuse(QStringLiteral("not a chart state block"));
    // Versions from 1 up to the current one are accepted; newer ones and 0 are refused.
    if (version > kStateVersion)
        return refuse(QStringLiteral("chart state version %1 is newer than this program reads (%2)")
                          .arg(version)
                          .arg(kStateVersion));
    if (version == 0)
        return refuse(QStringLiteral("chart state version 0 is unknown"));
    const qint64 available = block.size() - kHeaderSize;
    // The header's length must equal the bytes after the header exactly, neither more nor fewer.
    if (qint64(length) > available)
        return refuse(QStringLiteral("chart state block truncated (%1 of %2 bytes)").arg(available).arg(length));
    if (qint64(length) < available)
        return refuse(QStringLiteral("chart state block has %1 bytes after its end").arg(available - length));
    // The CRC is checked before any field is parsed.
    if (checksum(block.constData() + kHeaderSize, length) != crc)
        return refuse(QStringLiteral("chart state block damaged: checksum mismatch"));

    // The payload is read into a separate model, so on any failure this model is left unchanged.
    ChartModel loaded;
    // fromRawData wraps the payload without copying; block outlives the reader.
    ChartStateReader reader(QByteArray::fromRawData(block.constData() + kHeaderSize, length), loaded);
    if (!reader.read())
        return refuse(reader.error());

    // Views compare revisions: the loaded chart must look changed to them.
    loaded.m_dataRevision = m_dataRevision + 1;
    loaded.m_firstDirty = 0;
    loaded.m_annotationRevision = m_annotationRevision + 1;
    *this = std::move(loaded);
    // On success a given error string is cleared.
    if (error)
        error->clear();
    return true;
}

} // namespace qx
