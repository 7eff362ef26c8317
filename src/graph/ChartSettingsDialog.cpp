// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartSettingsDialog.h"

#include "chart/BgrColor.h"
#include "chart/ChartControl.h"
#include "ui/Dialogs.h"
#include "core/DayCount.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace qx {

namespace {

QLineEdit *lineEdit(const QString &name, const QString &text)
{
    auto *e = new QLineEdit(text);
    e->setObjectName(name);
    return e;
}

// Each item carries its mode as data, and apply reads currentData. An unnamed mode gets its own
// item, so an untouched box gives back the same mode and apply sees no change.
QComboBox *scaleModeBox(const QString &name, int mode)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->addItem(QCoreApplication::translate("ChartSettingsDialog", "Automatique"), int(kScaleAutomatic));
    box->addItem(QCoreApplication::translate("ChartSettingsDialog", "Manuelle"), int(kScaleManual));
    int index = box->findData(mode);
    if (index < 0) { // a mode this dialog does not name is kept as it is
        box->addItem(QCoreApplication::translate("ChartSettingsDialog", "Mode %1").arg(mode), mode);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
    return box;
}

// The range is set before the value, so the value is clamped into lo … hi and not into the spin
// box's default range. A value that is not finite shows as 0.
QDoubleSpinBox *valueBox(const QString &name, double value, double lo, double hi, int decimals)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(lo, hi);
    box->setDecimals(decimals);
    box->setValue(std::isfinite(value) ? value : 0.0);
    return box;
}

} // namespace

// Everything is read from the model at opening. Each page keeps its initial values beside its
// fields, so apply writes only what the user changed.
ChartSettingsDialog::ChartSettingsDialog(const ChartModel &model, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("ChartSettingsDialog"));
    setWindowTitle(QCoreApplication::translate("ChartSettingsDialog", "Paramètres du graphique"));
    fitCaption(*this);
    setModal(true);

    const ChartOptions &o = model.options();
    // hasPage indexes these flags by Page.
    m_pages = {o.allowPage1, o.allowPage2, o.allowSubsetsPage, o.allowFontPage, o.allowAxisPage};
    m_bandCount = model.bandCount();
    m_seriesCount = model.seriesCount();
    // Only dateTimeMode 1 makes the X limits date-time fields.
    m_dateX = model.dateTimeMode() == 1;

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabsChart"));
    // A page that is not allowed is never built, so its fields stay null or empty. apply tests
    // hasPage before it reads any of them.
    if (hasPage(TitlesPage))
        buildTitles(model);
    if (hasPage(ColorsPage)) {
        const ChartColors &c = model.colors();
        // The colours are kept twice: as the working copy the buttons change, and as the initial
        // copy apply compares against.
        m_colors = m_initialColors = {c.fore, c.back, c.desk, c.text};
        buildColors();
    }
    if (hasPage(SeriesPage))
        buildSeries(model);
    if (hasPage(FontPage)) {
        m_font = m_initialFont = model.fontDescription();
        buildFont();
    }
    if (hasPage(AxisPage))
        buildAxis(model);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("ChartSettingsDialog", "Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    // When no page is allowed, the unparented tab widget is deleted and a label is shown instead.
    // OK then changes nothing.
    if (m_tabs->count() > 0) {
        layout->addWidget(m_tabs);
    } else {
        delete m_tabs;
        m_tabs = nullptr;
        layout->addWidget(new QLabel(QCoreApplication::translate("ChartSettingsDialog", "Aucun réglage disponible.")));
    }
    layout->addWidget(buttons);
}

bool ChartSettingsDialog::hasPage(Page page) const { return m_pages[std::size_t(page)]; }

// --- pages -------------------------------------------------------------------------------

void ChartSettingsDialog::buildTitles(const ChartModel &m)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageTitles"));
    auto *form = new QFormLayout(page);
    // Each Edited pairs the text at opening with its field.
    m_mainTitle = {m.mainTitle(), lineEdit(QStringLiteral("edtMainTitle"), m.mainTitle())};
    m_subTitle = {m.subTitle(), lineEdit(QStringLiteral("edtSubTitle"), m.subTitle())};
    m_xLabel = {m.xAxisLabel(), lineEdit(QStringLiteral("edtXAxisLabel"), m.xAxisLabel())};
    form->addRow(QCoreApplication::translate("ChartSettingsDialog", "Titre principal"), m_mainTitle.edit);
    form->addRow(QCoreApplication::translate("ChartSettingsDialog", "Sous-titre"), m_subTitle.edit);
    form->addRow(QCoreApplication::translate("ChartSettingsDialog", "Axe X"), m_xLabel.edit);
    for (int b = 0; b < m_bandCount; ++b) {
        const QString label = m.band(b).label;
        m_yLabels.push_back({label, lineEdit(QStringLiteral("edtYAxisLabel%1").arg(b), label)});
        // The Y labels are numbered only when there is more than one band.
        form->addRow(m_bandCount > 1 ? QCoreApplication::translate("ChartSettingsDialog", "Axe Y %1").arg(b + 1) : QCoreApplication::translate("ChartSettingsDialog", "Axe Y"),
                     m_yLabels.back().edit);
    }
    m_tabs->addTab(page, QCoreApplication::translate("ChartSettingsDialog", "Titres"));
}

void ChartSettingsDialog::buildColors()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageColors"));
    auto *form = new QFormLayout(page);
    const char *names[] = {"btnForeColor", "btnBackColor", "btnDeskColor", "btnTextColor"};
    const char *labels[] = {QT_TRANSLATE_NOOP("ChartSettingsDialog", "Axes et grille"),
                            QT_TRANSLATE_NOOP("ChartSettingsDialog", "Fond du graphique"),
                            QT_TRANSLATE_NOOP("ChartSettingsDialog", "Fond de la fenêtre"),
                            QT_TRANSLATE_NOOP("ChartSettingsDialog", "Textes")};
    // Index i follows the order of m_colors: axes, background, desk, text.
    for (std::size_t i = 0; i < 4; ++i) {
        QPushButton *b = colorButton(QLatin1String(names[i]), m_colors[i]);
        // The click changes m_colors[i] in place and repaints that button.
        connect(b, &QPushButton::clicked, this, [this, i, b] { chooseColor(b, m_colors[i]); });
        form->addRow(QCoreApplication::translate("ChartSettingsDialog", labels[i]), b);
    }
    m_tabs->addTab(page, QCoreApplication::translate("ChartSettingsDialog", "Couleurs"));
}

void ChartSettingsDialog::buildSeries(const ChartModel &m)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageSeries"));
    auto *grid = new QGridLayout(page);
    for (int s = 0; s < m_seriesCount; ++s) {
        const QString label = m.seriesLabel(s);
        // Labels, current colours, initial colours and buttons are parallel vectors indexed by
        // series.
        m_seriesLabels.push_back({label, lineEdit(QStringLiteral("edtSeriesLabel%1").arg(s), label)});
        m_seriesColors.push_back(m.seriesColor(s));
        m_initialSeriesColors.push_back(m.seriesColor(s));
        QPushButton *b = colorButton(QStringLiteral("btnSeriesColor%1").arg(s), m.seriesColor(s));
        m_seriesButtons.push_back(b);
        // The vectors are looked up by index at click time, when they are already fully built.
        connect(b, &QPushButton::clicked, this, [this, s] {
            chooseColor(m_seriesButtons[std::size_t(s)], m_seriesColors[std::size_t(s)]);
        });
        grid->addWidget(new QLabel(QCoreApplication::translate("ChartSettingsDialog", "Série %1").arg(s + 1)), s, 0);
        grid->addWidget(m_seriesLabels.back().edit, s, 1);
        grid->addWidget(b, s, 2);
    }
    // A stretch row after the last series keeps the rows at the top of the page.
    grid->setRowStretch(m_seriesCount, 1);
    m_tabs->addTab(page, QCoreApplication::translate("ChartSettingsDialog", "Séries"));
}

void ChartSettingsDialog::buildFont()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageFonts"));
    auto *form = new QFormLayout(page);
    m_fontLabel = new QLabel;
    m_fontLabel->setObjectName(QStringLiteral("lblFont"));
    auto *choose = new QPushButton(QCoreApplication::translate("ChartSettingsDialog", "Police..."));
    choose->setObjectName(QStringLiteral("btnFont"));
    auto *reset = new QPushButton(QCoreApplication::translate("ChartSettingsDialog", "Police par défaut"));
    reset->setObjectName(QStringLiteral("btnDefaultFont"));
    // The font dialog starts from the current description, or from a default QFont when it is
    // empty. Cancelling leaves the font as it was.
    connect(choose, &QPushButton::clicked, this, [this] {
        QFont initial;
        if (!m_font.isEmpty())
            initial.fromString(m_font);
        if (const std::optional<QFont> f = m_dialogs.font(this, initial))
            setFontDescription(f->toString());
    });
    // An empty description stands for the default font.
    connect(reset, &QPushButton::clicked, this, [this] { setFontDescription({}); });
    form->addRow(QCoreApplication::translate("ChartSettingsDialog", "Textes du graphique"), m_fontLabel);
    form->addRow(choose, reset);
    // This runs after the label exists, so the label shows the font at opening.
    setFontDescription(m_font);
    m_tabs->addTab(page, QCoreApplication::translate("ChartSettingsDialog", "Police"));
}

void ChartSettingsDialog::buildAxis(const ChartModel &m)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageAxis"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QCoreApplication::translate("ChartSettingsDialog", "Échelle")), 0, 1);
    grid->addWidget(new QLabel(QCoreApplication::translate("ChartSettingsDialog", "Minimum")), 0, 2);
    grid->addWidget(new QLabel(QCoreApplication::translate("ChartSettingsDialog", "Maximum")), 0, 3);
    grid->addWidget(new QLabel(QCoreApplication::translate("ChartSettingsDialog", "Part")), 0, 4);

    // Row 0 holds the headings, row 1 holds X, and each band takes row b + 2.
    m_initialModeX = m.scaleModeX();
    m_modeX = scaleModeBox(QStringLiteral("cmbScaleModeX"), m_initialModeX);
    m_minX = xLimitField(QStringLiteral("edtMinX"), m.getMinX());
    m_maxX = xLimitField(QStringLiteral("edtMaxX"), m.getMaxX());
    // The initial X limits are read back from the fields rather than from the model. A value
    // changed by a date field's round trip or a spin box's clamp therefore does not count as a
    // user change.
    m_initialMinX = xLimitValue(m_minX);
    m_initialMaxX = xLimitValue(m_maxX);
    grid->addWidget(new QLabel(QStringLiteral("X")), 1, 0);
    grid->addWidget(m_modeX, 1, 1);
    grid->addWidget(m_minX, 1, 2);
    grid->addWidget(m_maxX, 1, 3);

    for (int b = 0; b < m_bandCount; ++b) {
        const AxisBand &band = m.band(b);
        BandFields f;
        f.initialMode = band.scaleMode;
        f.mode = scaleModeBox(QStringLiteral("cmbScaleModeY%1").arg(b), band.scaleMode);
        // Y limits take ±1e9 with two decimals, and the share takes 0 … 1 with three decimals.
        f.minY = valueBox(QStringLiteral("edtMinY%1").arg(b), band.minY, -1e9, 1e9, 2);
        f.maxY = valueBox(QStringLiteral("edtMaxY%1").arg(b), band.maxY, -1e9, 1e9, 2);
        f.share = valueBox(QStringLiteral("spnShare%1").arg(b), band.proportion, 0.0, 1.0, 3);
        f.share->setSingleStep(0.05);
        // A single band's share cannot be edited.
        f.share->setEnabled(m_bandCount > 1);
        // The initial values are read back from the boxes, for the same reason as the X limits.
        f.initialMin = f.minY->value();
        f.initialMax = f.maxY->value();
        f.initialShare = f.share->value();
        const int row = b + 2;
        grid->addWidget(new QLabel(m_bandCount > 1 ? QStringLiteral("Y %1").arg(b + 1) : QStringLiteral("Y")), row, 0);
        grid->addWidget(f.mode, row, 1);
        grid->addWidget(f.minY, row, 2);
        grid->addWidget(f.maxY, row, 3);
        grid->addWidget(f.share, row, 4);
        m_bands.push_back(f);
    }
    grid->setRowStretch(m_bandCount + 2, 1);
    m_tabs->addTab(page, QCoreApplication::translate("ChartSettingsDialog", "Axes"));
}

// --- fields ------------------------------------------------------------------------------

QPushButton *ChartSettingsDialog::colorButton(const QString &name, int bgr)
{
    auto *b = new QPushButton;
    b->setObjectName(name);
    b->setMinimumWidth(80);
    paintButton(b, bgr);
    return b;
}

void ChartSettingsDialog::paintButton(QPushButton *button, int bgr)
{
    const QColor c = colorFromBgr(bgr);
    button->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
    // The "bgr" property keeps the button's current colour value, alongside the painted style
    // sheet.
    button->setProperty("bgr", bgr);
}

void ChartSettingsDialog::chooseColor(QPushButton *button, int &bgr)
{
    // The colour changes only when the user picks one, and it is written through `bgr` into the
    // dialog's own copy.
    if (const std::optional<QColor> c = m_dialogs.color(this, colorFromBgr(bgr))) {
        bgr = bgrFromColor(*c);
        paintButton(button, bgr);
    }
}

QWidget *ChartSettingsDialog::xLimitField(const QString &name, double value)
{
    if (m_dateX) {
        auto *e = new QDateTimeEdit;
        e->setObjectName(name);
        const QLocale locale;
        // The date part follows the locale's short date, while the time is always 24-hour with
        // seconds.
        e->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss"));
        const QDateTime dt = fromDayCount(value);
        // An invalid day count leaves the edit at its default date-time, which then becomes the
        // initial value.
        if (dt.isValid())
            e->setDateTime(dt);
        return e;
    }
    return valueBox(name, value, -1e12, 1e12, 6);
}

double ChartSettingsDialog::xLimitValue(QWidget *field) const
{
    if (auto *e = qobject_cast<QDateTimeEdit *>(field))
        return toDayCount(e->dateTime());
    if (auto *b = qobject_cast<QDoubleSpinBox *>(field))
        return b->value();
    // A field of any other kind reads as 0.
    return 0;
}

void ChartSettingsDialog::setSeriesColor(int series, int bgr)
{
    // An out-of-range series is ignored. The initial colour is not touched, so apply sees the
    // change.
    if (series < 0 || std::size_t(series) >= m_seriesColors.size())
        return;
    m_seriesColors[std::size_t(series)] = bgr;
    paintButton(m_seriesButtons[std::size_t(series)], bgr);
}

void ChartSettingsDialog::setFontDescription(const QString &font)
{
    // The description is kept even while there is no label, for example before the font page is
    // built.
    m_font = font;
    if (!m_fontLabel)
        return;
    if (font.isEmpty()) {
        m_fontLabel->setText(QCoreApplication::translate("ChartSettingsDialog", "Police par défaut"));
        m_fontLabel->setFont(QFont());
    } else {
        QFont f;
        f.fromString(font);
        // The label shows the font's family and point size, in that font.
        m_fontLabel->setText(QStringLiteral("%1, %2").arg(f.family()).arg(f.pointSizeF()));
        m_fontLabel->setFont(f);
    }
}

// --- apply -------------------------------------------------------------------------------

void ChartSettingsDialog::apply(ChartModel &m) const
{
    // A null field counts as unchanged.
    const auto changed = [](const Edited &e) { return e.edit && e.edit->text() != e.initial; };
    if (hasPage(TitlesPage)) {
        if (changed(m_mainTitle))
            m.setMainTitle(m_mainTitle.edit->text());
        if (changed(m_subTitle))
            m.setSubTitle(m_subTitle.edit->text());
        if (changed(m_xLabel))
            m.setXAxisLabel(m_xLabel.edit->text());
        // Y labels are set through the model's working axis, so the working axis is saved,
        // switched to each changed band, and put back.
        const int working = m.workingAxis();
        for (std::size_t b = 0; b < m_yLabels.size(); ++b)
            if (changed(m_yLabels[b])) {
                m.setWorkingAxis(int(b));
                m.setYAxisLabel(m_yLabels[b].edit->text());
            }
        m.setWorkingAxis(working);
    }
    // If any of the four colours differs, all four are set together.
    if (hasPage(ColorsPage) && m_colors != m_initialColors)
        m.setColors(m_colors[0], m_colors[1], m_colors[2], m_colors[3]);
    if (hasPage(SeriesPage)) {
        for (std::size_t s = 0; s < m_seriesLabels.size(); ++s) {
            if (changed(m_seriesLabels[s]))
                m.setSeriesLabel(int(s), m_seriesLabels[s].edit->text());
            if (m_seriesColors[s] != m_initialSeriesColors[s])
                m.setSeriesColor(int(s), m_seriesColors[s]);
        }
    }
    if (hasPage(FontPage) && m_font != m_initialFont)
        m.setFontDescription(m_font);
    if (hasPage(AxisPage)) {
        // The mode comes from the item's data, so an unnamed mode is returned unchanged.
        const int modeX = m_modeX->currentData().toInt();
        if (modeX != m_initialModeX)
            m.setScaleModeX(modeX);
        const double minX = xLimitValue(m_minX), maxX = xLimitValue(m_maxX);
        // Exact comparison is enough, since the initial values were read from these same fields.
        if (minX != m_initialMinX)
            m.setMinX(minX);
        if (maxX != m_initialMaxX)
            m.setMaxX(maxX);
        const int working = m.workingAxis();
        for (std::size_t b = 0; b < m_bands.size(); ++b) {
            const BandFields &f = m_bands[b];
            // Mode and Y limits act on the working axis, so it is switched to each band first; the
            // proportion setter takes the band index itself.
            m.setWorkingAxis(int(b));
            const int mode = f.mode->currentData().toInt();
            if (mode != f.initialMode)
                m.setScaleModeY(mode);
            if (f.minY->value() != f.initialMin)
                m.setMinY(f.minY->value());
            if (f.maxY->value() != f.initialMax)
                m.setMaxY(f.maxY->value());
            if (f.share->value() != f.initialShare)
                m.setAxisProportion(int(b), f.share->value());
        }
        m.setWorkingAxis(working);
    }
}

bool customizeChart(ChartControl &chart, Dialogs &dialogs)
{
    // The dialog is a child of the chart. The QPointer tells whether the chart was destroyed while
    // the modal dialog ran.
    const QPointer<ChartControl> alive(&chart);
    auto dialog = std::make_unique<ChartSettingsDialog>(chart.model(), dialogs, &chart);
    const int result = dialogs.execDialog(*dialog);
    if (!alive) {
        dialog.release(); // went with its parent
        return false;
    }
    if (result != QDialog::Accepted)
        return false;
    dialog->apply(chart.model());
    // The chart is reinitialized only after an accepted dialog has been applied; only that path
    // returns true.
    chart.reinitialize();
    return true;
}

} // namespace qx
