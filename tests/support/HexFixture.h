// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hand-written byte files in tests/fixtures, and comparing produced files with expected
// ones whole, naming the first place they part.
//
// A ".hex" file holds bytes as pairs of hex digits separated by blanks. '#' starts a
// comment up to the end of the line. "@OFFSET/XX" fills with the byte XX up to (not
// including) the hex OFFSET, so a file need spell out only the bytes that matter.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>

namespace qx::test {

inline QString fixturePath(const QString &name) { return QStringLiteral(QX_FIXTURES "/") + name; }

inline QByteArray readWholeFile(const QString &path, bool *ok = nullptr)
{
    QFile f(path);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? f.readAll() : QByteArray();
}

// The bytes of a ".hex" file; false with `error` set when it cannot be read as one.
inline bool readHexFile(const QString &path, QByteArray &bytes, QString &error)
{
    bytes.clear();
    bool ok = false;
    const QByteArray text = readWholeFile(path, &ok);
    if (!ok) {
        error = QStringLiteral("%1: cannot be read").arg(path);
        return false;
    }
    int lineNumber = 0;
    for (QByteArray line : text.split('\n')) {
        ++lineNumber;
        const qsizetype comment = line.indexOf('#');
        if (comment >= 0)
            line.truncate(comment);
        for (const QByteArray &token : line.simplified().split(' ')) {
            if (token.isEmpty())
                continue;
            const auto bad = [&] {
                error = QStringLiteral("%1:%2: \"%3\" is neither a byte nor @OFFSET/XX")
                            .arg(path)
                            .arg(lineNumber)
                            .arg(QString::fromLatin1(token));
                return false;
            };
            bool okOffset = false;
            bool okByte = false;
            if (token.startsWith('@')) {
                const QList<QByteArray> parts = token.mid(1).split('/');
                if (parts.size() != 2 || parts[1].size() != 2)
                    return bad();
                const qsizetype offset = parts[0].toLongLong(&okOffset, 16);
                const int filler = parts[1].toInt(&okByte, 16);
                if (!okOffset || !okByte || offset < bytes.size())
                    return bad();
                bytes.append(offset - bytes.size(), char(filler));
                continue;
            }
            const int value = token.toInt(&okByte, 16);
            if (token.size() != 2 || !okByte)
                return bad();
            bytes.append(char(value));
        }
    }
    return true;
}

// Empty when `actual` is `expected` byte for byte; else where they first differ.
inline QString firstByteDifference(const QByteArray &actual, const QByteArray &expected)
{
    const qsizetype common = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (actual[i] != expected[i])
            return QStringLiteral("first difference at byte %1 (0x%2): %3 written, %4 expected")
                .arg(i)
                .arg(i, 0, 16)
                .arg(quint8(actual[i]), 2, 16, QLatin1Char('0'))
                .arg(quint8(expected[i]), 2, 16, QLatin1Char('0'));
    }
    if (actual.size() != expected.size())
        return QStringLiteral("%1 bytes written, %2 expected (the same up to the shorter)")
            .arg(actual.size())
            .arg(expected.size());
    return QString();
}

// Empty when the texts are the same byte for byte; else the first line that differs, with
// its line ends shown, or which one ends first.
inline QString firstLineDifference(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return QString();
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    const auto shown = [](const QByteArray &line) {
        return QString::fromUtf8(line).replace('\r', QLatin1String("\\r")).replace('\t', QLatin1String("\\t"));
    };
    for (qsizetype i = 0; i < std::min(a.size(), e.size()); ++i) {
        if (a[i] != e[i])
            return QStringLiteral("line %1 differs:\n  written:  \"%2\"\n  expected: \"%3\"")
                .arg(i + 1)
                .arg(shown(a[i]), shown(e[i]));
    }
    return QStringLiteral("%1 lines written, %2 expected (the same up to the shorter)")
        .arg(a.size() - (a.last().isEmpty() ? 1 : 0))
        .arg(e.size() - (e.last().isEmpty() ? 1 : 0));
}

} // namespace qx::test
