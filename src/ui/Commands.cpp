// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QStyle>
#include <QToolButton>

namespace qx {

namespace {

// One row per command. Its name becomes the action's object name, its text and hint are translated
// in retranslate(), and SP_CustomBase in icon means the action gets no icon.
struct CommandText {
    Command command;
    const char *name;
    const char *text;
    const char *hint; // the tool bar button's, where there is one
    QStyle::StandardPixmap icon;
    bool checkable;
};

// The menu texts and tool bar hints, as the program shows them in French; translated at use.
const CommandText kCommands[] = {
    {Command::Open, "Open1", QT_TRANSLATE_NOOP("Commands", "&Ouvrir"), QT_TRANSLATE_NOOP("Commands", "Ouvrir fichier"),
     QStyle::SP_DialogOpenButton, false},
    {Command::Save, "Save1", QT_TRANSLATE_NOOP("Commands", "&Enregistrer"),
     QT_TRANSLATE_NOOP("Commands", "Sauver dans un fichier"), QStyle::SP_DialogSaveButton, false},
    {Command::Print, "Print1", QT_TRANSLATE_NOOP("Commands", "&Imprimer"), QT_TRANSLATE_NOOP("Commands", "Imprimer"),
     QStyle::SP_FileDialogDetailedView, false},
    {Command::PrinterSetup, "PrinterSetup1", QT_TRANSLATE_NOOP("Commands", "&Paramètres imprimante"), nullptr,
     QStyle::SP_CustomBase, false},
    {Command::Exit, "Exit1", QT_TRANSLATE_NOOP("Commands", "Q&uitter"), nullptr, QStyle::SP_CustomBase, false},
    {Command::Run, "Run1", QT_TRANSLATE_NOOP("Commands", "Lancer"),
     QT_TRANSLATE_NOOP("Commands", "Commencer la représentation des données en temps réel"), QStyle::SP_MediaPlay, false},
    {Command::Stop, "Stop1", QT_TRANSLATE_NOOP("Commands", "Stop"),
     QT_TRANSLATE_NOOP("Commands", "Arreter la représentation des données en temps réel"), QStyle::SP_MediaStop, false},
    {Command::LoadData, "LoadData1", QT_TRANSLATE_NOOP("Commands", "&Charger"), QT_TRANSLATE_NOOP("Commands", "Enregsitreur"),
     QStyle::SP_ArrowDown, false},
    {Command::Setup, "Setup1", QT_TRANSLATE_NOOP("Commands", "&Réglages"), nullptr, QStyle::SP_CustomBase, false},
    {Command::ControlPanel, "ControlPanel1", QT_TRANSLATE_NOOP("Commands", "&Panneau de contrôle"), nullptr,
     QStyle::SP_CustomBase, true},
    {Command::RealTimeGraph, "RealTimeGraph1", QT_TRANSLATE_NOOP("Commands", "&Graph temps réel"), nullptr,
     QStyle::SP_CustomBase, true},
    {Command::Tile, "Tile1", QT_TRANSLATE_NOOP("Commands", "&Plein écran"), nullptr, QStyle::SP_CustomBase, false},
    {Command::Cascade, "Cascade1", QT_TRANSLATE_NOOP("Commands", "&Cascade"), nullptr, QStyle::SP_CustomBase, false},
    {Command::Contents, "Contents1", QT_TRANSLATE_NOOP("Commands", "&Contenus"), QT_TRANSLATE_NOOP("Commands", "Aide"),
     QStyle::SP_DialogHelpButton, false},
    {Command::About, "About1", QT_TRANSLATE_NOOP("Commands", "&A propos"), nullptr, QStyle::SP_CustomBase, false},
    {Command::OutputToGraph, "OutputToGraph1", "",
     QT_TRANSLATE_NOOP("Commands", "Exporter données tableau sous format graphique"), QStyle::SP_FileDialogContentsView,
     false},
    {Command::ExportPicture, "ExportPicture1", QT_TRANSLATE_NOOP("Commands", "Exporter l'image…"),
     QT_TRANSLATE_NOOP("Commands", "Enregistrer le graphique en image (PNG, SVG, PDF)"), QStyle::SP_CustomBase, false},
    {Command::PrintPreview, "PrintPreview1", QT_TRANSLATE_NOOP("Commands", "Aperçu avant impression"), nullptr,
     QStyle::SP_CustomBase, false},
    {Command::FitY, "FitY1", QT_TRANSLATE_NOOP("Commands", "Ajuster Y"),
     QT_TRANSLATE_NOOP("Commands", "Ajuster l'axe Y de chaque bande à ses données"), QStyle::SP_CustomBase, false},
    {Command::Alarms, "Alarms1", QT_TRANSLATE_NOOP("Commands", "Alarmes…"),
     QT_TRANSLATE_NOOP("Commands", "Régler les alarmes"), QStyle::SP_FileDialogListView, false},
    {Command::AlarmIndicator, "AlarmIndicator1", QT_TRANSLATE_NOOP("Commands", "Acquitter l'alarme"),
     QT_TRANSLATE_NOOP("Commands", "Alarme : cliquer pour l'acquitter"), QStyle::SP_MessageBoxWarning, true},
    {Command::ExportWorkbook, "ExportWorkbook1", QT_TRANSLATE_NOOP("Commands", "Exporter vers un classeur…"), nullptr,
     QStyle::SP_CustomBase, false},
    {Command::AutoFitY, "AutoFitY1", QT_TRANSLATE_NOOP("Commands", "Ajuster Y automatiquement"), nullptr,
     QStyle::SP_CustomBase, true},
    {Command::Publish, "Publish1", QT_TRANSLATE_NOOP("Commands", "Publier vers MQTT…"), nullptr, QStyle::SP_CustomBase,
     false},
};

// The keys every desktop program gives these commands.
struct CommandKey {
    Command command;
    QKeySequence::StandardKey key;
};
// setShortcuts() with a standard key gives whatever the platform maps it to. That may be nothing,
// which is why the constructor adds fallbacks for Exit and Contents.
const CommandKey kStandardKeys[] = {
    {Command::Open, QKeySequence::Open},   {Command::Save, QKeySequence::Save},
    {Command::Print, QKeySequence::Print}, {Command::Exit, QKeySequence::Quit},
    {Command::Contents, QKeySequence::HelpContents},
};

} // namespace

// Builds one QAction per kCommands row, owned by this object and stored under the command's enum
// value. Every later call reaches actions through action(), so shortcuts and states are only set
// after the loop has filled the array.
Commands::Commands(QObject *parent) : QObject(parent)
{
    setObjectName("Commands");
    for (const CommandText &c : kCommands) {
        auto *a = new QAction(this);
        a->setObjectName(c.name);
        // Icons are for the tool bar buttons; the menus show text only.
        if (c.icon != QStyle::SP_CustomBase) {
            a->setIcon(QApplication::style()->standardIcon(c.icon));
            a->setIconVisibleInMenu(false);
        }
        a->setCheckable(c.checkable);
        m_actions[std::size_t(c.command)] = a;
    }
    for (const CommandKey &k : kStandardKeys)
        action(k.command)->setShortcuts(k.key);
    // Where the platform has no standard key for them, the usual ones.
    if (action(Command::Exit)->shortcuts().isEmpty())
        action(Command::Exit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Checked after the standard keys, so a platform binding wins and the fallback fills only an
    // empty list.
    if (action(Command::Contents)->shortcuts().isEmpty())
        action(Command::Contents)->setShortcut(QKeySequence(Qt::Key_F1));
    // Run, Stop and Print Preview get fixed keys whatever the platform offers.
    action(Command::Run)->setShortcut(QKeySequence(Qt::Key_F5));
    action(Command::Stop)->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    action(Command::PrintPreview)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    // Auto-fit starts on; the other checkable actions start as the lines below set them.
    action(Command::AutoFitY)->setChecked(true);
    retranslate();
    // As at start: no meter, no recording, no window.
    action(Command::ControlPanel)->setChecked(true);
    // With no meter yet, Run and Stop both start disabled. setConnected() and setRecording()
    // enable them later.
    action(Command::RealTimeGraph)->setChecked(true);
    setEnabled(Command::Run, false);
    setEnabled(Command::Stop, false);
    // Other is neither a graph kind nor Table, so this disables Output to Graph, Export Picture,
    // Fit Y, Export Workbook and Print Preview.
    activeWindowChanged(WindowKind::Other);
    // Both false: the alarm indicator starts unchecked and disabled.
    setAlarmState(false, false);
}

void Commands::retranslate()
{
    for (const CommandText &c : kCommands) {
        QAction *a = action(c.command);
        // An empty table text, as for Output to Graph, is kept empty instead of being looked up,
        // so its button shows just the icon with its tool tip.
        a->setText(c.text[0] ? QCoreApplication::translate("Commands", c.text) : QString());
        // Rows without a hint leave the tool tip to Qt, which falls back to the action's text.
        if (c.hint)
            a->setToolTip(QCoreApplication::translate("Commands", c.hint));
    }
}

// The button takes its icon, tool tip, enabled and checked state from the action, so it needs no
// updates of its own. The parent widget owns it.
QToolButton *Commands::button(Command command, const char *name, QWidget *parent) const
{
    auto *b = new QToolButton(parent);
    b->setDefaultAction(action(command));
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    return b;
}

void Commands::setEnabled(Command command, bool on) { action(command)->setEnabled(on); }

void Commands::setConnected(bool connected)
{
    m_connected = connected;
    // m_connected is set first, so realTimeWindowShown() below does not return early. Connected
    // with no recording gives Run on and Stop off.
    if (connected) {
        action(Command::LoadData)->setVisible(true);
        setEnabled(Command::LoadData, true);
        realTimeWindowShown();
    } else {
        // A recording can always be stopped, with or without its meter.
        setEnabled(Command::Run, false);
        setEnabled(Command::Stop, m_recording);
        // Load Data is disabled but stays visible once a connection has shown it.
        setEnabled(Command::LoadData, false);
    }
}

// Example: running false while disconnected turns both Run and Stop off. Run returns through
// setConnected(true), via realTimeWindowShown().
void Commands::setRecording(bool running)
{
    m_recording = running;
    // Stopped while the meter is away: Run waits for it.
    setEnabled(Command::Run, !running && m_connected);
    setEnabled(Command::Stop, running);
}

// Rebuilds Run and Stop from the stored recording flag. Disconnected, it changes nothing, so Run
// stays off.
void Commands::realTimeWindowShown()
{
    if (!m_connected)
        return;
    setEnabled(Command::Run, !m_recording);
    setEnabled(Command::Stop, m_recording);
}

// Closing the real-time window ends the recording state here, so Stop goes off. Run comes back
// only if a meter is connected.
void Commands::realTimeWindowClosed()
{
    m_recording = false;
    if (m_connected)
        setEnabled(Command::Run, true);
    setEnabled(Command::Stop, false);
}

// Example: active true and unacknowledged false gives a checked, enabled indicator. Both false
// gives unchecked and disabled.
void Commands::setAlarmState(bool active, bool unacknowledged)
{
    QAction *a = action(Command::AlarmIndicator);
    // Checked: lit. A click on a lit, acknowledged but still active alarm does nothing more.
    a->setChecked(active || unacknowledged);
    setEnabled(Command::AlarmIndicator, active || unacknowledged);
}

// Real-time graph, data logger graph and plain graph windows count as graphs. A Table enables
// Output to Graph, Export Workbook and Print Preview, but not Export Picture or Fit Y. Any other
// kind disables all five.
void Commands::activeWindowChanged(WindowKind kind)
{
    const bool graph = kind == WindowKind::RealTimeGraph || kind == WindowKind::DataLoggerGraph || kind == WindowKind::Graph;
    setEnabled(Command::OutputToGraph, kind == WindowKind::Table);
    setEnabled(Command::ExportPicture, graph);
    setEnabled(Command::FitY, graph);
    setEnabled(Command::ExportWorkbook, graph || kind == WindowKind::Table);
    setEnabled(Command::PrintPreview, graph || kind == WindowKind::Table);
}

} // namespace qx
