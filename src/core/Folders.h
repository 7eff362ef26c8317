// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program finds what it ships (the help page and the chart template) and where
// it keeps what the user changes. Every path of that kind is resolved here.
#include <QString>

namespace qx {

// "template/graph.ghf" in a program's (or an installation's) folder.
QString chartTemplatePath(const QString &programFolder);

struct Folders {
    QString data;    // the data folder, ending with a separator; empty when there is none
    QString program; // the program's own folder; empty: the application's folder
    // What an installation ships beside the program (<prefix>/share/qx736); empty: found
    // from the program's folder.
    QString shared;
    // The user's own chart template lives here when the program's folder is not the place
    // for it; empty: the user's configuration folder (~/.config/QX736).
    QString user;

    QString programFolder() const;
    QString sharedFolder() const;
    QString userFolder() const;

    // The template every chart is prepared from: the user's copy when there is one, else
    // "template/graph.ghf" beside the program, else the installed one. When none exists,
    // where a saved template will go (the path the missing-template message names).
    QString chartTemplate() const;
    // Where "Option Graph" and the Y-axis dialog save the template: the user's copy once
    // there is one; beside the program while the program's folder holds its template (or,
    // when there is no installed data folder, while the folder can be written); else the
    // user's copy. An installed program therefore never writes into its own folder.
    QString chartTemplateToSave() const;
    // The help page "QX736HELP.htm": beside the program, else the installed one.
    QString helpPage() const;
};

} // namespace qx
