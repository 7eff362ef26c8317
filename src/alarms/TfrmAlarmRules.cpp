// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmAlarmRules.h"

#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QLocale>

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// Kept in AlarmKind order: a row's condition combo index is cast straight to AlarmKind, so an
// entry out of place would change what a rule watches. The texts are only marked here and
// translated when each combo is filled.
const char *const kKindTexts[kAlarmKindCount] = {
    QT_TRANSLATE_NOOP("TfrmAlarmRules", "au-dessus de"),
    QT_TRANSLATE_NOOP("TfrmAlarmRules", "en dessous de"),
    QT_TRANSLATE_NOOP("TfrmAlarmRules", "monte plus vite que"),
    QT_TRANSLATE_NOOP("TfrmAlarmRules", "descend plus vite que"),
    QT_TRANSLATE_NOOP("TfrmAlarmRules", "pas de mesure (----)"),
    QT_TRANSLATE_NOOP("TfrmAlarmRules", "hors plage (OL)"),
    QT_TRANSLATE_NOOP("TfrmAlarmRules", "appareil déconnecté"),
};

struct ActionText {
    int action;
    const char *text;
};
// The order of the items in each row's actions menu and of the names in the actions button's text.
const ActionText kActionTexts[] = {
    {kAlarmMark, QT_TRANSLATE_NOOP("TfrmAlarmRules", "Repère sur la courbe")},
    {kAlarmWindow, QT_TRANSLATE_NOOP("TfrmAlarmRules", "Ligne dans la fenêtre Alarmes")},
    {kAlarmNotify, QT_TRANSLATE_NOOP("TfrmAlarmRules", "Notification")},
    {kAlarmSound, QT_TRANSLATE_NOOP("TfrmAlarmRules", "Son")},
    {kAlarmCommand, QT_TRANSLATE_NOOP("TfrmAlarmRules", "Commande")},
};

// Translates in the dialog's own context, the one every QT_TRANSLATE_NOOP mark here uses.
QString translated(const char *text) { return QCoreApplication::translate("TfrmAlarmRules", text); }

// Up to ten significant digits in the user's locale, so 37.5 shows as "37,5" where the comma is
// the decimal sign; parseAlarmNumber reads both forms back.
QString numberText(double v) { return QLocale().toString(v, 'g', 10); }

// Rules keep colours as 0x00BBGGRR: the default 0x0000FF gives red 255 and green and blue 0.
QColor fromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The rule a row keeps besides what its widgets show: colour and actions.
constexpr int kColorRole = Qt::UserRole;
constexpr int kActionsRole = Qt::UserRole + 1;

} // namespace

// Builds the widgets, then one row per initial rule, then checks once so the label and OK match
// the values shown from the start.
TfrmAlarmRules::TfrmAlarmRules(const std::vector<AlarmRule> &initial, bool fahrenheit, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_fahrenheit(fahrenheit), m_dialogs(dialogs)
{
    setObjectName("TfrmAlarmRules");
    setWindowTitle(translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Alarmes")));
    auto *layout = new QVBoxLayout(this);
    auto *unit = new QLabel(translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Limites en %1, vitesses en %2, durées en secondes."))
                                .arg(alarmUnit(AlarmKind::Above, fahrenheit), alarmUnit(AlarmKind::Rise, fahrenheit)),
                            this);
    unit->setObjectName("lblUnit");
    layout->addWidget(unit);

    m_grid = new QTableWidget(0, ColCount, this);
    m_grid->setObjectName("gridRules");
    m_grid->setHorizontalHeaderLabels({translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Voie")),
                                       translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Condition")),
                                       translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Limite")),
                                       translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Hystérésis")),
                                       translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Durée")),
                                       translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Actions")),
                                       translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Couleur")),
                                       translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Commande")),
                                       translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Active"))});
    m_grid->verticalHeader()->setVisible(false);
    // Only the command column stretches; the others keep their own width.
    m_grid->horizontalHeader()->setSectionResizeMode(ColCommand, QHeaderView::Stretch);
    layout->addWidget(m_grid);

    // Shows the first problem found, in red, or nothing.
    m_check = new QLabel(this);
    m_check->setObjectName("lblCheck");
    m_check->setStyleSheet(QStringLiteral("color: #c00000"));
    layout->addWidget(m_check);

    auto *row = new QHBoxLayout;
    auto *add = new QPushButton(translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Ajouter")), this);
    add->setObjectName("btnAdd");
    auto *remove = new QPushButton(translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Supprimer")), this);
    remove->setObjectName("btnDelete");
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    auto *buttons = new QDialogButtonBox(this);
    // Kept so recheck can turn OK off while a value is wrong.
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName("btnOK");
    buttons->addButton(translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Annuler")), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    row->addWidget(buttons);
    layout->addLayout(row);
    // OK is already disabled while a problem shows, but accepting still goes through rules(),
    // which is empty whenever m_problem is set, so the dialog never closes on a wrong value.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (this->rules())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] { addRule(AlarmRule{}); });
    // With no current cell currentRow is -1 and nothing is removed; the check runs again because
    // the removed row may have held the only problem.
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_grid->currentRow() >= 0)
            m_grid->removeRow(m_grid->currentRow());
        recheck();
    });

    // addRow rather than addRule, so the whole table is checked once after the last row.
    for (const AlarmRule &r : initial)
        addRow(r);
    recheck();
    resize(980, 360);
}

void TfrmAlarmRules::addRule(const AlarmRule &rule)
{
    addRow(rule);
    recheck();
}

// Every cell gets a widget, and the rule lives in those widgets until rules() reads it back: the
// actions mask and the colour in the two buttons' properties, the numbers as text.
void TfrmAlarmRules::addRow(const AlarmRule &r)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    auto *channel = new QComboBox;
    channel->addItems({"T1", "T2", "T3", "T4"});
    channel->setCurrentIndex(r.channel);
    m_grid->setCellWidget(row, ColChannel, channel);
    auto *kind = new QComboBox;
    for (const char *k : kKindTexts)
        kind->addItem(translated(k));
    kind->setCurrentIndex(int(r.kind));
    m_grid->setCellWidget(row, ColKind, kind);
    // Every edit of a number checks the whole table again; `row` is read at once, while the row is
    // being made.
    const auto edit = [&](int column, const QString &text) {
        auto *e = new QLineEdit(text);
        e->setObjectName(QStringLiteral("edit%1_%2").arg(row).arg(column));
        connect(e, &QLineEdit::textChanged, this, &TfrmAlarmRules::recheck);
        m_grid->setCellWidget(row, column, e);
    };
    // The limit is kept in °C and shown in the user's unit, for the rates per minute.
    edit(ColLimit, numberText(celsiusToShown(r.limit, r.kind, m_fahrenheit)));
    // A band is a difference: scaled, never shifted.
    edit(ColHysteresis, numberText(m_fahrenheit ? r.hysteresis * 9 / 5 : r.hysteresis));
    edit(ColDuration, numberText(r.duration));

    // The button's "actions" property holds the rule's action bits, the value rules() keeps.
    auto *actions = new QToolButton;
    actions->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(actions);
    for (const ActionText &a : kActionTexts) {
        QAction *item = menu->addAction(translated(a.text));
        item->setCheckable(true);
        // Set before the toggled connection below, so filling the menu does not call updateRow
        // before the row's cells exist.
        item->setChecked(r.actions & a.action);
        item->setData(a.action);
        // Each toggle rebuilds the mask from every item rather than flipping one bit, and looks
        // the row up at that moment, because removing a row above moves this one.
        connect(item, &QAction::toggled, this, [this, actions, menu] {
            int bits = 0;
            for (QAction *x : menu->actions())
                if (x->isChecked())
                    bits |= x->data().toInt();
            actions->setProperty("actions", bits);
            const int at = rowOf(actions, ColActions);
            if (at >= 0)
                updateRow(at);
        });
    }
    actions->setMenu(menu);
    actions->setProperty("actions", r.actions);
    m_grid->setCellWidget(row, ColActions, actions);

    // The colour is kept in the button's "bgr" property as 0x00BBGGRR; the background only shows
    // it.
    auto *color = new QToolButton;
    color->setProperty("bgr", r.color);
    connect(color, &QToolButton::clicked, this, [this, color] {
        const int bgr = color->property("bgr").toInt();
        // When the dialog gives no colour the button keeps the one it had.
        if (const std::optional<QColor> c = m_dialogs.color(this, fromBgr(bgr))) {
            // Packs the choice back into 0x00BBGGRR: red 0, green 128, blue 255 gives 0xFF8000.
            const int chosen = c->red() | (c->green() << 8) | (c->blue() << 16);
            color->setProperty("bgr", chosen);
            color->setStyleSheet(QStringLiteral("background: %1").arg(c->name()));
        }
    });
    color->setStyleSheet(QStringLiteral("background: %1").arg(fromBgr(r.color).name()));
    m_grid->setCellWidget(row, ColColor, color);
    auto *command = new QLineEdit(r.command);
    m_grid->setCellWidget(row, ColCommand, command);
    auto *on = new QCheckBox;
    on->setChecked(r.enabled);
    m_grid->setCellWidget(row, ColOn, on);
    // Connected only after the initial index is set and every cell exists; a kind change enables
    // or disables fields, which changes what recheck looks at, so it checks again.
    connect(kind, &QComboBox::currentIndexChanged, this, [this, kind] {
        const int at = rowOf(kind, ColKind);
        if (at >= 0)
            updateRow(at);
        recheck();
    });
    // Runs last because it reads the kind combo and the actions button of this row.
    updateRow(row);
}

// A linear search for the row that now holds the widget, -1 when it is gone; rows are never kept
// by number in the widgets' handlers.
int TfrmAlarmRules::rowOf(const QWidget *cell, int column) const
{
    for (int row = 0; row < m_grid->rowCount(); ++row)
        if (m_grid->cellWidget(row, column) == cell)
            return row;
    return -1;
}

// Greys out what the kind does not use: the channel for Disconnected, limit and hysteresis for the
// state kinds. recheck skips disabled fields, and the button text lists the chosen actions.
void TfrmAlarmRules::updateRow(int row)
{
    const auto kind = AlarmKind(qobject_cast<QComboBox *>(m_grid->cellWidget(row, ColKind))->currentIndex());
    m_grid->cellWidget(row, ColChannel)->setEnabled(kind != AlarmKind::Disconnected);
    m_grid->cellWidget(row, ColLimit)->setEnabled(alarmHasLimit(kind));
    m_grid->cellWidget(row, ColHysteresis)->setEnabled(alarmHasLimit(kind));
    auto *actions = qobject_cast<QToolButton *>(m_grid->cellWidget(row, ColActions));
    const int bits = actions->property("actions").toInt();
    QStringList shown;
    for (const ActionText &a : kActionTexts)
        if (bits & a.action)
            shown << translated(a.text);
    // A dash when the rule has no action at all.
    actions->setText(shown.isEmpty() ? QStringLiteral("—") : shown.join(QStringLiteral(", ")));
    actions->setToolTip(actions->text());
}

std::optional<std::vector<AlarmRule>> TfrmAlarmRules::rules() const
{
    if (!m_problem.isEmpty())
        return std::nullopt;
    std::vector<AlarmRule> out;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        AlarmRule r;
        r.channel = qobject_cast<QComboBox *>(m_grid->cellWidget(row, ColChannel))->currentIndex();
        r.kind = AlarmKind(qobject_cast<QComboBox *>(m_grid->cellWidget(row, ColKind))->currentIndex());
        const auto value = [&](int column) {
            // A field that is not a number reads as 0; only disabled fields can hold one here,
            // since an enabled one would have set m_problem.
            return parseAlarmNumber(qobject_cast<QLineEdit *>(m_grid->cellWidget(row, column))->text()).value_or(0);
        };
        r.limit = shownToCelsius(value(ColLimit), r.kind, m_fahrenheit);
        // A band is scaled back without shift: 1.8 °F gives 1 °C, and shown 1 °C comes from 1 °C
        // of hysteresis times 9/5.
        r.hysteresis = m_fahrenheit ? value(ColHysteresis) * 5 / 9 : value(ColHysteresis);
        r.duration = value(ColDuration);
        // The state kinds keep 0 whatever their greyed-out fields hold.
        if (!alarmHasLimit(r.kind))
            r.limit = r.hysteresis = 0;
        r.actions = m_grid->cellWidget(row, ColActions)->property("actions").toInt();
        r.color = m_grid->cellWidget(row, ColColor)->property("bgr").toInt();
        r.command = qobject_cast<QLineEdit *>(m_grid->cellWidget(row, ColCommand))->text().trimmed();
        r.enabled = qobject_cast<QCheckBox *>(m_grid->cellWidget(row, ColOn))->isChecked();
        out.push_back(r);
    }
    return out;
}

// Every number field of every row is checked, and each wrong one is coloured, but the label and
// m_problem keep only the first, in row then column order.
void TfrmAlarmRules::recheck()
{
    m_problem.clear();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        for (int column : {ColLimit, ColHysteresis, ColDuration}) {
            auto *e = qobject_cast<QLineEdit *>(m_grid->cellWidget(row, column));
            if (!e)
                continue; // the row is still being made
            QString why;
            // A disabled field is never wrong, whatever it holds.
            if (e->isEnabled()) {
                const std::optional<double> v = parseAlarmNumber(e->text());
                // The limit may be negative, hysteresis and duration may not; a duration goes up
                // to kMaxAlarmDurationSeconds.
                if (!v)
                    why = translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "« %1 » n'est pas un nombre.")).arg(e->text());
                else if (column != ColLimit && *v < 0)
                    why = translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "« %1 » : une valeur négative n'a pas de sens ici.")).arg(e->text());
                else if (column == ColDuration && *v > kMaxAlarmDurationSeconds)
                    why = translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "« %1 » : une durée va jusqu'à 86400 secondes.")).arg(e->text());
            }
            e->setStyleSheet(why.isEmpty() ? QString() : QStringLiteral("background: #ffd0d0"));
            // Rows are counted from 1 in the message.
            if (m_problem.isEmpty() && !why.isEmpty())
                m_problem = translated(QT_TRANSLATE_NOOP("TfrmAlarmRules", "Ligne %1 : ")).arg(row + 1) + why;
        }
    }
    m_check->setText(m_problem);
    // OK is on exactly when no field is wrong, including when the table is empty.
    m_ok->setEnabled(m_problem.isEmpty());
}

} // namespace qx
