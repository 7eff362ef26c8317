// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every window of the program is handed: the meter session, the dialogs, the host
// that holds the windows, the commands, the settings, the folders, the glyph bitmaps, the
// printer and the recording files.
#include "core/Folders.h"
#include "core/Settings.h"

#include <QPixmap>
#include <QString>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace qx {

class ChartModel;
class Commands;
class Dialogs;
class MeterSession;
class WindowHost;

// The LCD digits of the front panel: "LCD0".. (large) and "LCDS0".. (small).
struct Glyphs {
    std::vector<QPixmap> large;
    std::vector<QPixmap> small;

    // A missing bitmap ends its set; the panel then leaves those digits alone. At a ratio
    // above 1 the 2x bitmaps are taken.
    void load(int count, qreal ratio);
    void clear();
};

// The one printer every printout goes to, as the printer setup left it.
class ProgramPrinter {
public:
    ProgramPrinter();
    ~ProgramPrinter();
    QPrinter &printer();

private:
    std::unique_ptr<QPrinter> m_printer;
};

// Saving what a window shows: the files commands, asked by the windows.
class RecordingFiles {
public:
    virtual ~RecordingFiles() = default;
    enum class Saved {
        Nothing, // cancelled or failed
        Whole,   // every sample of the chart
        Part,    // a range that leaves samples out
    };
    // Asks for a file name and saves the chart there.
    virtual Saved saveGraphAs(QWidget *window, ChartModel &chart) = 0;
    // The save command for `window`; false when nothing was saved.
    virtual bool saveWindow(QWidget *window) = 0;
};

struct WindowContext {
    MeterSession &session;
    Dialogs &dialogs;
    WindowHost &host;
    Commands &commands;
    AppSettings &settings;
    Folders &folders;
    const Glyphs &glyphs;
    ProgramPrinter &printer;
    // Set once the files commands exist, before any window is made.
    RecordingFiles *files = nullptr;
};

} // namespace qx
