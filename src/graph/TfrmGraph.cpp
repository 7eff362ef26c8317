// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmGraph.h"

#include "chart/BgrColor.h"
#include "chart/ChartFile.h"
#include "ChartSettingsDialog.h"
#include "ChartSetup.h"
#include "TfrmAnnoEdit.h"
#include "TfrmSetupScale.h"
#include "ScaleFit.h"
#include "ScaleInput.h"
#include "core/DayCount.h"
#include "core/Formats.h"
#include "meter/MeterSession.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/GridColumns.h"
#include "ui/Pictures.h"
#include "ui/WindowContext.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// The window's own texts, as the program shows them in French; translated at use.
namespace text {
const char *const dataSets = QT_TRANSLATE_NOOP("TfrmGraph", "Ensemble de données");
const char *const deleteHint = QT_TRANSLATE_NOOP("TfrmGraph", "Double click to delete.");
const char *const statsHint = QT_TRANSLATE_NOOP("TfrmGraph", "Afficher graph statistiques");
const char *const linesHint = QT_TRANSLATE_NOOP("TfrmGraph", "Afficher la ligne curseur statistique");
const char *const normalHint = QT_TRANSLATE_NOOP("TfrmGraph", "Curseur normal");
const char *const crossHint = QT_TRANSLATE_NOOP("TfrmGraph", "Dessiner une croix sur le graphique ");
const char *const textHint = QT_TRANSLATE_NOOP("TfrmGraph", "Texte");
const char *const colorHint = QT_TRANSLATE_NOOP("TfrmGraph", "Régler Annotation Couleur");
const char *const clear = QT_TRANSLATE_NOOP("TfrmGraph", "Effacer");
const char *const undoZoom = QT_TRANSLATE_NOOP("TfrmGraph", "Dézoomer");
const char *const split = QT_TRANSLATE_NOOP("TfrmGraph", "Séparer");
const char *const optionGraph = QT_TRANSLATE_NOOP("TfrmGraph", "Option Graph");
const char *const optionGraphHint = QT_TRANSLATE_NOOP("TfrmGraph", "Paramétrage graph");
const char *const scale = QT_TRANSLATE_NOOP("TfrmGraph", "Axe Y");
const char *const scaleHint = QT_TRANSLATE_NOOP("TfrmGraph", "Fixer le maximum et le minimum de l'axe Y.");
const char *const font = QT_TRANSLATE_NOOP("TfrmGraph", "Font");
const char *const startTime = QT_TRANSLATE_NOOP("TfrmGraph", "Heure de départ");
const char *const sampling = QT_TRANSLATE_NOOP("TfrmGraph", "Echantillonnage");
const char *const rate = QT_TRANSLATE_NOOP("TfrmGraph", "Taux");
const char *const dataNo = QT_TRANSLATE_NOOP("TfrmGraph", "Nmbre de données");
const char *const noJournal = QT_TRANSLATE_NOOP("TfrmGraph", "sans journal");
const char *const showStatistics = QT_TRANSLATE_NOOP("TfrmGraph", "Afficher les données MIN/MAX/MOY");
const char *const saveChangesQuestion = QT_TRANSLATE_NOOP("TfrmGraph", "Voulez-vous sauvegarder les modifications ?");
const char *const invalidSuffix = QT_TRANSLATE_NOOP("TfrmGraph", " Est invalide.");
// Shown as it stands in every language; unlike its neighbours it is not marked for translation.
const char *const minimum = "MIN";
const char *const average = QT_TRANSLATE_NOOP("TfrmGraph", "MOY");
const char *const averageNote = QT_TRANSLATE_NOOP("TfrmGraph", "MOY:");
// Looks the text up in the "TfrmGraph" context, the one every mark in this file uses; a text
// marked under another context would come back untranslated.
QString translated(const char *source) { return QCoreApplication::translate("TfrmGraph", source); }
// Above a printed chart, under its name.
const char *const paperDetails =
    QT_TRANSLATE_NOOP("TfrmGraph", "Début : %1    Intervalle : %2    Nombre de données : %3");
} // namespace text

// One column of the data set grid: heading is the untranslated source text, translated again at
// each retranslate, and width is the starting width in pixels.
struct GridColumn {
    const char *heading;
    int width;
};
// Eleven columns. Their count fixes the grid's width at creation and bounds the heading loops, and
// column 1 (DATE) is the one onGridClick looks at.
constexpr GridColumn kGridColumns[] = {
    {QT_TRANSLATE_NOOP("TfrmGraph", "Set"), 25},       {QT_TRANSLATE_NOOP("TfrmGraph", "DATE"), 60},
    {QT_TRANSLATE_NOOP("TfrmGraph", "TEMPS"), 60},     {QT_TRANSLATE_NOOP("TfrmGraph", "Echantillonnage"), 65},
    {QT_TRANSLATE_NOOP("TfrmGraph", "Nums"), 40},      {QT_TRANSLATE_NOOP("TfrmGraph", "Unité"), 40},
    {QT_TRANSLATE_NOOP("TfrmGraph", "Couple"), 40},    {QT_TRANSLATE_NOOP("TfrmGraph", "T1 Offset"), 60},
    {QT_TRANSLATE_NOOP("TfrmGraph", "T2 Offset"), 60}, {QT_TRANSLATE_NOOP("TfrmGraph", "T3 Offset"), 60},
    {QT_TRANSLATE_NOOP("TfrmGraph", "T4 Offset"), 60}};

// The data set panel's starting width in pixels; the chart side starts four times as wide.
constexpr int kDataSetPanelWidth = 346;
constexpr int kReadoutWidth = 167;
constexpr int kReadoutHeight = 21;

// A width of 0 or less leaves the field free to take the layout's width, as the statistic fields
// do.
QLineEdit *readOnlyField(QWidget *parent, const QString &name, const QString &text, int width)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

// initial is an item index, applied after fillIntervalItems has filled the box.
QComboBox *intervalBox(QWidget *parent, const char *name, int initial)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(name);
    fillIntervalItems(b);
    b->setCurrentIndex(initial);
    return b;
}

// The button is auto-raised, so it stays flat until hovered; symbol is its text, not a picture.
QToolButton *toolButton(QToolBar *bar, const char *name, const QString &symbol, bool checkable)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(symbol);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

} // namespace

// buildLayout must come before retranslate, because retranslate writes into the grid's header
// items, which buildDataSetPanel creates.
TfrmGraph::TfrmGraph(WindowContext &context, AnnotationState &annotations, GraphKind kind, const QString &caption)
    : m_context(context), m_annotations(annotations), m_kind(kind)
{
    setObjectName("frmGraph");
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, false); // the MDI frame around it frees it
    buildLayout();
    retranslate();
}

// source stays untranslated so that each language change can translate it again; suffix is
// appended as it is.
void TfrmGraph::setCaption(const char *source, const QString &suffix)
{
    m_captionSource = source;
    m_captionSuffix = suffix;
    applyCaption();
}

void TfrmGraph::applyCaption()
{
    // Until setCaption has been called, the title given to the constructor stays.
    if (!m_captionSource)
        return;
    const QString caption = text::translated(m_captionSource) + m_captionSuffix;
    setWindowTitle(caption);
    // The MDI frame shows its own title, so that title is set too when the window sits in a frame.
    if (QMdiSubWindow *sub = childFrame(this))
        sub->setWindowTitle(caption);
}

void TfrmGraph::changeEvent(QEvent *event)
{
    // Qt sends LanguageChange when a translator is installed or removed, and every text is set
    // again then.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TfrmGraph::retranslate()
{
    // m_texts sets again each text bound with bind; the headers, caption and axis title are not
    // bound, so they are handled here.
    m_texts.retranslate();
    for (int c = 0; c < int(std::size(kGridColumns)); ++c)
        m_grid->horizontalHeaderItem(c)->setText(text::translated(kGridColumns[c].heading));
    applyCaption();
    // m_defaultAxisTitle stays empty until initChart has set the default X axis title; before that
    // there is nothing to translate.
    if (!m_defaultAxisTitle.isEmpty()) {
        translateDefaultAxisTitle();
        m_chart->redraw();
    }
}

TfrmGraph::~TfrmGraph() = default;

WindowKind TfrmGraph::windowKind() const
{
    // Any other graph kind is a plain Graph window.
    switch (m_kind) {
    case GraphKind::RealTime:
        return WindowKind::RealTimeGraph;
    case GraphKind::DataLogger:
        return WindowKind::DataLoggerGraph;
    default:
        return WindowKind::Graph;
    }
}

void TfrmGraph::buildLayout()
{
    // No margins, so the splitter fills the window edge to edge.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_sideSplitter = new QSplitter(Qt::Horizontal, this);
    m_sideSplitter->setObjectName("Splitter1");
    // Neither side can be dragged down to nothing.
    m_sideSplitter->setChildrenCollapsible(false);
    outer->addWidget(m_sideSplitter);
    // Created first, so the data set panel becomes the splitter's left pane.
    buildDataSetPanel();

    auto *right = new QWidget(m_sideSplitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    // The right pane stacks the toolbar, the statistics strip, then a vertical splitter holding
    // the chart and the statistic panel.
    buildToolBar(right);
    rightLayout->addWidget(m_toolBar);
    buildGraphStatistic(right);
    rightLayout->addWidget(m_graphStatistic);

    auto *bottomSplitter = new QSplitter(Qt::Vertical, right);
    bottomSplitter->setObjectName("Splitter2");
    m_graphPanel = new QWidget(bottomSplitter);
    m_graphPanel->setObjectName("pnlGraph");
    auto *graphLayout = new QVBoxLayout(m_graphPanel);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    m_chart = new ChartControl(m_graphPanel);
    m_chart->setObjectName("PESGraph1");
    // The heading is built when the chart asks for it, so a printout carries the fields' texts at
    // that moment.
    m_chart->setPaperHeading([this] { return paperHeading(); });
    // A window made smaller than its bands need scrolls in the work area rather than
    // squeezing them.
    connect(m_chart, &ChartControl::minimumHeightChanged, this, &TfrmGraph::keepBandsReadable);
    graphLayout->addWidget(m_chart);
    // The readout is a child of the chart panel but not part of its layout: it floats over the
    // chart's top-left corner, and placeReadout moves it there.
    m_readout = new QLabel(m_graphPanel);
    m_readout->setObjectName("Panel12");
    m_readout->setFixedSize(kReadoutWidth, kReadoutHeight);
    m_readout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_readout->setAutoFillBackground(true);
    m_readout->raise();
    // Resizing the panel moves the chart, so resizes are watched to keep the readout on the
    // chart's corner.
    m_graphPanel->installEventFilter(this);
    buildStatistic(bottomSplitter);
    bottomSplitter->addWidget(m_graphPanel);
    bottomSplitter->addWidget(m_statistic);
    // Extra height goes to the chart; the statistic panel keeps its fixed 130 pixels.
    bottomSplitter->setStretchFactor(0, 1);
    rightLayout->addWidget(bottomSplitter, 1);
    // Extra width goes to the chart side; the data set panel keeps the width it has.
    m_sideSplitter->setStretchFactor(0, 0);
    m_sideSplitter->setStretchFactor(1, 1);
    m_sideSplitter->setSizes({kDataSetPanelWidth, 4 * kDataSetPanelWidth});

    // Undo zoom is enabled only after a zoom in, and disabled again whenever a zoom is undone.
    connect(m_chart, &ChartControl::zoomedIn, this, [this] { m_undoZoom->setEnabled(true); });
    connect(m_chart, &ChartControl::clicked, this, &TfrmGraph::onChartClick);
    connect(m_chart, &ChartControl::mouseMoved, this, &TfrmGraph::onMouseMove);
    connect(m_chart, &ChartControl::dataHotSpot, this, &TfrmGraph::onDataHotSpot);
    connect(m_chart, &ChartControl::graphHotSpot, this, [this] { m_chart->setToolTip(text::translated(text::deleteHint)); });
    connect(m_chart, &ChartControl::graphAnnotHotSpot, this, &TfrmGraph::onAnnotationHotSpot);
    // A double-click on a band's Y axis fits that band only.
    connect(m_chart, &ChartControl::yAxisDoubleClicked, this, [this](int band) { fitY(band); });
}

// The data set list, shown in the data logger window only.
void TfrmGraph::buildDataSetPanel()
{
    m_dataSets = new QWidget(m_sideSplitter);
    m_dataSets->setObjectName("pnlDataSets");
    auto *dsLayout = new QVBoxLayout(m_dataSets);
    dsLayout->setContentsMargins(2, 2, 2, 2);
    auto *title = m_texts.bind(new QLabel(m_dataSets), "text", text::dataSets);
    title->setObjectName("StaticText1");
    dsLayout->addWidget(title);
    // The grid starts with one row of empty items, so showDataSets can reuse them and onGridClick
    // finds item(row, 1) in place.
    m_grid = new QTableWidget(1, int(std::size(kGridColumns)), m_dataSets);
    m_grid->setObjectName("Grid2");
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are selected whole and never edited; a click only picks a data set.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setMinimumSectionSize(8); // the style's minimum is wider than "Set"
    m_grid->viewport()->setCursor(Qt::PointingHandCursor);
    for (int c = 0; c < int(std::size(kGridColumns)); ++c) {
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem());
        m_grid->setColumnWidth(c, kGridColumns[c].width);
        m_grid->setItem(0, c, new QTableWidgetItem());
    }
    // Dates and times on one line, their columns as wide as they need.
    m_grid->setWordWrap(false);
    new GridColumnFit(*m_grid);
    // The clicked cell is not used: onGridClick works from the selection.
    connect(m_grid, &QTableWidget::cellClicked, this, [this] { onGridClick(); });
    dsLayout->addWidget(m_grid);
    // Built in every window but shown only in the data logger window.
    m_dataSets->setVisible(isDataLogger());
}

void TfrmGraph::buildToolBar(QWidget *host)
{
    m_toolBar = new QToolBar(host);
    m_toolBar->setObjectName("ToolBar1");
    addViewButtons();
    m_toolBar->addSeparator()->setObjectName("ToolButton3");
    addAnnotationTools();
    addClearAndZoom();
    addChartButtons();
}

void TfrmGraph::addViewButtons()
{
    // Σ shows or hides the statistics strip above the chart; it starts checked.
    QToolButton *stats = m_texts.bind(toolButton(m_toolBar, "ToolButton1", "Σ", true), "toolTip", text::statsHint);
    stats->setChecked(true);
    QToolButton *lines = m_texts.bind(toolButton(m_toolBar, "ToolButton2", "‖", true), "toolTip", text::linesHint);
    lines->setChecked(true);
    connect(stats, &QToolButton::toggled, this, [this](bool on) {
        m_graphStatistic->setVisible(on);
        // The readout is put back on the chart's corner once the strip shows or hides.
        placeReadout();
    });
    // ‖ drives two things at once: the statistic panel and the chart's vertical cursor lines.
    connect(lines, &QToolButton::toggled, this, [this](bool on) {
        m_statistic->setVisible(on);
        model().setShowVertLines(on);
        m_chart->redraw();
    });
}

void TfrmGraph::addAnnotationTools()
{
    m_normalTool = m_texts.bind(toolButton(m_toolBar, "ToolButton4", "↖", true), "toolTip", text::normalHint);
    m_crossTool = m_texts.bind(toolButton(m_toolBar, "ToolButton5", "✕", true), "toolTip", text::crossHint);
    m_textTool = m_texts.bind(toolButton(m_toolBar, "ToolButton9", "A", true), "toolTip", text::textHint);
    // An exclusive group, so only one of the normal, cross and text tools is checked at a time.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton *b : {m_normalTool, m_crossTool, m_textTool})
        group->addButton(b);
    m_normalTool->setChecked(true);
    // The colour button is not checkable and stays outside the group.
    QToolButton *color = m_texts.bind(toolButton(m_toolBar, "ToolButton15", "◐", false), "toolTip", text::colorHint);
    // Each tool button goes through selectTool, which also records the tool in the AnnotationState
    // that onChartClick reads.
    connect(m_normalTool, &QToolButton::clicked, this, [this] { selectTool(kToolNone); });
    connect(m_crossTool, &QToolButton::clicked, this, [this] { selectTool(kToolCross); });
    connect(m_textTool, &QToolButton::clicked, this, [this] { selectTool(kToolText); });
    connect(color, &QToolButton::clicked, this, &TfrmGraph::chooseAnnotationColor);
}

void TfrmGraph::addClearAndZoom()
{
    // A widget in a toolbar is hidden through the action that addWidget returns, so that action is
    // kept; setClearVisible shows and hides the separator and Clear together.
    m_clearSeparator = m_toolBar->addSeparator();
    m_clearSeparator->setObjectName("tbntSep3");
    m_clear = new QToolButton(m_toolBar);
    m_clear->setObjectName("tbntClr");
    m_texts.bind(m_clear, "text", text::clear);
    m_texts.bind(m_clear, "toolTip", text::clear);
    m_clearAction = m_toolBar->addWidget(m_clear);
    connect(m_clear, &QToolButton::clicked, this, &TfrmGraph::clearClicked);
    m_clearSeparator->setVisible(false);
    m_clearAction->setVisible(false);
    // Undo zoom starts disabled, since there is nothing to undo before a zoom.
    m_undoZoom = toolButton(m_toolBar, "UndoZoom", QString(), false);
    m_texts.bind(m_undoZoom, "text", text::undoZoom);
    m_texts.bind(m_undoZoom, "toolTip", text::undoZoom);
    m_undoZoom->setEnabled(false);
    // This button redraws after undoing; the public undoZoom leaves the redraw to its caller.
    connect(m_undoZoom, &QToolButton::clicked, this, [this] {
        m_chart->undoZoom();
        m_chart->redraw();
        m_undoZoom->setEnabled(false);
    });
}

void TfrmGraph::addChartButtons()
{
    m_split = m_texts.bind(new QCheckBox(m_toolBar), "text", text::split);
    m_split->setObjectName("chkSplit");
    // Split starts checked; showSplitState later sets it from the chart.
    m_split->setChecked(true);
    m_toolBar->addWidget(m_split);
    auto *option = m_texts.bind(new QPushButton(m_toolBar), "text", text::optionGraph);
    option->setObjectName("Button1");
    m_texts.bind(option, "toolTip", text::optionGraphHint);
    m_toolBar->addWidget(option);
    auto *scale = m_texts.bind(new QPushButton(m_toolBar), "text", text::scale);
    scale->setObjectName("btnChangeScale");
    m_texts.bind(scale, "toolTip", text::scaleHint);
    m_toolBar->addWidget(scale);
    // Fit Y and picture export come from m_context.commands, so they run the same commands as
    // their other entry points.
    QToolButton *fit = m_context.commands.button(Command::FitY, "btnFitY", m_toolBar);
    m_toolBar->addWidget(fit);
    auto *font = m_texts.bind(new QPushButton(m_toolBar), "text", text::font);
    font->setObjectName("Button3");
    m_toolBar->addWidget(font);
    m_toolBar->addSeparator();
    QToolButton *exportPicture = m_context.commands.button(Command::ExportPicture, "btnExportPicture", m_toolBar);
    m_toolBar->addWidget(exportPicture);
    // The commands act on the active window: a button pressed in another graph window
    // makes its own window the active one first.
    for (QToolButton *b : {fit, exportPicture}) {
        // Framed like the push buttons beside them in this bar.
        b->setAutoRaise(false);
        // pressed comes before clicked, so this window is already active by the time the command
        // runs on the click.
        connect(b, &QToolButton::pressed, this, [this] {
            if (QMdiSubWindow *sub = childFrame(this); sub && sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
        });
    }
    // clicked fires only on a user's click, not on setChecked, so showSplitState can set the box
    // without changing the chart.
    connect(m_split, &QCheckBox::clicked, this, [this](bool on) { setSplit(on); });
    connect(option, &QPushButton::clicked, this, &TfrmGraph::optionGraph);
    connect(scale, &QPushButton::clicked, this, &TfrmGraph::changeScale);
    connect(font, &QPushButton::clicked, this, &TfrmGraph::chooseFont);
}

void TfrmGraph::buildGraphStatistic(QWidget *host)
{
    m_graphStatistic = new QWidget(host);
    m_graphStatistic->setObjectName("pnlGraphStatistic");
    // Tahoma here; chooseFont may replace it later.
    m_graphStatistic->setFont(QFont("Tahoma"));
    auto *l = new QHBoxLayout(m_graphStatistic);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(m_texts.bind(new QLabel(m_graphStatistic), "text", text::startTime));
    // txtStartTime and txtDataNo are found again by object name through field(), so these names
    // must stay as they are.
    l->addWidget(readOnlyField(m_graphStatistic, "txtStartTime", QString(), 150));
    auto *rateLabels = new QVBoxLayout;
    rateLabels->setSpacing(0);
    rateLabels->addWidget(m_texts.bind(new QLabel(m_graphStatistic), "text", text::sampling));
    rateLabels->addWidget(m_texts.bind(new QLabel(m_graphStatistic), "text", text::rate));
    l->addLayout(rateLabels);
    auto *rate = new QWidget(m_graphStatistic);
    // The minutes and seconds boxes share one panel, so setSamplingRateEnabled enables or disables
    // both at once.
    m_samplingRate = rate;
    rate->setObjectName("pnlSamplingRate");
    auto *rl = new QHBoxLayout(rate);
    rl->setContentsMargins(0, 0, 0, 0);
    m_minutes = intervalBox(rate, "ComboBox1", 0);
    m_seconds = intervalBox(rate, "ComboBox2", 2);
    rl->addWidget(m_minutes);
    rl->addWidget(m_seconds);
    rl->addWidget(new QLabel("mm:ss", rate));
    rate->setEnabled(false); // the real-time window enables it
    for (QComboBox *box : {m_minutes, m_seconds}) {
        // currentIndexChanged fires on any change, including changes made from code; activated
        // fires only when the user picks an item.
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmGraph::samplingIntervalChanged);
        connect(box, &QComboBox::activated, this, &TfrmGraph::intervalChosen);
    }
    l->addWidget(rate);
    l->addWidget(m_texts.bind(new QLabel(m_graphStatistic), "text", text::dataNo));
    l->addWidget(readOnlyField(m_graphStatistic, "txtDataNo", "0", 70));
    // Beside the count, in sight while the recording has no crash protection.
    m_noJournal = m_texts.bind(new QLabel(m_graphStatistic), "text", text::noJournal);
    m_noJournal->setObjectName("lblNoJournal");
    m_noJournal->setStyleSheet(QStringLiteral("QLabel { color: white; background: #c00000; padding: 1px 4px; }"));
    // Hidden until showJournalMissing gives a reason.
    m_noJournal->hide();
    l->addWidget(m_noJournal);
    auto *show = m_texts.bind(new QPushButton(m_graphStatistic), "text", text::showStatistics);
    show->setObjectName("Button2");
    // The MIN/MAX/MOY button writes the fields' current texts onto the chart as annotations.
    connect(show, &QPushButton::clicked, this, &TfrmGraph::annotateStatistics);
    l->addWidget(show);
    l->addStretch(1);
}

// An empty reason hides the label; otherwise the reason becomes its tool tip.
void TfrmGraph::showJournalMissing(const QString &why)
{
    m_noJournal->setToolTip(why);
    m_noJournal->setVisible(!why.isEmpty());
}

// isHidden rather than isVisible, so the answer holds even while the window itself is not shown.
bool TfrmGraph::journalMissingShown() const { return !m_noJournal->isHidden(); }

// Four rows, one per channel, with MAX, MIN and MOY fields named txtT<n>Max, txtT<n>Min and
// txtT<n>Avg, the names that clearStatisticFields rebuilds.
void TfrmGraph::buildStatistic(QWidget *host)
{
    m_statistic = new QWidget(host);
    m_statistic->setObjectName("pnlStatistic");
    m_statistic->setFixedHeight(130);
    m_statistic->setFont(QFont("Tahoma"));
    auto *g = new QGridLayout(m_statistic);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    for (int ch = 1; ch <= 4; ++ch) {
        const int r = ch - 1;
        g->addWidget(new QLabel(QString("T%1 MAX").arg(ch), m_statistic), r, 0);
        // Each field shows the placeholder "***.* " until values are put in.
        g->addWidget(readOnlyField(m_statistic, QString("txtT%1Max").arg(ch), "***.* ", 0), r, 1);
        g->addWidget(new QLabel(text::minimum, m_statistic), r, 2);
        g->addWidget(readOnlyField(m_statistic, QString("txtT%1Min").arg(ch), "***.* ", 0), r, 3);
        g->addWidget(m_texts.bind(new QLabel(m_statistic), "text", text::average), r, 4);
        g->addWidget(readOnlyField(m_statistic, QString("txtT%1Avg").arg(ch), "***.* ", 0), r, 5);
        // The values are in °C, whatever unit the meter showed.
        auto *unit = new QLabel(QStringLiteral("°C"), m_statistic);
        unit->setObjectName(QString("lblT%1Unit").arg(ch));
        g->addWidget(unit, r, 6);
    }
    // The MAX and MIN columns get 3 shares of spare width each, the MOY column 2.
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 3);
    g->setColumnStretch(5, 2);
}

void TfrmGraph::setClearVisible(bool shown)
{
    m_clearSeparator->setVisible(shown);
    m_clearAction->setVisible(shown);
}

void TfrmGraph::setClearEnabled(bool enabled) { m_clear->setEnabled(enabled); }

void TfrmGraph::setSamplingRateEnabled(bool enabled) { m_samplingRate->setEnabled(enabled); }

void TfrmGraph::showStartTime(const QString &text) { field(QStringLiteral("txtStartTime"))->setText(text); }

void TfrmGraph::showDataCount(const QString &text) { field(QStringLiteral("txtDataNo"))->setText(text); }

// An empty entry leaves that field's text as it was, so only some channels need be updated.
void TfrmGraph::showExtremes(const std::array<std::optional<QString>, 4> &maxima,
                             const std::array<std::optional<QString>, 4> &minima)
{
    for (int ch = 1; ch <= 4; ++ch) {
        if (const auto &t = maxima[std::size_t(ch - 1)])
            maxField(ch)->setText(*t);
        if (const auto &t = minima[std::size_t(ch - 1)])
            minField(ch)->setText(*t);
    }
}

// Unlike showExtremes, every average is written, empty texts included.
void TfrmGraph::showAverages(const std::array<QString, 4> &averages)
{
    for (int ch = 1; ch <= 4; ++ch)
        avgField(ch)->setText(averages[std::size_t(ch - 1)]);
}

void TfrmGraph::showDataSets(const std::vector<QStringList> &rows)
{
    QTableWidget &grid = *m_grid;
    // One row at least, as a fresh grid has, with nothing in it.
    grid.setRowCount(std::max<int>(int(rows.size()), 1));
    const int columns = grid.columnCount();
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            // Missing cells come out blank: a short row blanks the rest of its line, and entries
            // past the column count are dropped.
            const QString text = r < int(rows.size()) && c < rows[std::size_t(r)].size() ? rows[std::size_t(r)].at(c)
                                                                                         : QString();
            // Items are reused where they exist; only rows added by setRowCount need new ones.
            if (QTableWidgetItem *item = grid.item(r, c))
                item->setText(text);
            else
                grid.setItem(r, c, new QTableWidgetItem(text));
        }
    }
    // The first row is selected after each refill, even when it is blank.
    grid.setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmGraph::redrawChart() { m_chart->redraw(); }

void TfrmGraph::redrawChartData() { m_chart->redrawData(); }

void TfrmGraph::rebuildChart()
{
    // Reinitialized first, then redrawn, so the chart shows the model as it is now.
    m_chart->reinitialize();
    m_chart->redraw();
}

void TfrmGraph::focusChart() { m_chart->setFocus(); }

// No redraw here; callers redraw after their own changes.
void TfrmGraph::undoZoom()
{
    m_chart->undoZoom();
    m_undoZoom->setEnabled(false);
}

// Searches all descendants by object name, matching the names set when the window was built.
QLineEdit *TfrmGraph::field(const QString &name) const { return findChild<QLineEdit *>(name); }

void TfrmGraph::clearStatisticFields()
{
    // Builds the names txtT1Max through txtT4Avg, as given in buildStatistic.
    for (int ch = 1; ch <= 4; ++ch)
        for (const char *kind : {"Max", "Min", "Avg"})
            field(QStringLiteral("txtT%1%2").arg(ch).arg(kind))->clear();
}

void TfrmGraph::placeReadout()
{
    // The chart's corner in the panel's coordinates, since the readout is a child of the panel.
    const QPoint corner = m_chart->mapTo(m_graphPanel, QPoint(0, 0));
    m_readout->move(corner);
    m_readout->raise();
}

bool TfrmGraph::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_graphPanel && event->type() == QEvent::Resize)
        placeReadout();
    // The event is never consumed, so the panel still resizes as usual.
    return QWidget::eventFilter(watched, event);
}

void TfrmGraph::initChart(int seriesCount, double maxY, double minY, double maxX, double minX, int pointCount)
{
    const QString templatePath = m_context.folders.chartTemplate();
    // The callback shows missingTemplateMessage for the path; a template that failed is reported
    // separately from prep.error.
    const ChartPreparation prep =
        prepareChart(model(), templatePath, seriesCount, maxY, minY, maxX, minX, pointCount,
                     [&] { m_context.dialogs.message(this, missingTemplateMessage(templatePath)); });
    if (prep.templateFailed)
        m_context.dialogs.message(this, prep.error);
    // The title is translated before reinitialize, so the chart is built with it.
    translateDefaultAxisTitle();
    m_chart->reinitialize();
}

void TfrmGraph::translateDefaultAxisTitle()
{
    ChartModel &m = model();
    const QString label = m.xAxisLabel();
    // The title counts as the default when it equals the untranslated default or the translation
    // last set here. After a language switch the old translation is replaced; a title the user
    // typed matches neither and stays.
    if (label != QString::fromUtf8(kDefaultXAxisLabel) && label != m_defaultAxisTitle)
        return; // the user's own title
    m_defaultAxisTitle = QCoreApplication::translate("ChartSetup", kDefaultXAxisLabel);
    m.setXAxisLabel(m_defaultAxisTitle);
}

void TfrmGraph::followSplitState()
{
    // A split chart disables the cross and text tools.
    const bool split = chartIsSplit(model());
    showSplitState(split, !split);
}

void TfrmGraph::followOpenedSplitState()
{
    const ChartModel &m = model();
    // For an opened chart: split when axis 1 has series; the tools are enabled only when band 0
    // takes the whole height, a proportion of exactly 1.0.
    showSplitState(m.getAxisSeries(1) != 0, m.getAxisProportion(0) == 1.0);
}

void TfrmGraph::showSplitState(bool split, bool toolsEnabled)
{
    m_split->setChecked(split);
    m_crossTool->setEnabled(toolsEnabled);
    m_textTool->setEnabled(toolsEnabled);
}

bool TfrmGraph::storeChartFile(const QString &path)
{
    QString error;
    // The qx:: prefix calls the free function, not this member of the same name.
    if (qx::storeChartFile(model(), path, &error))
        return true;
    m_context.dialogs.message(this, error);
    return false;
}

bool TfrmGraph::loadChartFile(const QString &path)
{
    QString error;
    if (!qx::loadChartFile(model(), path, &error)) {
        m_context.dialogs.message(this, error);
        return false;
    }
    // The previous chart's zoom is dropped before the loaded chart is set up.
    undoZoom();
    m_chart->reinitialize();
    return true;
}

void TfrmGraph::storeTemplate()
{
    const QString path = m_context.folders.chartTemplateToSave();
    // The folder is made first; if that fails, the user sees storeChartTemplate's error.
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    if (!storeChartTemplate(model(), path, &error))
        m_context.dialogs.message(this, error);
}

void TfrmGraph::showInterval(int seconds)
{
    // An index without an item leaves the box empty.
    const auto item = [](const QComboBox *box, int index) { return index < box->count() ? index : -1; };
    // Negative seconds count as 0, and the quotient and remainder are used as item indexes: 125 s
    // selects minutes index 2 and seconds index 5.
    showIntervalItems({item(m_minutes, std::max(seconds, 0) / 60), item(m_seconds, std::max(seconds, 0) % 60)});
}

void TfrmGraph::showIntervalItems(IntervalItems items) { selectItems(*m_minutes, *m_seconds, items); }

IntervalItems TfrmGraph::intervalItems() const { return chosenItems(*m_minutes, *m_seconds); }

void TfrmGraph::setSplit(bool split)
{
    // Splitting turns off cross and text annotation and brings back the normal tool, so a click
    // places nothing.
    setChartSplit(model(), split);
    m_crossTool->setEnabled(!split);
    m_textTool->setEnabled(!split);
    if (split) {
        m_chart->setCursorShape(kCursorArrow);
        selectTool(kToolNone);
    }
    m_chart->redraw();
    m_chart->reinitialize();
}

void TfrmGraph::selectTool(int tool)
{
    // The tool is stored in the AnnotationState first, since onChartClick acts on it.
    m_annotations.tool = tool;
    switch (tool) {
    case kToolCross:
        // The cross picture's hot spot is its top-left corner; onChartClick adds 15, 15 to reach
        // the drawn mark.
        m_chart->setCursor(QCursor(loadPicture(":/CROSS"), 0, 0));
        // Checking the button keeps the toolbar in step when the tool is chosen from code.
        m_crossTool->setChecked(true);
        break;
    case kToolText:
        m_chart->setCursorShape(kCursorText);
        m_textTool->setChecked(true);
        break;
    default:
        m_chart->setCursorShape(kCursorArrow);
        m_normalTool->setChecked(true);
        break;
    }
}

void TfrmGraph::showStatistics()
{
    // The strip and all statistic fields are filled from one computeStatistics pass over the
    // model.
    const GraphStatistics st = computeStatistics(model());
    showStartTime(dateTimeText(st.first));
    showInterval(st.intervalSeconds); // fewer than two points: "00" and "00"
    showDataCount(QString::number(st.pointCount));
    for (int ch = 1; ch <= 4; ++ch) {
        const ChannelStatistics &c = st.channel[std::size_t(ch - 1)];
        maxField(ch)->setText(extremeText(c.maximum, c.maximumTime));
        minField(ch)->setText(extremeText(c.minimum, c.minimumTime));
        avgField(ch)->setText(averageText(c, 1));
    }
}

void TfrmGraph::annotateStatistics()
{
    // Four text annotations, one per channel, 20 pixels apart, starting 80 pixels right of and 20
    // below the plot's top-left corner.
    const QRect r = m_chart->plotRect();
    const int x = r.left() + 80;
    int y = r.top() + 20;
    ChartModel &m = model();
    const int color = m_context.settings.annoColor;
    for (int ch = 1; ch <= 4; ++ch) {
        // Positions are read on band 0's scale.
        const QPointF v = m_chart->pixelToValue(0, x, y);
        // Each annotation takes a fresh number from the counter in the AnnotationState.
        const int n = takeAnnotationNumber(m_annotations.counter, m);
        m.setAnnotationType(n, kAnnotationText);
        m.setAnnotationX(n, v.x());
        m.setAnnotationY(n, v.y());
        m.setAnnotationColor(n, color);
        // The fields' current texts go in as they stand, placeholders included: "T1 MAX:" +
        // maximum + "MIN:" + minimum + the translated "MOY:" + average.
        m.setAnnotationText(n, QString("T%1 MAX:").arg(ch) + maxField(ch)->text() + "MIN:" + minField(ch)->text()
                                   + text::translated(text::averageNote) + avgField(ch)->text());
        y += 20;
    }
    m_chart->redraw();
}

void TfrmGraph::onMouseMove()
{
    const QPoint p = m_chart->mousePosition();
    const QRect r = m_chart->plotRect();
    // Each band reads with its own scale.
    const QPointF v = m_chart->pixelToValue(m_chart->bandAt(p.y()), p.x(), p.y());
    // The readout changes only while the mouse is inside the plot; outside it, the last value
    // stays. It shows the value to one decimal, '@', then the time.
    if (p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom())
        m_readout->setText(fixedText(v.y(), 1) + '@' + timeText(v.x()));
}

void TfrmGraph::onDataHotSpot(bool, int series, int point)
{
    ChartModel &m = model();
    const double x = m.getX(series, point);
    const double y = m.getY(series, point);
    // A reserved slot, overwritten at each hot spot, so only one point readout is drawn at a time.
    m.setAnnotationType(kDataPointReadoutSlot, kAnnotationCross);
    m.setAnnotationColor(kDataPointReadoutSlot, 0);
    m.setAnnotationX(kDataPointReadoutSlot, x);
    m.setAnnotationY(kDataPointReadoutSlot, y);
    // Time and value are separated by a carriage return character.
    m.setAnnotationText(kDataPointReadoutSlot, timeText(x) + QChar(13) + fixedText(y, 1));
    m_chart->redraw();
}

void TfrmGraph::onChartClick()
{
    const int tool = m_annotations.tool;
    // With the normal tool a click does nothing.
    if (tool == kToolNone)
        return;
    QPoint p = m_chart->mousePosition();
    p += tool == kToolText ? QPoint(1, 7) : QPoint(15, 15); // under the drawn cursor's mark
    const QRect r = m_chart->plotRect();
    // Clicks whose mark falls outside the plot are ignored.
    if (p.x() < r.left() || p.x() > r.right() || p.y() < r.top() || p.y() > r.bottom())
        return;
    // The value is read on the scale of the band under the mark.
    const QPointF v = m_chart->pixelToValue(m_chart->bandAt(p.y()), p.x(), p.y());
    ChartModel &m = model();
    const int color = m_context.settings.annoColor;
    if (tool == kToolCross) {
        const int n = takeAnnotationNumber(m_annotations.counter, m);
        m.setAnnotationType(n, kAnnotationCross);
        m.setAnnotationX(n, v.x());
        m.setAnnotationY(n, v.y());
        m.setAnnotationColor(n, color);
        m.setAnnotationText(n, QString());
    } else {
        // The text is asked for first, and a number is taken only after OK, so a cancel uses up no
        // number.
        TfrmAnnoEdit edit(this);
        if (m_context.dialogs.execDialog(edit) != QDialog::Accepted)
            return;
        const int n = takeAnnotationNumber(m_annotations.counter, m);
        m.setAnnotationType(n, kAnnotationText);
        m.setAnnotationX(n, v.x());
        m.setAnnotationY(n, v.y());
        m.setAnnotationText(n, edit.edit()->text());
        m.setAnnotationColor(n, color);
    }
    m_chart->redraw();
}

void TfrmGraph::onAnnotationHotSpot(bool doubleClick, int slot)
{
    // A single click on an annotation does nothing.
    if (!doubleClick)
        return;
    // Nothing of it is drawn any more; its number is not handed out again.
    model().setAnnotationType(slot, kAnnotationText);
    model().setAnnotationText(slot, QString());
    m_chart->redraw();
}

void TfrmGraph::chooseAnnotationColor()
{
    const std::optional<QColor> c = m_context.dialogs.color(this, colorFromBgr(m_context.settings.annoColor));
    if (!c)
        return;
    const int bgr = bgrFromColor(*c);
    // Every numbered annotation from slot 0 to the counter takes the new colour, not only the
    // later ones.
    for (int slot = 0; slot <= m_annotations.counter; ++slot)
        model().setAnnotationColor(slot, bgr);
    // Kept in the settings as BGR; later annotations take this colour.
    m_context.settings.annoColor = bgr;
    m_chart->redraw();
}

void TfrmGraph::optionGraph()
{
    ChartModel &m = model();
    // The X range is read before the dialog so it can be restored afterwards.
    const double minX = m.getMinX();
    const double maxX = m.getMaxX();
    // Cancelled, the chart stays exactly as it was: every band keeps its own scale.
    if (!customizeChart())
        return;
    // After the dialog, the X range is pinned back to what it was before.
    m.setScaleModeX(kScaleManual);
    m.setMinX(minX);
    m.setMaxX(maxX);
    m.setWorkingAxis(0);
    // Band 0's Y limits, passed through float, are copied to every band that has a series, up to
    // kMaxBands.
    const float minY = float(m.getMinY());
    const float maxY = float(m.getMaxY());
    for (int i = 0; i < m.seriesCount() && i < kMaxBands; ++i) {
        m.setWorkingAxis(i);
        m.setScaleModeY(kScaleManual);
        m.setMinY(minY);
        m.setMaxY(maxY);
    }
    m.setWorkingAxis(0);
    undoZoom();
    m_chart->redraw();
}

bool TfrmGraph::customizeChart()
{
    // The template offer comes only after the dialog was accepted.
    if (!qx::customizeChart(*m_chart, m_context.dialogs))
        return false;
    offerAsTemplate();
    return true;
}

void TfrmGraph::offerAsTemplate()
{
    // Only Yes stores the template.
    if (m_context.dialogs.question(this, text::translated(text::saveChangesQuestion), Dialogs::Yes | Dialogs::No)
        == Dialogs::Yes)
        storeTemplate();
}

void TfrmGraph::changeScale()
{
    ChartModel &m = model();
    TfrmSetupScale dialog(this);
    // The four bands' limits are shown cut to whole numbers; the working axis is put back to 0
    // before the dialog runs.
    for (int i = 0; i < 4; ++i) {
        m.setWorkingAxis(i);
        dialog.minEdit(i)->setText(QString::number(scaleFieldValue(m.getMinY())));
        dialog.maxEdit(i)->setText(QString::number(scaleFieldValue(m.getMaxY())));
    }
    m.setWorkingAxis(0);
    if (m_context.dialogs.execDialog(dialog) != QDialog::Accepted)
        return;
    std::array<QString, 4> mins, maxs;
    for (int i = 0; i < 4; ++i) {
        mins[std::size_t(i)] = dialog.minEdit(i)->text();
        maxs[std::size_t(i)] = dialog.maxEdit(i)->text();
    }
    QString invalid;
    const std::optional<ScaleLimits> limits = parseScaleFields(mins, maxs, &invalid);
    // One bad field cancels the whole change, and the message names that field's text.
    if (!limits) {
        m_context.dialogs.message(this, invalid + text::translated(text::invalidSuffix));
        return;
    }
    for (int i = 0; i < 4; ++i) {
        m.setWorkingAxis(i);
        m.setMinY(limits->minimum[std::size_t(i)]);
        m.setMaxY(limits->maximum[std::size_t(i)]);
    }
    m.setWorkingAxis(0);
    m_chart->redraw();
    // The dialog's save box stores the chart as it is now as the template.
    if (dialog.saveBox()->isChecked())
        storeTemplate();
}

void TfrmGraph::fitY(int band)
{
    // A band of −1 fits every band; when nothing changed, the zoom stays as it was.
    if (!fitBandScales(model(), band))
        return;
    undoZoom();
    m_chart->redraw();
}

void TfrmGraph::keepBandsReadable()
{
    // The frame's minimum height is its part outside the chart plus the chart's own minimum: a
    // 600-pixel frame around a 500-pixel chart whose hint is 700 gets 100 + 700 = 800.
    if (QMdiSubWindow *sub = childFrame(this))
        sub->setMinimumHeight(std::max(0, sub->height() - m_chart->height()) + m_chart->minimumSizeHint().height());
}

QString TfrmGraph::paperHeading() const
{
    const QString start = field(QStringLiteral("txtStartTime"))->text();
    const QString count = field(QStringLiteral("txtDataNo"))->text();
    // The interval is empty when both boxes are empty, else mm:ss from the boxes' texts.
    const QString interval = m_minutes->currentText().isEmpty() && m_seconds->currentText().isEmpty()
                                 ? QString()
                                 : m_minutes->currentText() + QLatin1Char(':') + m_seconds->currentText();
    // The title on its own line, then the start, interval and count as the fields show them now.
    return windowTitle().trimmed() + QLatin1Char('\n') + text::translated(text::paperDetails).arg(start, interval, count);
}

void TfrmGraph::fitShownData()
{
    // Fits only when the automatic fit setting is on.
    if (m_context.settings.autoFitY)
        fitBandScales(model());
}

bool TfrmGraph::keepSampleInView(int point)
{
    if (!m_context.settings.autoFitY)
        return false;
    ChartModel &m = model();
    bool changed = false;
    for (int s = 0; s < m.seriesCount(); ++s) {
        const float y = m.getY(s, point);
        // Null points are skipped; keepInView comes first in the ||, so it runs for every series
        // even after one has changed.
        if (y != m.nullY())
            changed = keepInView(m, s, y) || changed;
    }
    return changed;
}

void TfrmGraph::chooseFont()
{
    // The statistic panel's font is offered, and the choice goes to both panels.
    const std::optional<QFont> f = m_context.dialogs.font(this, m_statistic->font());
    if (!f)
        return;
    m_statistic->setFont(*f);
    m_graphStatistic->setFont(*f);
}

void TfrmGraph::onGridClick()
{
    const QList<QTableWidgetSelectionRange> ranges = m_grid->selectedRanges();
    // The topmost selected row, or the current row when nothing is selected.
    int row = ranges.isEmpty() ? m_grid->currentRow() : ranges.first().topRow();
    for (const QTableWidgetSelectionRange &r : ranges)
        row = std::min(row, r.topRow());
    const QTableWidgetItem *date = row >= 0 ? m_grid->item(row, 1) : nullptr;
    // Only rows with a date emit, so the blank row of an empty grid does not.
    if (date && !date->text().isEmpty())
        emit dataSetClicked(row);
}

bool TfrmGraph::saveChart()
{
    const RecordingFiles::Saved s = m_context.files->saveGraphAs(this, model());
    // Nothing saved returns false; saved(true) is emitted only for Saved::Whole.
    if (s == RecordingFiles::Saved::Nothing)
        return false;
    emit saved(s == RecordingFiles::Saved::Whole);
    return true;
}

// Without an owner the window may always close.
bool TfrmGraph::closeQuery() { return m_owner ? m_owner->graphCloseQuery(*this) : true; }

void TfrmGraph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing starts with the normal tool and the arrow cursor, and with the readout on the
    // chart's corner.
    m_chart->setCursorShape(kCursorArrow);
    selectTool(kToolNone);
    placeReadout();
}

void TfrmGraph::closeEvent(QCloseEvent *event)
{
    // An agreed close skips the question; otherwise a refusal keeps the window open.
    if (!closeAgreed() && !closeQuery()) {
        event->ignore();
        return;
    }
    // The agreement is used once, so the next close asks again.
    setCloseAgreed(false);
    event->accept();
    // closed is emitted only after the close was accepted.
    emit closed();
}

} // namespace qx
