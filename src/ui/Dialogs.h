// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message box and common dialog the program shows goes through here, so tests can
// script the answers and read the exact texts.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;
class QPrinter;

namespace qx {

class Dialogs {
public:
    enum Button { Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };
    // A file name to save under, and the file type chosen in the list (its index in the
    // filter; -1 when not known).
    struct SaveChoice {
        QString name;
        int type = -1;
    };

    virtual ~Dialogs() = default;
    // A plain message with an OK button.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // A question; returns the button chosen (Cancel when the box is closed).
    virtual Button question(QWidget *parent, const QString &text, int buttons) = 0;
    // Empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &folder, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    // The same, telling which of the types the user chose; an empty name when cancelled.
    virtual SaveChoice saveFileChoice(QWidget *parent, const QString &folder, const QString &filter,
                                      const QString &defaultSuffix) = 0;
    virtual std::optional<QColor> color(QWidget *parent, const QColor &initial) = 0;
    virtual std::optional<QFont> font(QWidget *parent, const QFont &initial) = 0;
    virtual bool print(QWidget *parent, QPrinter &printer) = 0;
    virtual bool printerSetup(QWidget *parent, QPrinter &printer) = 0;
    // The print preview of what `paint` puts on the printer, run again whenever the preview
    // needs its pages (and for a print started from the preview).
    virtual void printPreview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter &)> &paint) = 0;
    // Opens a file with the system's default viewer; false when none could.
    virtual bool openExternal(const QString &path) = 0;
    // Runs one of the program's own modal dialogs; returns its QDialog result code.
    virtual int execDialog(QDialog &dialog) = 0;
};

// A filter written "description|patterns|description|patterns" (patterns separated by ';')
// as Qt's file dialogs read it: "description (patterns);;..."; a filter without '|' as it is.
QString qtFileFilter(const QString &filter);
// The extension a Qt filter's pattern stands for, without its dot ("GHF"); empty when the
// pattern is not a single "*.ext".
QString filterSuffix(const QString &qtFilter);

// The "save first?" question with Yes, No and Cancel; Yes runs `save`. True when the
// caller may go on: saved, or No. False on Cancel and on a save that did not happen.
bool saveFirst(Dialogs &dialogs, QWidget *parent, const QString &question, const std::function<bool()> &save);

// Makes a window at least wide enough for its title bar to show its whole caption beside
// the title bar's buttons (a German caption is often the longest).
void fitCaption(QWidget &window);

// The real dialogs of Qt.
class QtDialogs final : public Dialogs {
public:
    void message(QWidget *parent, const QString &text) override;
    Button question(QWidget *parent, const QString &text, int buttons) override;
    QString openFileName(QWidget *parent, const QString &folder, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &folder, const QString &filter,
                         const QString &defaultSuffix) override;
    SaveChoice saveFileChoice(QWidget *parent, const QString &folder, const QString &filter,
                              const QString &defaultSuffix) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;
    std::optional<QFont> font(QWidget *parent, const QFont &initial) override;
    bool print(QWidget *parent, QPrinter &printer) override;
    bool printerSetup(QWidget *parent, QPrinter &printer) override;
    void printPreview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter &)> &paint) override;
    bool openExternal(const QString &path) override;
    int execDialog(QDialog &dialog) override;
};

} // namespace qx
