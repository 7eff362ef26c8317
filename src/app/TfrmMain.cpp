// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmMain.h"

#include "TfrmAbout.h"
#include "device/MeterChoice.h"
#include "meter/LiveFrame.h"
#include "meter/MeterSession.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/Pictures.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cfenv>
#include <utility>

// The pictures live in a static library: register them before the first use.
static void registerResources() { Q_INIT_RESOURCE(resources); }

namespace qx {

namespace {

// Also subtracted from the window height when the real-time graph is placed.
constexpr int kToolBarHeight = 36;
// The real-time graph's preferred width; a narrow screen gives it less.
constexpr int kGraphWidth = 1200;

// The frame's own texts, in French; translated at use.
namespace text {
const char *const context = "TfrmMain";
const char *const caption = "QX736";
struct MenuText {
    const char *name;
    const char *title;
};
// The order must match enum Menu below, because buildMenus appends the menus in this order,
// indexes m_menus by the enum, and retranslate pairs m_menus[i] with menus[i].
const MenuText menus[] = {
    {"File1", QT_TRANSLATE_NOOP("TfrmMain", "&Fichier")},
    {"RealTime1", QT_TRANSLATE_NOOP("TfrmMain", "Temps réel")},
    {"DataLogger1", QT_TRANSLATE_NOOP("TfrmMain", "&Enregistrement de données")},
    {"View1", QT_TRANSLATE_NOOP("TfrmMain", "&Affichage")},
    {"Window1", QT_TRANSLATE_NOOP("TfrmMain", "&Fenêtre")},
    {"Help1", QT_TRANSLATE_NOOP("TfrmMain", "&Aide")},
};
enum Menu { File, RealTime, DataLogger, View, Window, Help };
const char *const menuLanguage = QT_TRANSLATE_NOOP("TfrmMain", "Langue");
const char *const menuRecent = QT_TRANSLATE_NOOP("TfrmMain", "Fichiers récents");
const char *const connectionOff = QT_TRANSLATE_NOOP("TfrmMain", "Connexion Off");
const char *const connectionOn = QT_TRANSLATE_NOOP("TfrmMain", "Connexion On");
const char *const noConnection = QT_TRANSLATE_NOOP("TfrmMain", "Pas de connexionn");
// A meter that is there but cannot be had: the node, the system's reason, the program's code.
const char *const notPermitted = QT_TRANSLATE_NOOP("TfrmMain",
    "%1 : %2 — la règle udev n'est pas installée ou pas encore appliquée : rebranchez l'appareil ou consultez le README (code %3)");
const char *const busyPid = QT_TRANSLATE_NOOP("TfrmMain", "Appareil occupé (tenu par le pid %1)");
const char *const busyOther = QT_TRANSLATE_NOOP("TfrmMain", "Appareil occupé (tenu par un autre programme)");
const char *const openFailed = QT_TRANSLATE_NOOP("TfrmMain", "%1 : %2 (code %3)");
// The meter in use, after "Connexion On".
const char *const simulatedMeter = QT_TRANSLATE_NOOP("TfrmMain", "appareil simulé");
const char *const meterWithSerial = QT_TRANSLATE_NOOP("TfrmMain", "%1, n° de série %2");
// Each language's item reads in its own language, whatever the current one.
struct LanguageItem {
    Language language;
    const char *name;
    const char *text;
};
// The order must match m_languageItems, because setLanguage pairs the two by index to set the
// checkmarks.
const LanguageItem languageItems[] = {
    {Language::French, "LanguageFrench1", "Français"},
    {Language::English, "LanguageEnglish1", "English"},
    {Language::German, "LanguageGerman1", "Deutsch"},
};
// Looks the text up in the "TfrmMain" context, which is the one every QT_TRANSLATE_NOOP here uses.
QString translated(const char *source) { return QCoreApplication::translate(context, source); }
QString helpMissing(const QString &page)
{
    return translated(QT_TRANSLATE_NOOP("TfrmMain", "La page d'aide %1 est introuvable.")).arg(page);
}
QString noViewer(const QString &page)
{
    return translated(QT_TRANSLATE_NOOP("TfrmMain", "Aucun navigateur n'a pu ouvrir la page d'aide %1.\n"
                                                    "Ouvrez-la avec le navigateur de votre choix."))
        .arg(page);
}
} // namespace text

} // namespace

TfrmMain::TfrmMain(const MainWindowSetup &setup, QWidget *parent)
    : QMainWindow(parent), m_session(setup.session), m_dialogs(setup.dialogs), m_commands(setup.commands),
      m_settingsStore(setup.settingsStore), m_settings(setup.settings), m_folders(setup.folders),
      m_glyphs(setup.glyphs), m_printer(setup.printer), m_parts(setup.parts), m_options(setup.options),
      m_documentsFolder(setup.documentsFolder), m_panel(setup.commands.action(Command::ControlPanel)),
      m_realTimeGraph(setup.commands.action(Command::RealTimeGraph))
{
    // Null means no access report, which leaves the connection panel without the meter's name or
    // the reason it is refused.
    m_meterAccess = setup.meterAccess;
    // Registered before the glyphs and the window icon are read from the resources.
    registerResources();
    setObjectName("frmMain");
    setWindowTitle(QString::fromUtf8(text::caption));

    // The client area shows no border; a child window reaching beyond it can be scrolled to.
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName("MDIClient");
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setFrameShape(QFrame::NoFrame);
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TfrmMain::onSubWindowActivated);

    // Settings are loaded and settled first, because the session's rate, the AutoFitY check and
    // the language all come from them. The notes on replaced settings wait until the first show.
    m_settings = m_settingsStore.load();
    m_settingNotes = settleSettings(m_settings);
    m_session.setRealTimeRate(m_settings.realTimeRate);
    m_commands.action(Command::AutoFitY)->setChecked(m_settings.autoFitY);
    // Toggling changes only the settings in memory; they are written when the language changes or
    // the window closes.
    connect(m_commands.action(Command::AutoFitY), &QAction::toggled, this, [this](bool on) { m_settings.autoFitY = on; });
    // Before any window is made, so each is made in the language already.
    m_language.apply(m_options.language.value_or(m_settings.language));
    m_glyphs.load(kGlyphCount, pictureRatio());

    m_connectionText = text::connectionOff;
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // Now that the status bar exists, retranslate gets past its guard and sets every menu title
    // and the connection text.
    retranslate();

    connect(&m_session, &MeterSession::connectionChanged, this, &TfrmMain::onConnectionChanged);
    // Wired only when there is an access report, because only then does showConnection have a
    // reason to show while disconnected.
    if (m_meterAccess)
        connect(&m_session, &MeterSession::stillDisconnected, this, &TfrmMain::showConnection);
}

TfrmMain::~TfrmMain()
{
    // The MDI area still reports activations while the widget base tears the children
    // down, when this object is no longer a TfrmMain.
    disconnect(m_mdi, nullptr, this, nullptr);
}

// Menus are made with empty titles; retranslate gives them their titles.
void TfrmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName("MainMenu1");
    for (const text::MenuText &t : text::menus) {
        QMenu *m = bar->addMenu(QString());
        m->setObjectName(t.name);
        m->menuAction()->setObjectName(QString(t.name) + "Item");
        m_menus.append(m);
    }
    const auto item = [this](Command c) { return m_commands.action(c); };
    QMenu *file = m_menus[text::File];
    file->addAction(item(Command::Open));
    file->addAction(item(Command::Save));
    file->addAction(item(Command::ExportPicture));
    file->addAction(item(Command::ExportWorkbook));
    buildRecentMenu(file);
    file->addSeparator();
    file->addAction(item(Command::Print));
    file->addAction(item(Command::PrintPreview));
    file->addAction(item(Command::PrinterSetup));
    file->addSeparator();
    file->addAction(item(Command::Exit));

    QMenu *realTime = m_menus[text::RealTime];
    realTime->addAction(item(Command::Run));
    realTime->addAction(item(Command::Stop));
    realTime->addSeparator();
    realTime->addAction(item(Command::Alarms));
    realTime->addAction(item(Command::Publish));

    QMenu *logger = m_menus[text::DataLogger];
    logger->addAction(item(Command::LoadData));
    logger->addAction(item(Command::Setup));

    QMenu *view = m_menus[text::View];
    view->addAction(item(Command::ControlPanel));
    view->addAction(item(Command::RealTimeGraph));
    view->addSeparator();
    view->addAction(item(Command::AutoFitY));
    buildLanguageMenu(view);

    m_windowMenu = m_menus[text::Window];
    // Rebuilt at every opening, so the list follows the child windows. The per-window actions are
    // made by the menu itself, so clear() removes them each time.
    connect(m_windowMenu, &QMenu::aboutToShow, this, [this, item] {
        // The fixed items, then one checkable entry per child window.
        m_windowMenu->clear();
        m_windowMenu->addAction(item(Command::Tile));
        m_windowMenu->addAction(item(Command::Cascade));
        const auto windows = m_mdi->subWindowList();
        if (!windows.isEmpty())
            m_windowMenu->addSeparator();
        for (QMdiSubWindow *w : windows) {
            QAction *a = m_windowMenu->addAction(w->windowTitle());
            a->setCheckable(true);
            a->setChecked(w == m_mdi->activeSubWindow());
            connect(a, &QAction::triggered, m_mdi, [this, w] { m_mdi->setActiveSubWindow(w); });
        }
    });
    // The two fixed commands are also added now, so the menu holds them before its first opening.
    m_windowMenu->addAction(item(Command::Tile));
    m_windowMenu->addAction(item(Command::Cascade));

    QMenu *help = m_menus[text::Help];
    help->addAction(item(Command::Contents));
    help->addSeparator();
    help->addAction(item(Command::About));
}

void TfrmMain::buildRecentMenu(QMenu *file)
{
    m_recentMenu = file->addMenu(QString());
    m_recentMenu->setObjectName("RecentFiles1");
    m_recentMenu->menuAction()->setObjectName("RecentFiles1Item");
    // Made again each time the File menu opens: the list changes with every file opened.
    connect(file, &QMenu::aboutToShow, this, &TfrmMain::fillRecentMenu);
    fillRecentMenu();
}

// Entries are numbered for keyboard access. For example, the second file /home/u/a.ghf reads "&2
// /home/u/a.ghf"; separators are native to the platform. An empty list disables the submenu.
void TfrmMain::fillRecentMenu()
{
    m_recentMenu->clear();
    int n = 0;
    for (const QString &path : std::as_const(m_settings.recentFiles)) {
        QAction *a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(QDir::toNativeSeparators(path)));
        connect(a, &QAction::triggered, this, [this, path] { emit recentFileChosen(path); });
    }
    m_recentMenu->menuAction()->setEnabled(n > 0);
}

void TfrmMain::buildLanguageMenu(QMenu *view)
{
    m_languageMenu = view->addMenu(QString());
    m_languageMenu->setObjectName("Language1");
    m_languageMenu->menuAction()->setObjectName("Language1Item");
    // The group is owned by the language menu and keeps at most one language checked.
    auto *group = new QActionGroup(m_languageMenu);
    group->setExclusive(true);
    for (const text::LanguageItem &l : text::languageItems) {
        QAction *a = m_languageMenu->addAction(QString::fromUtf8(l.text));
        a->setObjectName(l.name);
        a->setCheckable(true);
        a->setChecked(l.language == language());
        group->addAction(a);
        const Language chosen = l.language;
        connect(a, &QAction::triggered, this, [this, chosen] { setLanguage(chosen); });
        m_languageItems.append(a);
    }
}

// The translators are reloaded only when the language really changes. The checkmarks and the
// stored setting are updated either way. storeSettings' message is dropped here, and closeEvent
// saves again and shows its message.
void TfrmMain::setLanguage(Language language)
{
    if (language != this->language())
        m_language.apply(language);
    for (qsizetype i = 0; i < m_languageItems.size(); ++i)
        m_languageItems[i]->setChecked(text::languageItems[i].language == language);
    m_settings.language = language;
    storeSettings(); // a failure is told when the program closes
}

void TfrmMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void TfrmMain::retranslate()
{
    // buildStatusBar makes m_status[1] last of everything retranslate touches, so its absence
    // means the menus may not exist yet.
    if (!m_status[1])
        return; // still being built: the constructor sets the texts at its end
    for (qsizetype i = 0; i < m_menus.size(); ++i)
        m_menus[i]->setTitle(text::translated(text::menus[i].title));
    m_languageMenu->setTitle(text::translated(text::menuLanguage));
    m_recentMenu->setTitle(text::translated(text::menuRecent));
    showConnection();
    // The commands set their own action texts again.
    m_commands.retranslate();
}

void TfrmMain::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFixedHeight(kToolBarHeight);
    addToolBar(Qt::TopToolBarArea, bar);
    struct Button {
        Command command;
        const char *name;
    };
    // Toolbar order follows this table; the object names let each button be found by name.
    const Button buttons[] = {
        {Command::Open, "SpeedButton1"},   {Command::Save, "SpeedButton2"},
        {Command::Print, "btnPrint"},      {Command::LoadData, "btnDataLogger"},
        {Command::OutputToGraph, "btnOutputToGraph"}, {Command::Run, "btnRun"},
        {Command::Stop, "btnStop"},        {Command::Contents, "SpeedButton8"},
        {Command::Alarms, "btnAlarms"},    {Command::AlarmIndicator, "btnAlarmIndicator"},
    };
    for (const Button &b : buttons) {
        QToolButton *button = m_commands.button(b.command, b.name, bar);
        QAction *placed = bar->addWidget(button);
        // The help button is there but not shown.
        if (b.command == Command::Contents)
            placed->setVisible(false);
    }
}

void TfrmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    // The first panel, for status messages, is fixed at 150 pixels. The second, for the
    // connection, is at least 50 pixels and takes the remaining width through its stretch of 1.
    const int widths[2] = {150, 50};
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QLabel(bar);
        m_status[i]->setObjectName(QString("StatusPanel%1").arg(i));
        m_status[i]->setFrameShape(QFrame::Panel);
        m_status[i]->setFrameShadow(QFrame::Sunken);
        m_status[i]->setMinimumWidth(widths[i]);
        if (i == 0)
            m_status[i]->setFixedWidth(widths[i]);
        bar->addWidget(m_status[i], i == 1 ? 1 : 0);
    }
}

void TfrmMain::showStatus(const QString &text) { m_status[0]->setText(text); }

QString TfrmMain::statusText(int panel) const
{
    // A panel number outside 0 and 1 gives an empty string.
    return panel >= 0 && panel < 2 ? m_status[panel]->text() : QString();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // firstShow runs once only; m_shown also tells showRealTimeGraph whether start-up has passed.
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

void TfrmMain::firstShow()
{
    // The data folder is known only from here on, which is why publishing waits for firstShown.
    m_folders.data = determineDataFolder(m_documentsFolder);
    // The setup command is visible only in service mode.
    m_commands.action(Command::Setup)->setVisible(m_options.service);
    // Invalid floating-point operations give infinities and NaNs, never a trap.
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif

    // The graph is made before the panel, then placed beside it, activated and focused, so it is
    // the current child window.
    showRealTimeGraph();
    showPanel();
    if (QMdiSubWindow *sub = childFrame(realTimeGraph())) {
        placeRealTimeGraph(sub);
        m_mdi->setActiveSubWindow(sub);
        realTimeGraph()->setFocus();
    }
    m_connectionText = text::connectionOff;
    showConnection();
    // The main timer starts only once the windows it feeds exist.
    m_session.mainTimer().start();
    if (m_splash) {
        m_splash->close();
        m_splash = nullptr;
    }
    // Settings replaced by their defaults at start-up: the user learns which.
    for (const QString &note : std::exchange(m_settingNotes, {}))
        m_dialogs.message(this, note);
    // Emitted last, so every listener sees the windows, the data folder and the running timer.
    emit firstShown();
}

QMdiSubWindow *TfrmMain::addChild(QWidget *content)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(content);
    // Closing a child frame deletes it, together with the widget it holds.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    return sub;
}

QWidget *TfrmMain::activeChild() const
{
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    return active ? active->widget() : nullptr;
}

// What is seen of the work area: without its scroll bars when it shows them.
QSize TfrmMain::clientSize() const { return m_mdi->viewport()->size(); }

void TfrmMain::showPanel()
{
    const bool existed = panel() != nullptr;
    QWidget *w = m_panel.show([this] { return m_parts.createPanel(); });
    // Only a panel made just now is moved to the top-left corner; an existing one keeps its place.
    if (w && !existed)
        if (QMdiSubWindow *sub = childFrame(w))
            sub->move(0, 0);
}

void TfrmMain::showRealTimeGraph()
{
    const bool existed = realTimeGraph() != nullptr;
    // When show() returns nothing, the commands are not told and nothing is placed.
    if (!m_realTimeGraph.show([this] { return m_parts.createRealTimeGraph(); }))
        return;
    m_commands.realTimeWindowShown();
    // Made again from the menu, it takes the place and size it had at start.
    if (!existed && m_shown)
        placeRealTimeGraph(childFrame(realTimeGraph()));
}

void TfrmMain::placeRealTimeGraph(QMdiSubWindow *sub)
{
    if (!sub)
        return;
    QWidget *panelFrame = childFrame(panel());
    const int left = panelFrame ? panelFrame->width() : 0;
    // Window height 1000 with a 24-pixel status bar gives 1000 − 36 − 24 − 40 = 900, and never
    // less than 100.
    const int height = this->height() - kToolBarHeight - statusBar()->height() - 40;
    // On a narrow screen it takes the room beside the panel, down to what its tools need.
    const int room = clientSize().width() - left;
    // With a 1900-pixel client area and a 300-pixel panel, room is 1600 and the width is 1200.
    // With 1000 and 300, room is 700, raised to the frame's minimum size hint if that is wider.
    // With no room, the width is 1200.
    const int width = room > 0 ? std::max(std::min(kGraphWidth, room), sub->minimumSizeHint().width()) : kGraphWidth;
    sub->setGeometry(left, 0, width, std::max(height, 100));
    // placeInside then fits the frame to the visible client size.
    placeInside(sub, clientSize());
}

void TfrmMain::showSetup() { m_setup.show([this] { return m_parts.createSetup(); }); }

void TfrmMain::showHelp()
{
    // Said in a box: standard error is not where a desktop user looks.
    const QString page = m_folders.helpPage();
    // A missing page and a page no viewer would open get different messages.
    if (!QFileInfo::exists(page))
        m_dialogs.message(this, text::helpMissing(QDir::toNativeSeparators(page)));
    else if (!m_dialogs.openExternal(page))
        m_dialogs.message(this, text::noViewer(QDir::toNativeSeparators(page)));
}

void TfrmMain::showPrinterSetup() { m_dialogs.printerSetup(this, m_printer.printer()); }

void TfrmMain::showAbout()
{
    // The box lives on the stack and is destroyed once the dialog returns.
    TfrmAbout about(this);
    m_dialogs.execDialog(about);
}

void TfrmMain::onConnectionChanged(bool connected)
{
    // Old status messages go with each connection change.
    m_status[0]->clear();
    m_connectionText = connected ? text::connectionOn : text::noConnection;
    showConnection();
}

void TfrmMain::showConnection()
{
    // The connection panel shows this text followed by " — " and the meter. For path P and serial
    // S it reads "P, n° de série S" in the current language, or just the path without a serial.
    QString shown = text::translated(m_connectionText);
    if (m_meterAccess && m_session.connected()) {
        const MeterAccessReport::InUse meter = m_meterAccess->meterInUse();
        QString name = meter.simulated ? text::translated(text::simulatedMeter) : meter.path;
        if (!meter.simulated && !meter.serial.isEmpty())
            name = text::translated(text::meterWithSerial).arg(meter.path, meter.serial);
        if (!name.isEmpty())
            shown += QStringLiteral(" — ") + name;
    } else if (m_meterAccess) {
        // Present but refused says why; absent keeps the panel's own text.
        const OpenProblem p = m_meterAccess->openProblem();
        const QString path = QString::fromStdString(p.path);
        switch (p.kind) {
        case OpenProblem::NotPermitted:
            shown = text::translated(text::notPermitted).arg(path, systemErrorText(p.systemError)).arg(p.code);
            break;
        case OpenProblem::Busy:
            // A busy meter names the holder's pid when it is above 0, and otherwise says another
            // program holds it.
            shown = p.holderPid > 0 ? text::translated(text::busyPid).arg(p.holderPid) : text::translated(text::busyOther);
            break;
        case OpenProblem::Failed:
            shown = text::translated(text::openFailed).arg(path, systemErrorText(p.systemError)).arg(p.code);
            break;
        case OpenProblem::None:
        case OpenProblem::Absent:
            break;
        }
    }
    m_status[1]->setText(shown);
}

void TfrmMain::onSubWindowActivated(QMdiSubWindow *window)
{
    // None while another top-level window (a dialog) is active: the commands follow the
    // current window then, and none once the last one closed.
    if (!window)
        window = m_mdi->currentSubWindow();
    // The commands follow the kind of the active child window; no window, or one without a widget,
    // counts as Other.
    m_commands.activeWindowChanged(window && window->widget() ? windowKindOf(window->widget()) : WindowKind::Other);
}

bool TfrmMain::queryChildrenClose()
{
    // Each child window is asked in turn. The first refusal stops the loop, and those asked before
    // it are marked as agreed.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        ChildWindow *w = childWindow(sub->widget());
        if (!w)
            continue;
        if (!w->closeQuery())
            return false;
        w->setCloseAgreed(true);
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!queryChildrenClose()) {
        // After a refusal, every agreement is withdrawn, so the next close asks again.
        for (QMdiSubWindow *sub : m_mdi->subWindowList())
            if (ChildWindow *w = childWindow(sub->widget()))
                w->setCloseAgreed(false);
        event->ignore();
        return;
    }
    // The timer stops before the windows close, so nothing feeds them as they go.
    m_session.mainTimer().stop();
    m_mdi->closeAllSubWindows();
    // A save failure is shown before the window closes.
    const QString notKept = storeSettings();
    if (!notKept.isEmpty())
        m_dialogs.message(this, notKept);
    m_glyphs.large.clear();
    event->accept();
}

QString TfrmMain::storeSettings()
{
    // The rate is taken from the session, so a change made while running is saved.
    m_settings.realTimeRate = m_session.realTimeRate();
    return m_settingsStore.save(m_settings);
}

} // namespace qx
