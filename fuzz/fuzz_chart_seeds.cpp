// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_chart_seeds — writes well-formed chart states (the shipped template, a recording
// with annotations, a single-axis chart) into a folder, to start fuzz_chartstate from, and
// a recording's journal with a few samples into a second folder, for fuzz_journal.
//
// Usage: fuzz_chart_seeds <folder> [journal-folder]
#include "graph/ChartSetup.h"
#include "graph/RecordingJournal.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

bool write(const QDir &dir, const char *name, const QByteArray &bytes)
{
    QFile f(dir.filePath(QString::fromLatin1(name)));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: fuzz_chart_seeds <folder> [journal-folder]\n", stderr);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());

    qx::ChartModel recording = qx::defaultChartTemplate();
    recording.setPointCount(20);
    for (int p = 0; p < 20; ++p)
        for (int s = 0; s < 4; ++s) {
            recording.setX(s, p, 46000.5 + p / 43200.0);
            recording.setY(s, p, p == 7 ? 9999.0f : float(20 + s + p));
        }
    recording.setAnnotationType(4, qx::kAnnotationCross);
    recording.setAnnotationText(5, QStringLiteral("T1 MAX:35.0@..."));
    recording.setVertLine(0, 46000.5, QStringLiteral("start"));

    qx::ChartModel single = recording;
    qx::setChartSplit(single, false);
    single.setFontDescription(QStringLiteral("Tahoma,10,-1,5,400,0,0,0,0,0"));

    bool ok = write(dir, "template", qx::defaultChartTemplate().storeState())
                    && write(dir, "recording", recording.storeState()) && write(dir, "single", single.storeState());
    if (argc == 3) {
        const QDir journals(QString::fromLocal8Bit(argv[2]));
        QDir().mkpath(journals.path());
        qx::ChartModel prepared = qx::defaultChartTemplate();
        prepared.setPointCount(0);
        qx::RecordingJournal journal;
        ok &= journal.begin(journals.filePath(QStringLiteral("journal")),
                            {46000.5, 2, 10, 1.0 / 1440, prepared.storeState()}, 0);
        for (int i = 0; i < 5; ++i)
            ok &= journal.append({0x0F, 46000.5 + i * 2 / 86400.0, {20.5f + i, 21.0f, -3.5f, 999.9f}}, i * 2000);
        journal.close();
    }
    return ok ? 0 : 1;
}
