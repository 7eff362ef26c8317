// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealTimeController.h"

#include "GraphWindows.h"
#include "TfrmSetupRealTime.h"
#include "core/DayCount.h"
#include "core/Formats.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/WindowContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace qx {

namespace {

// The recording's questions and messages, as the program shows them in French; translated
// when they are shown.
namespace text {
const char *const context = "RealTimeController";
QString translated(const char *source) { return QCoreApplication::translate(context, source); }
const char *const runQuestion =
    QT_TRANSLATE_NOOP("RealTimeController", "Il y a déjà des données graphique en Temps-Réel, vous devez réinitialiser le gaph\n"
                                            "Voulez-vous sauvegarder le graphique en Temps-Réel ?");
const char *const intervalQuestion =
    QT_TRANSLATE_NOOP("RealTimeController",
                      "La fréquence d'échantillonnage a été changé alors qu'un enregistrement en temps réél est en cours."
                      "Si vous voulez changer de fréquence d'échantillonnage, vous devez relancer l'affichage du graphique.\n"
                      "Voulez-vous sauvegarder le graphique en Temps-Réel ?");
const char *const saveQuestion = QT_TRANSLATE_NOOP("RealTimeController", "Enregistrer le graphique Temps-Réel ?");
QString invalidCount(const QString &typed)
{
    return typed + translated(QT_TRANSLATE_NOOP("RealTimeController", " n'est pas valide.\n"));
}
QString interrupted(int count, double start)
{
    return translated(QT_TRANSLATE_NOOP("RealTimeController", "Un enregistrement Temps-Réel interrompu a été trouvé "
                                                              "(%1 données, début %2). Le restaurer ?"))
        .arg(count)
        .arg(dateTimeText(start));
}
const char *const deleteInterrupted = QT_TRANSLATE_NOOP(
    "RealTimeController", "Supprimer l'enregistrement Temps-Réel interrompu ? Il ne pourra plus être restauré.");
QString damaged(const QString &file, const QString &why, const QString &aside)
{
    return translated(QT_TRANSLATE_NOOP("RealTimeController", "L'enregistrement Temps-Réel interrompu %1 est illisible "
                                                              "(%2). Il a été gardé sous le nom %3."))
        .arg(file, why, aside);
}
QString noJournal(const QString &why)
{
    return translated(QT_TRANSLATE_NOOP("RealTimeController", "Enregistrement sans journal : ")) + why;
}
const char *const cannotWrite = QT_TRANSLATE_NOOP("RealTimeController", "écriture impossible");
QString heldBy(qint64 pid, const QString &host)
{
    return translated(QT_TRANSLATE_NOOP("RealTimeController", "le dossier de reprise est tenu par le processus %1 sur "
                                                              "l'ordinateur %2"))
        .arg(pid)
        .arg(host);
}
QString takeOverQuestion(qint64 pid, const QString &host)
{
    return translated(QT_TRANSLATE_NOOP("RealTimeController",
                                        "Le dossier de reprise est tenu par le processus %1 sur l'ordinateur %2, "
                                        "qui ne peut pas être interrogé. Si ce programme ne tourne plus, "
                                        "le reprendre ?"))
        .arg(pid)
        .arg(host);
}
const char *const noChart = QT_TRANSLATE_NOOP("RealTimeController", "pas de graphique");
QString connectionLost(int seconds)
{
    return translated(QT_TRANSLATE_NOOP("RealTimeController",
                                        "Connexion perdue pendant %1 s : l'enregistrement Temps-Réel a une lacune."))
        .arg(seconds);
}
} // namespace text
using text::translated;

// A sample whose four channels had no reading.
constexpr std::uint8_t kNoReadingOnAnyChannel = 0xF0;

// The window of a recording brought back from its journal: it asks to be saved when it
// closes, and its journal goes once the user has decided.
class RestoredRecording final : public QObject, public GraphWindowOwner {
public:
    RestoredRecording(TfrmGraph &window, WindowContext &context, QString journal)
        : QObject(&window), m_context(context), m_journal(std::move(journal))
    {
        window.setOwner(this);
        // A range leaves samples only the journal still holds.
        connect(&window, &TfrmGraph::saved, this, [this](bool whole) {
            if (!whole)
                return;
            m_unsaved = false;
            QFile::remove(m_journal);
        });
    }

    bool graphCloseQuery(TfrmGraph &g) override
    {
        if (!m_unsaved)
            return true;
        if (!saveFirst(m_context.dialogs, &g, translated(text::saveQuestion), [&g] { return g.saveChart(); }))
            return false;
        // A save took the journal with it already; after No it goes now.
        m_unsaved = false;
        QFile::remove(m_journal);
        return true;
    }

private:
    WindowContext &m_context;
    QString m_journal;
    bool m_unsaved = true;
};

// An alarm's mark: its rule's short text at the reading, or at the top of the first band
// when the channel had no reading to show.
void markAlarm(ChartModel &m, AnnotationState &annotations, const JournalAlarm &a)
{
    const int slot = takeAnnotationNumber(annotations.counter, m);
    m.setAnnotationType(slot, kAnnotationText);
    m.setAnnotationX(slot, a.time);
    m.setAnnotationY(slot, a.hasMarkY ? double(a.markY) : m.getMaxY());
    m.setAnnotationText(slot, alarmShortText(AlarmKind(a.kind), a.channel, a.limit, a.fahrenheit));
    m.setAnnotationColor(slot, int(a.color));
}

JournalAlarm journalAlarm(const AlarmNotice &n)
{
    JournalAlarm a;
    a.time = n.event.time;
    a.channel = quint8(n.rule.channel);
    a.kind = quint8(n.rule.kind);
    a.backToNormal = !n.event.entered;
    a.fahrenheit = n.fahrenheit;
    a.hasMarkY = n.hasMarkY;
    a.marked = n.event.entered && (n.rule.actions & kAlarmMark);
    a.markY = n.markY;
    a.limit = float(n.rule.limit);
    a.color = quint32(n.rule.color);
    a.value = n.event.value;
    return a;
}

} // namespace

RealTimeController::RealTimeController(GraphWindows &graphs, JournalFolder *journals, QObject *parent)
    : QObject(parent), m_graphs(graphs), m_context(graphs.context()), m_journals(journals)
{
    setObjectName("RealTimeRecording");
    connect(&m_context.session, &MeterSession::liveSample, this, &RealTimeController::appendSample);
    connect(&m_context.session, &MeterSession::connectionChanged, this, &RealTimeController::onConnectionChanged);
}

RealTimeController::~RealTimeController() = default;

TfrmGraph *RealTimeController::createWindow()
{
    TfrmGraph *g = m_graphs.createRealTime();
    m_window = g;
    g->setOwner(this);
    // Only the user's choice in a box changes the interval, not the program's own settings.
    connect(g, &TfrmGraph::intervalChosen, this, &RealTimeController::changeInterval);
    connect(g, &TfrmGraph::clearClicked, this, &RealTimeController::clearRealTime);
    connect(g, &TfrmGraph::closed, this, &RealTimeController::onWindowClosed);
    // A finished save of a whole stopped recording keeps it: its journal is no longer
    // needed. A range leaves samples only the journal still holds.
    connect(g, &TfrmGraph::saved, this, [this](bool whole) {
        if (whole && !m_recording.running())
            dropJournal();
    });
    if (m_context.session.connected())
        g->setClearEnabled(!m_recording.running());
    return g;
}

void RealTimeController::setRunning(bool running)
{
    m_recording.setRunning(running);
    m_context.session.setSampling(running);
    m_context.commands.setRecording(running);
}

void RealTimeController::onConnectionChanged(bool connected)
{
    if (!connected) {
        if (m_recording.running() && m_lostAtMs < 0) {
            m_lostAtMs = m_context.session.clock().tickMs();
            m_lostAt = toDayCount(m_context.session.clock().now());
        }
        return;
    }
    if (m_lostAtMs >= 0) {
        const qint64 lostMs = m_context.session.clock().tickMs() - m_lostAtMs;
        m_lostAtMs = -1;
        // The samples missed are a gap in the curve, never a line across it: one sample
        // without readings at the moment the meter went away.
        if (m_recording.running() && m_window) {
            LiveSample gap;
            gap.time = m_lostAt;
            gap.channelStatus = kNoReadingOnAnyChannel;
            appendSample(gap);
            m_context.host.showStatus(text::connectionLost(int((lostMs + 500) / 1000)));
        }
    }
    if (m_window)
        m_window->setClearEnabled(!m_recording.running());
}

void RealTimeController::onWindowClosed()
{
    // The recording ends with its window; its samples are forgotten.
    dropJournal();
    m_recording.forget();
    m_context.session.setSampling(false);
    m_context.commands.realTimeWindowClosed();
}

bool RealTimeController::graphCloseQuery(TfrmGraph &g)
{
    if (!m_recording.unsaved())
        return true;
    if (!saveBeforeGoingOn(g, translated(text::saveQuestion)))
        return false;
    m_recording.setUnsaved(false);
    dropJournal();
    return true;
}

bool RealTimeController::saveBeforeGoingOn(TfrmGraph &g, const QString &question)
{
    return saveFirst(m_context.dialogs, &g, question, [&g] { return g.saveChart(); });
}

void RealTimeController::run()
{
    if (!m_context.session.connected())
        return;
    TfrmGraph *g = window();
    if (g) {
        restoreChild(g);
        if ((m_recording.running() || m_recording.recordedCount() != 0) && !saveBeforeGoingOn(*g, translated(text::runQuestion)))
            return;
    } else {
        emit windowWanted();
        if (!(g = window()))
            return;
    }

    const IntervalItems shown = g->intervalItems();
    TfrmSetupRealTime setup(shown.minutes, shown.seconds, m_context.session.realTimeRate(), g);
    if (m_context.dialogs.execDialog(setup) != QDialog::Accepted)
        return;
    const QString typed = setup.typedCount();
    g->showIntervalItems(setup.chosenInterval());
    const std::optional<int> count = parseSampleCount(typed);
    if (!count) {
        m_context.dialogs.message(g, text::invalidCount(typed));
        return;
    }
    const int interval = g->intervalItems().total();
    if (interval <= 0)
        return;
    m_context.session.setRealTimeRate(interval);

    // The samples' clock starts with the recording: its times run on from this one.
    m_context.session.startSampleClock();
    const double start = m_context.session.sampleTime();
    const QByteArray prepared = m_journals ? g->model().storeState() : QByteArray();
    m_recording.start(g->model(), *count, start);
    beginJournal(prepared, *count);
    g->clearStatisticFields();
    g->showStartTime(dateTimeText(start));
    g->showDataCount(QStringLiteral("0"));
    g->redrawChart();
    g->setClearEnabled(false);
    setRunning(true);
}

void RealTimeController::stop() { finishStop(true); }

void RealTimeController::finishStop(bool waitForPoll)
{
    // From the poll tick itself there is nothing to wait for; elsewhere a tick in progress
    // ends within one dispatch, so the bound only guards against a stuck link.
    if (waitForPoll) {
        Clock &clock = m_context.session.clock();
        const qint64 until = clock.tickMs() + kStopWaitLimitMs;
        while (m_context.session.gate().pollInProgress() && clock.tickMs() < until)
            clock.pumpWait(5);
    }
    const double end = m_context.session.sampleTime(); // on the samples' clock
    setRunning(false);
    m_journal.close(); // kept until the user has decided about the samples
    TfrmGraph *g = window();
    if (!g)
        return;
    restoreChild(g);
    g->setClearEnabled(true);
    g->showAverages(m_recording.finish(g->model(), end));
    g->redrawChart();
}

bool RealTimeController::appendSample(const LiveSample &sample)
{
    TfrmGraph *g = window();
    if (!g)
        return false;
    const RealTimeRecording::Appended a = m_recording.append(g->model(), sample);
    g->showExtremes(a.maxText, a.minText);
    if (g->keepSampleInView(m_recording.recordedCount() - 1))
        g->redrawChart();
    else
        g->redrawChartData();
    g->showDataCount(QString::number(m_recording.recordedCount()));
    m_recording.setUnsaved(true);
    if (m_journal.isOpen() && !m_journal.append(sample, m_context.session.clock().tickMs())) {
        const QString why = text::noJournal(translated(text::cannotWrite));
        m_context.host.showStatus(why);
        g->showJournalMissing(why);
    }
    if (a.planReached)
        finishStop(false);
    return true;
}

bool RealTimeController::recordAlarm(const AlarmNotice &notice)
{
    TfrmGraph *g = window();
    if (!g || !m_recording.running())
        return false;
    const JournalAlarm a = journalAlarm(notice);
    if (a.marked) {
        markAlarm(g->model(), m_graphs.annotations(), a);
        m_recording.setUnsaved(true);
        g->redrawChart();
    }
    if (m_journal.isOpen() && !m_journal.append(a, m_context.session.clock().tickMs()))
        m_context.host.showStatus(text::noJournal(translated(text::cannotWrite)));
    return true;
}

void RealTimeController::emptyChart(TfrmGraph &g)
{
    dropJournal();
    ChartModel &m = g.model();
    m_recording.clear(m);
    g.showDataCount(QString());
    g.clearStatisticFields();
    // The user's annotations go back to the origin and their numbers start again.
    for (int slot = kFirstAnnotationCounter; slot < m.annotationCount(); ++slot) {
        m.setAnnotationX(slot, 0);
        m.setAnnotationY(slot, 0);
    }
    m_graphs.annotations().counter = kFirstAnnotationCounter;
    g.redrawChart();
}

void RealTimeController::changeInterval()
{
    TfrmGraph *g = window();
    if (!g)
        return;
    int interval = g->intervalItems().total();
    if (interval == m_context.session.realTimeRate())
        return;
    if (interval <= 0) {
        interval = 2;
        g->showInterval(interval);
    }
    m_context.session.setRealTimeRate(interval);
    // Cancel (or a save that did not happen) lets a running recording go on at the new rate.
    if ((m_recording.running() || m_recording.recordedCount() != 0) && !saveBeforeGoingOn(*g, translated(text::intervalQuestion)))
        return;
    setRunning(false);
    g->setClearEnabled(true);
    emptyChart(*g);
    g->model().setLineGapThreshold(1e20);
    m_recording.setAxisExtensionStep(interval * 100 * kSecondDays);
    g->focusChart();
}

void RealTimeController::clearRealTime()
{
    TfrmGraph *g = window();
    if (!g || m_recording.running())
        return;
    if (m_context.dialogs.question(g, translated(text::saveQuestion), Dialogs::Yes | Dialogs::No) == Dialogs::Yes) {
        if (!g->saveChart())
            return; // nothing is cleared that was not saved
    }
    g->undoZoom();
    emptyChart(*g);
}

void RealTimeController::beginJournal(const QByteArray &preparedChart, int count)
{
    dropJournal();
    if (!m_journals)
        return;
    // Tried again at each Run: a folder freed or mended since protects this recording.
    const JournalAccess access = holdJournalFolder(window());
    if (access.state != JournalAccess::Held) {
        recordWithoutJournal(access.state == JournalAccess::HeldElsewhere ? text::heldBy(access.pid, access.host)
                                                                            : access.reason);
        return;
    }
    JournalHeader h;
    h.startTime = m_recording.startTime();
    h.interval = quint32(m_context.session.realTimeRate());
    h.plannedCount = quint32(count);
    h.extensionStep = m_recording.axisExtensionStep();
    h.chartState = preparedChart;
    QString error;
    if (!m_journal.begin(m_journals->newJournalPath(h.startTime), h, m_context.session.clock().tickMs(), &error)) {
        recordWithoutJournal(error);
        return;
    }
    if (TfrmGraph *g = window())
        g->showJournalMissing(QString());
}

JournalAccess RealTimeController::holdJournalFolder(QWidget *parent)
{
    JournalAccess access = m_journals->acquire();
    // A program on another computer cannot be asked whether it still runs: the user knows.
    if (access.state == JournalAccess::HeldElsewhere && access.otherHost
        && m_context.dialogs.question(parent, text::takeOverQuestion(access.pid, access.host), Dialogs::Yes | Dialogs::No)
               == Dialogs::Yes
        && m_journals->takeOver())
        access = m_journals->acquire();
    return access;
}

void RealTimeController::recordWithoutJournal(const QString &why)
{
    const QString said = text::noJournal(why);
    m_context.host.showStatus(said);
    TfrmGraph *g = window();
    if (g)
        g->showJournalMissing(said);
    m_context.dialogs.message(g, said);
}

void RealTimeController::dropJournal() { m_journal.remove(); }

void RealTimeController::offerInterruptedRecordings()
{
    if (!m_journals)
        return;
    QWidget *parent = m_context.host.frameWindow();
    if (holdJournalFolder(parent).state != JournalAccess::Held)
        return;
    for (const QString &path : m_journals->journals()) {
        if (path == m_journal.path())
            continue;
        JournalContent content;
        QString why;
        const JournalRead read = readJournal(path, content, &why);
        if (read == JournalRead::Ok && content.header.chartState.isEmpty())
            why = translated(text::noChart);
        if (read != JournalRead::Ok || !why.isEmpty()) {
            // Never deleted: set aside where the user can still find it.
            const QString aside = m_journals->setAside(path);
            m_context.dialogs.message(parent, text::damaged(QDir::toNativeSeparators(path), why,
                                                            QDir::toNativeSeparators(aside.isEmpty() ? path : aside)));
            continue;
        }
        const Dialogs::Button answer = m_context.dialogs.question(
            parent, text::interrupted(int(content.samples.size()), content.header.startTime), Dialogs::Yes | Dialogs::No);
        if (answer == Dialogs::Yes) {
            if (!restore(path, content, &why)) {
                const QString aside = m_journals->setAside(path);
                m_context.dialogs.message(parent, text::damaged(QDir::toNativeSeparators(path), why,
                                                                QDir::toNativeSeparators(aside.isEmpty() ? path : aside)));
            }
        } else if (m_context.dialogs.question(parent, translated(text::deleteInterrupted), Dialogs::Yes | Dialogs::No)
                   == Dialogs::Yes) {
            QFile::remove(path);
        }
    }
}

bool RealTimeController::restore(const QString &path, const JournalContent &content, QString *error)
{
    ChartModel chart;
    if (!chart.loadState(content.header.chartState, error))
        return false;
    const JournalHeader &h = content.header;
    TfrmGraph *g = m_graphs.create(GraphKind::Single, kRealTimeCaption, QStringLiteral(" ") + dateTimeText(h.startTime));
    ChartModel &m = g->model();
    m = std::move(chart); // checked above; the window's view is rebuilt below
    // The samples land as they did while recording; the count is what arrived, not what
    // was planned, so a journal cannot ask for more memory than its own records.
    RealTimeRecording replay;
    replay.setAxisExtensionStep(h.extensionStep);
    replay.start(m, std::max<int>(int(content.samples.size()), 1), h.startTime);
    for (const LiveSample &s : content.samples)
        replay.append(m, s);
    replay.finish(m, content.samples.empty() ? h.startTime : content.samples.back().time);
    for (const JournalAlarm &a : content.alarms)
        if (a.marked)
            markAlarm(m, m_graphs.annotations(), a);
    g->fitShownData();
    g->followSplitState();
    g->showStatistics();
    g->rebuildChart();
    new RestoredRecording(*g, m_context, path);
    return true;
}

} // namespace qx
