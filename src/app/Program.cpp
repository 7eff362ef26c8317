// SPDX-License-Identifier: GPL-3.0-or-later
#include "Program.h"

#include "CommandLine.h"
#include "core/ProgramInfo.h"
#include "alarms/AlarmController.h"
#include "alarms/AlarmSoundPlayer.h"
#include "alarms/DesktopNotifier.h"
#include "sim/SimulatedMeter.h"
#include "device/MeterDevice.h"
#include "TfrmAbout.h"
#include "files/FileCommands.h"
#include "graph/GraphWindows.h"
#include "graph/RealTimeController.h"
#include "graph/RecordingJournal.h"
#include "graph/TfrmGraph.h"
#include "logger/DataLoggerController.h"
#include "meter/MeterSession.h"
#include "panel/TfrmPanel.h"
#include "publish/PublishController.h"
#include "setup/TfrmSetup.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <cstdio>
#include <cstdlib>

namespace qx {

// The members are initialised in their declaration order in Program.h, which puts the session and
// commands first and the journal folder after the settings, folders, glyphs, printer and store. An
// empty recovery folder gives QStandardPaths' GenericDataLocation followed by "/QX736/recovery";
// on Linux that is usually ~/.local/share/QX736/recovery.
Program::Program(const ProgramSeams &seams)
    : m_dialogs(seams.dialogs), m_session(std::make_unique<MeterSession>(seams.device, seams.clock)),
      m_commands(std::make_unique<Commands>()),
      m_journals(std::make_unique<JournalFolder>(
          !seams.recoveryFolder.isEmpty()
              ? seams.recoveryFolder
              : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/QX736/recovery")))
{
    // Filled in before m_folders is handed to the main window's setup below.
    m_folders.program = seams.programFolder;
    // The main window gets this object as its MainWindowParts. Its constructor only builds menus,
    // bars and settings. It calls back into createPanel, createRealTimeGraph and createSetup from
    // its first show, by which time the context and controllers made below exist.
    m_main = std::make_unique<TfrmMain>(MainWindowSetup{*m_session, seams.dialogs, *m_commands, seams.settings,
                                                        m_settings, m_folders, m_glyphs, m_printer, *this,
                                                        seams.options, seams.documentsFolder, seams.meterAccess});
    // The context takes the main window, so it can only be made once m_main exists; its files come
    // from the seams and may be null.
    m_context = std::make_unique<WindowContext>(WindowContext{*m_session, seams.dialogs, *m_main, *m_commands,
                                                              m_settings, m_folders, m_glyphs,
                                                              m_printer, seams.files});
    // Each subsystem is built on the ones before it: graphs on the context, real time on graphs
    // and journals, the data logger on graphs and the data-set store, file commands on graphs and
    // the logger. Changing this order would hand a null to a constructor.
    m_graphs = std::make_unique<GraphWindows>(*m_context);
    m_realTime = std::make_unique<RealTimeController>(*m_graphs, m_journals.get());
    m_dataLogger = std::make_unique<DataLoggerController>(*m_graphs, m_store);
    m_files = std::make_unique<FileCommands>(*m_graphs, *m_dataLogger);
    // With no RecordingFiles given, the file commands take that role. This can only happen here,
    // because FileCommands needs GraphWindows, which needs the context first.
    if (!m_context->files)
        m_context->files = m_files.get();
    // A given notifier or sound is used as it is. Otherwise the program makes its own and keeps it
    // in m_notifier or m_sound, so it lives as long as the alarms that use it.
    AlarmNotifier *notifier = seams.notifier;
    if (!notifier)
        notifier = (m_notifier = std::make_unique<DesktopNotifier>()).get();
    AlarmSound *sound = seams.sound;
    if (!sound)
        sound = (m_sound = std::make_unique<AlarmSoundPlayer>()).get();
    m_alarms = std::make_unique<AlarmController>(*m_context, seams.settings, *notifier, *sound);
    m_publishing = std::make_unique<PublishController>(*m_context, seams.settings);
    // Last, because it connects to every subsystem made above.
    connectCommands();
}

Program::~Program()
{
    // Publishing says "offline" while the session still runs. The alarms go before the
    // windows they show in, and those go first: they hold the context and the subsystems'
    // connections.
    m_publishing.reset();
    m_alarms.reset();
    // After these three, the remaining members go in reverse declaration order, so the meter
    // session, declared first, is destroyed last.
    m_main.reset();
}

void Program::connectCommands()
{
    // The receiver is the connection's context object, so the connection is dropped when that
    // receiver is destroyed. The slot is generic so that each lambda below fits.
    const auto on = [this](Command c, QObject *receiver, auto slot) {
        QObject::connect(m_commands->action(c), &QAction::triggered, receiver, slot);
    };
    RealTimeController *rt = m_realTime.get();
    DataLoggerController *logger = m_dataLogger.get();
    on(Command::Run, rt, [rt] { rt->run(); });
    on(Command::Stop, rt, [rt] { rt->stop(); });
    on(Command::LoadData, logger, [logger] { logger->loadData(); });
    on(Command::OutputToGraph, logger, [logger] { logger->outputToGraph(); });
    FileCommands *files = m_files.get();
    on(Command::Save, files, [files] { files->save(); });
    on(Command::Open, files, [files] { files->open(); });
    on(Command::Print, files, [files] { files->print(); });
    on(Command::PrintPreview, files, [files] { files->printPreview(); });
    on(Command::ExportPicture, files, [files] { files->exportPicture(); });
    on(Command::ExportWorkbook, files, [files] { files->exportWorkbook(); });
    TfrmMain *main = m_main.get();
    on(Command::PrinterSetup, main, [main] { main->showPrinterSetup(); });
    on(Command::Exit, main, [main] { main->close(); });
    on(Command::Setup, main, [main] { main->showSetup(); });
    on(Command::ControlPanel, main, [main] { main->showPanel(); });
    on(Command::RealTimeGraph, main, [main] { main->showRealTimeGraph(); });
    on(Command::Tile, main, [main] { main->mdiArea()->tileSubWindows(); });
    on(Command::Cascade, main, [main] { main->mdiArea()->cascadeSubWindows(); });
    on(Command::Contents, main, [main] { main->showHelp(); });
    on(Command::About, main, [main] { main->showAbout(); });
    // Acts only when the active child window is a graph; with any other window, or none, the
    // command does nothing.
    on(Command::FitY, main, [main] {
        if (auto *graph = qobject_cast<TfrmGraph *>(main->activeChild()))
            graph->fitY();
    });
    // Lets the real-time controller ask for its window. The main window either shows the existing
    // one or makes one through createRealTimeGraph, which returns m_realTime->createWindow().
    QObject::connect(rt, &RealTimeController::windowWanted, main, [main] { main->showRealTimeGraph(); });
    AlarmController *alarms = m_alarms.get();
    on(Command::Alarms, alarms, [alarms] { alarms->editRules(); });
    // A click on the indicator first acknowledges the alarm, then shows the alarm window.
    on(Command::AlarmIndicator, alarms, [alarms] {
        alarms->acknowledge();
        alarms->showWindow();
    });
    // Each recorded alarm reaches the real-time controller, which records it.
    QObject::connect(alarms, &AlarmController::alarmRecorded, rt, &RealTimeController::recordAlarm);
    PublishController *publishing = m_publishing.get();
    on(Command::Publish, publishing, [publishing] { publishing->editSettings(); });
    // The indicator is parented to the status bar, which owns and deletes it.
    auto *indicator = new PublishIndicator(main->statusBar());
    main->statusBar()->addPermanentWidget(indicator);
    QObject::connect(&publishing->publishing(), &LivePublishing::statusChanged, indicator, &PublishIndicator::setStatus);
    // The publisher's log lines: for whoever started the program from a terminal.
    QObject::connect(&publishing->publishing(), &LivePublishing::said, publishing, [](const QString &line) {
        // Each line is written with the prefix "qx736: mqtt: ", so it stands apart from the
        // program's other messages.
        std::fprintf(stderr, "qx736: mqtt: %s\n", qPrintable(line));
    });
    // Publishing starts once the data folder, where its queue lives, is known.
    QObject::connect(main, &TfrmMain::firstShown, publishing, [publishing] { publishing->start(); });
    // Both slots hang on firstShown, and Qt calls slots in the order they were connected.
    // Publishing therefore starts before interrupted recordings are offered. The connections
    // runApplication adds later run after both.
    QObject::connect(main, &TfrmMain::firstShown, rt, [rt] { rt->offerInterruptedRecordings(); });
    QObject::connect(main, &TfrmMain::recentFileChosen, files, [files](const QString &path) { files->openRecent(path); });
    // Each connection change is passed on to the commands as it happens.
    Commands *commands = m_commands.get();
    QObject::connect(m_session.get(), &MeterSession::connectionChanged, commands,
                     [commands](bool connected) { commands->setConnected(connected); });
}

// Files are tried in the given order and none stops the others. For example, ["a.ghf", "b.doc"]
// returns ["b.doc"] when openFile refuses only the second; an empty list returns an empty one.
QStringList Program::openFiles(const QStringList &files)
{
    QStringList refused;
    for (const QString &file : files)
        if (!m_files->openFile(file))
            refused << file;
    return refused;
}

QWidget *Program::createPanel() { return createPanelWindow(*m_context); }

// Goes through the controller rather than a free factory, so the real-time window is the one the
// controller made.
QWidget *Program::createRealTimeGraph() { return m_realTime->createWindow(); }

QWidget *Program::createSetup() { return createSetupWindow(*m_context); }

AnnotationState &Program::annotations() { return m_graphs->annotations(); }

namespace {

// The handler in place before onStartMessage was installed. It gets every message passed on and is
// put back once QApplication exists.
QtMessageHandler g_startHandler = nullptr;

// Qt ends the process with abort() when its platform cannot start, most often an X display
// that cannot be reached or refuses us (a display number taken twice by parallel xvfb-run
// -a, a wrong cookie): "Aborted" and a core file for what is a matter of the environment.
// While the application starts, such a failure is said plainly and ends with code 2.
void onStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Passed on first, so Qt's own fatal text still appears before the plain explanation.
    if (g_startHandler)
        g_startHandler(type, context, text);
    if (type == QtFatalMsg) {
        std::fputs("qx736: the windows cannot be shown: no display could be opened "
                    "(check DISPLAY, or run with -platform offscreen)\n",
                    stderr);
        // _Exit ends the process at once, without atexit handlers or destructors, so the abort()
        // that follows a fatal message is never reached.
        std::_Exit(2);
    }
}

} // namespace

// Returns 0 after answering --help or --version, 2 for a bad command line or an unreadable
// temperature profile, and otherwise the event loop's exit code. The order of the steps below
// follows from what each needs: arguments before the window system, QApplication before parsing,
// and the main window before any file is opened.
int runApplication(int argc, char **argv)
{
    // --help and --version are answered before any window system is asked for.
    QStringList rawArguments;
    // Read from argv directly, because QCoreApplication::arguments() is only available once
    // QApplication exists.
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<QString> answer = CommandLine::earlyAnswer(rawArguments)) {
        std::fputs(answer->toUtf8().constData(), stdout);
        return 0;
    }

    // The start handler is in place only while QApplication is constructed. Afterwards, fatal
    // messages take the path that was there before.
    g_startHandler = qInstallMessageHandler(onStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_startHandler);
    // Set before anything reads QSettings or QStandardPaths, which use these names to choose their
    // locations.
    QCoreApplication::setOrganizationName("QX736");
    QCoreApplication::setApplicationName("QX736");
    QCoreApplication::setApplicationVersion(QX736_VERSION);
    // The desktop menu entry qx736.desktop and its icon belong to this program.
    QGuiApplication::setDesktopFileName(QStringLiteral("qx736"));

    const CommandLine options = CommandLine::parse(QCoreApplication::arguments());
    // A bad line gets the reason, then the usage text, both on standard error, and ends with the
    // same code 2 as a display that cannot open.
    if (!options.ok) {
        std::fprintf(stderr, "qx736: %s\n", qPrintable(options.error));
        std::fputs(qPrintable(CommandLine::usage()), stderr);
        return 2;
    }

    // Shown before the meter and the program are built, so something is on screen while they
    // start.
    auto splash = std::make_unique<TfrmAbout>();
    splash->showAsSplash();

    SystemClock clock;
    // SIGUSR1 unplugs and replugs the simulated meter; the real one is taken only while
    // no other program (the command-line tool) holds it.
    MeterDevice meter(clock, options.simulate, options.trace, nullptr, MeterChoice::fromArgument(options.device));
    // A bad fault script is only reported; the program goes on.
    if (!meter.faultScriptError().isEmpty())
        std::fprintf(stderr, "qx736: QX_SIM_FAULTS: %s\n", qPrintable(meter.faultScriptError()));
    if (!options.simulateProfile.isEmpty()) {
        QString why;
        std::optional<SimProfile> profile = SimProfile::load(options.simulateProfile, &why);
        // A profile that fails to load is fatal. The reason given by SimProfile::load is printed
        // with the option's name.
        if (!profile) {
            std::fprintf(stderr, "qx736: --simulate-profile: %s\n", qPrintable(why));
            return 2;
        }
        meter.simulated()->setProfile(std::move(profile));
    }
    DeviceAccess *device = &meter.device();

    QtDialogs dialogs;
    UserSettingsStore settings;
    MainOptions mainOptions;
    mainOptions.service = options.service;
    mainOptions.language = options.language;
    // In order: the meter's device access, the clock, the Qt dialogs, the user's settings store,
    // the documents folder, then an empty program folder (the application's folder). Next come the
    // options and a null RecordingFiles (the program's own file commands), then an empty recovery
    // folder (the user's data location) and the meter as the access report. Notifier and sound
    // stay null, so the desktop's are made.
    Program program({*device, clock, dialogs, settings, userDocumentsFolder(), QString(), mainOptions, nullptr, QString(),
                     &meter});
    TfrmMain &frmMain = program.mainWindow();
    // TfrmMain's constructor registers the resource library that holds this icon.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qx736.png"))); // the resources are in now
    // The main window closes the splash at its first show.
    frmMain.setSplash(splash.get());
    // Without a window manager (a bare X server) nothing maximises: start at screen size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        frmMain.setGeometry(screen->availableGeometry());
    // The two paths are flushed before quitting, so they reach a pipe. The quit is queued so that
    // it is handled by the event loop, even when firstShown is emitted during showMaximized,
    // before app.exec() runs.
    if (options.quitAfterStart) {
        QObject::connect(&frmMain, &TfrmMain::firstShown, &app, [&program] {
            std::printf("chart template: %s\nhelp page: %s\n", qPrintable(program.folders().chartTemplate()),
                        qPrintable(program.folders().helpPage()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    }
    if (!options.files.isEmpty()) {
        // Once the main window and its own windows are up, so the files' windows come on top.
        QObject::connect(&frmMain, &TfrmMain::firstShown, &app, [&program, files = options.files] {
            for (const QString &file : program.openFiles(files))
                std::fprintf(stderr, "qx736: %s: not a graph (.ghf), table (.txt, .csv) or collection (.ch4) file\n",
                             qPrintable(file));
        });
    }
    // The first show of the main window runs firstShow, which emits firstShown and so triggers
    // every slot connected above.
    frmMain.showMaximized();
    return app.exec();
}

} // namespace qx
