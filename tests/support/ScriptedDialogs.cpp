// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"

#include <QStandardPaths>

namespace qx::test {

namespace {
// Window tests never see the user's own configuration and data folders, also when run by
// hand outside CTest.
[[maybe_unused]] const bool kTestPaths = [] {
    // Runs once while this file's statics are initialised; the flag exists only to make that call.
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();
} // namespace

// Every recorded box in the order shown; open and save boxes give "folder|filter", and colour,
// font and print boxes give empty text.
QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        if (s.kind == "message")
            out << s.text;
    return out;
}

// Answers are taken first in, first out and returned even if `buttons` does not offer them.
Dialogs::Button ScriptedDialogs::question(QWidget *, const QString &text, int buttons)
{
    m_shown.push_back({"question", text});
    if (m_answers.empty()) {
        ++m_unscripted;
        // Unscripted: Cancel when it is offered, else No; e.g. Yes|No gives No.
        return (buttons & Cancel) ? Cancel : No;
    }
    const Button b = m_answers.front();
    m_answers.pop_front();
    return b;
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &folder, const QString &filter)
{
    m_shown.push_back({"open", folder + '|' + filter});
    // An empty queue gives an empty name, as if the user cancelled; unlike questions and dialogs,
    // this is not counted as unscripted.
    if (m_files.empty())
        return {};
    const QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &folder, const QString &filter, const QString &)
{
    m_shown.push_back({"save", folder + '|' + filter});
    if (m_files.empty())
        return {};
    const QString f = m_files.front();
    m_files.pop_front();
    return f;
}

Dialogs::SaveChoice ScriptedDialogs::saveFileChoice(QWidget *parent, const QString &folder, const QString &filter,
                                                    const QString &defaultSuffix)
{
    // Takes its name from the same queue as saveFileName and is recorded as "save"; a scripted
    // file type is used up even when the name is empty.
    SaveChoice choice{saveFileName(parent, folder, filter, defaultSuffix), -1};
    if (!m_fileTypes.empty()) {
        choice.type = m_fileTypes.front();
        m_fileTypes.pop_front();
    }
    return choice;
}

std::optional<QColor> ScriptedDialogs::color(QWidget *, const QColor &)
{
    m_shown.push_back({"color", {}});
    if (m_colors.empty())
        return std::nullopt;
    const QColor c = m_colors.front();
    m_colors.pop_front();
    return c;
}

std::optional<QFont> ScriptedDialogs::font(QWidget *, const QFont &)
{
    m_shown.push_back({"font", {}});
    return std::nullopt;
}

bool ScriptedDialogs::print(QWidget *, QPrinter &)
{
    m_shown.push_back({"print", {}});
    if (m_prints.empty())
        return false;
    const bool ok = m_prints.front();
    m_prints.pop_front();
    return ok;
}

bool ScriptedDialogs::printerSetup(QWidget *, QPrinter &)
{
    m_shown.push_back({"printerSetup", {}});
    return false;
}

void ScriptedDialogs::printPreview(QWidget *, QPrinter &printer, const std::function<void(QPrinter &)> &paint)
{
    m_shown.push_back({"printPreview", {}});
    // The painting happens at once, onto the caller's printer, before this returns.
    paint(printer);
}

int ScriptedDialogs::execDialog(QDialog &dialog)
{
    m_shown.push_back({"dialog", dialog.windowTitle()});
    if (m_dialogs.empty()) {
        ++m_unscripted;
        return QDialog::Rejected;
    }
    // The handler is removed before it runs, so a dialog it opens in turn gets the next scripted
    // handler.
    auto handler = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return handler(dialog);
}

} // namespace qx::test
