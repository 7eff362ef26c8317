// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmController.h"

#include "DesktopNotifier.h"
#include "TfrmAlarmRules.h"
#include "core/DayCount.h"
#include "core/Formats.h"
#include "core/Settings.h"
#include "meter/MeterSession.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/WindowContext.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <algorithm>

namespace qx {

namespace {

// Looks the text up in the "AlarmController" context. The QT_TRANSLATE_NOOP marks at each call
// only make the strings visible to the extraction tool.
QString translated(const char *text) { return QCoreApplication::translate("AlarmController", text); }

} // namespace

// The monitor watches the same session as the windows. Stored rules that fail to load are dropped
// by loadAlarmRules. Commands start through startAlarmCommand until setCommandRunner replaces it.
AlarmController::AlarmController(WindowContext &context, SettingsStore &store, AlarmNotifier &notifier, AlarmSound &sound,
                                 QObject *parent)
    : QObject(parent), m_context(context), m_store(store), m_notifier(notifier), m_sound(sound),
      m_monitor(context.session), m_runCommand(&startAlarmCommand)
{
    setObjectName("Alarms");
    m_monitor.setRules(loadAlarmRules(context.settings.alarmRules));
    connect(&m_monitor, &AlarmMonitor::alarm, this, &AlarmController::onAlarm);
    // Only a DesktopNotifier reports failures; any other notifier is used without this link.
    if (auto *desktop = dynamic_cast<DesktopNotifier *>(&notifier)) {
        connect(desktop, &DesktopNotifier::failed, this, [this](const QString &why) {
            m_context.host.showStatus(translated(QT_TRANSLATE_NOOP("AlarmController", "Pas de notification : ")) + why);
        });
    }
    // Sets the tool bar indicator from the start, before any alarm has happened.
    updateIndicator();
}

// Stops the sound so it does not outlive the controller.
AlarmController::~AlarmController() { m_sound.stop(); }

bool AlarmController::unacknowledged() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const AlarmEntry &e) { return !e.acknowledged; });
}

void AlarmController::setRules(const std::vector<AlarmRule> &rules)
{
    // The settings are saved before the rules go to work. The monitor's setRules resets every
    // rule's state, so alarms active under the old rules end without a return-to-normal event.
    m_context.settings.alarmRules = storeAlarmRules(rules);
    m_store.save(m_context.settings);
    m_monitor.setRules(rules);
    // The old rules' alarms are over; what is listed stays, as it happened.
    for (AlarmEntry &e : m_entries)
        e.rule = -1;
    updateIndicator();
}

void AlarmController::editRules()
{
    // The dialog receives the meter's unit, so limits appear in °F when the meter shows °F.
    TfrmAlarmRules dialog(m_monitor.rules(), m_context.session.liveState().fahrenheit, m_context.dialogs,
                          m_context.host.frameWindow());
    if (m_context.dialogs.execDialog(dialog) != QDialog::Accepted)
        return;
    // An empty optional leaves the rules as they were, even after OK.
    if (const auto rules = dialog.rules())
        setRules(*rules);
}

void AlarmController::onAlarm(const AlarmNotice &n)
{
    const AlarmRule &rule = n.rule;
    const QString time = timeText(n.event.time);
    // Every notice, whether an alarm or a return to normal, is logged and sent to the recording
    // before anything else happens.
    logLine(&n);
    emit alarmRecorded(n);
    if (!n.event.entered) {
        // Searches from the newest entry backwards for the latest entry of this rule that is not
        // yet back to normal. Its window row is its index from the front: with 3 entries, rbegin
        // gives distance 3, so row 2.
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            if (it->rule == n.event.rule && !it->normal) {
                it->normal = true;
                it->normalTime = time;
                if (m_window)
                    m_window->setBackToNormal(int(std::distance(it, m_entries.rend()) - 1), time);
                break;
            }
        }
        // A return to normal starts no notification, sound or command.
        updateIndicator();
        return;
    }

    AlarmEntry e;
    e.row = AlarmRow{time, n.channelText(), n.ruleText(), n.valueText()};
    e.rule = n.event.rule;
    // At 10,000 entries the oldest one goes. After that, the window's rows no longer match the
    // entry indices, so the window is closed; showWindow can rebuild it from the list.
    if (int(m_entries.size()) >= kMaxEntries) {
        m_entries.erase(m_entries.begin());
        if (m_window) {
            m_window->close();
            m_window = nullptr;
        }
    }
    m_entries.push_back(e);
    if (rule.actions & kAlarmWindow)
        showWindow();
    // A window that showWindow just built already holds the new entry. Only a window that existed
    // before gets the row added here.
    if (m_window && m_window->rowCount() < int(m_entries.size()))
        m_window->addRow(e.row);
    // The rule text plus the value in the user's number format, for example "T1 > 180 °C : 183.4
    // °C". The separator is left out for the state kinds' empty values.
    const QString said = n.ruleText() + (n.valueText().isEmpty() ? QString() : QStringLiteral(" : ") + n.valueText());
    m_context.host.showStatus(translated(QT_TRANSLATE_NOOP("AlarmController", "Alarme ")) + said);
    if (rule.actions & kAlarmNotify)
        m_notifier.notify(translated(QT_TRANSLATE_NOOP("AlarmController", "QX736 : alarme")),
                          said + QStringLiteral(" — ") + time);
    if (rule.actions & kAlarmSound)
        m_sound.start();
    // A failed start is reported in the status bar and not retried.
    if ((rule.actions & kAlarmCommand) && !rule.command.isEmpty()) {
        QString why;
        if (!m_runCommand(rule.command, n, &why))
            m_context.host.showStatus(translated(QT_TRANSLATE_NOOP("AlarmController", "Commande d'alarme impossible : ")) + why);
    }
    updateIndicator();
}

void AlarmController::acknowledge()
{
    // The sound stops even when every entry was already acknowledged.
    m_sound.stop();
    bool any = false;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].acknowledged)
            continue;
        m_entries[i].acknowledged = true;
        any = true;
        if (m_window)
            m_window->setAcknowledged(int(i));
    }
    // One acknowledgement line per call, and only when some entry changed, so repeated clicks add
    // no lines.
    if (any)
        logLine(nullptr);
    updateIndicator();
}

// An existing window is brought back. Otherwise a new one is built with every entry, including its
// back-to-normal time and acknowledgement.
void AlarmController::showWindow()
{
    if (m_window) {
        restoreChild(m_window);
        return;
    }
    auto *w = new TfrmAlarms;
    m_window = w;
    for (const AlarmEntry &e : m_entries) {
        const int row = w->addRow(e.row);
        if (e.normal)
            w->setBackToNormal(row, e.normalTime);
        if (e.acknowledged)
            w->setAcknowledged(row);
    }
    m_context.host.addChild(w);
    w->show();
}

void AlarmController::updateIndicator()
{
    // "Active" comes from the monitor's rule states, "unacknowledged" from the listed entries.
    m_context.commands.setAlarmState(m_monitor.anyActive(), unacknowledged());
}

void AlarmController::logLine(const AlarmNotice *notice)
{
    // The log is made for each line, so a change of data folder applies to the next line written.
    AlarmLog log(m_context.folders.data);
    QString why;
    const bool written = notice ? log.append(*notice, &why)
                                : log.appendAcknowledged(toDayCount(m_context.session.clock().now()), &why);
    // Without a data folder the log is simply off, and no error is shown.
    if (!written && !m_context.folders.data.isEmpty())
        m_context.host.showStatus(translated(QT_TRANSLATE_NOOP("AlarmController", "Journal des alarmes impossible : ")) + why);
}

} // namespace qx
