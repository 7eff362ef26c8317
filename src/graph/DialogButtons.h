// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The OK and "Annuler" row under the graph windows' small dialogs.
class QDialog;
class QDialogButtonBox;

namespace qx {

// Accepts and rejects `dialog`; OK is the default button.
QDialogButtonBox *okCancelButtons(QDialog *dialog);

} // namespace qx
