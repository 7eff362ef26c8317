// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window around a chart: the data set list (data logger window), the tool bar, the
// statistics strips, the readout under the mouse and the annotation tools.
#include "AnnotationState.h"
#include "chart/ChartControl.h"
#include "GraphStatistics.h"
#include "IntervalBoxes.h"
#include "core/TranslatedTexts.h"
#include "ui/WindowHost.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableWidget;
class QToolBar;
class QToolButton;
class QAction;

namespace qx {

class TfrmGraph;
struct WindowContext;

// The captions of the real-time and the data logger window, translated by the window.
inline const char *const kRealTimeCaption = QT_TRANSLATE_NOOP("TfrmGraph", "Real-Time Graph");
inline const char *const kDataLoggerCaption = QT_TRANSLATE_NOOP("TfrmGraph", "DataLogger");

// The three kinds of graph window.
enum class GraphKind {
    RealTime,   // the real-time recording's window
    DataLogger, // the data logger window, with its data set list
    Single,     // one recording: an opened file, a table turned into a graph
};

// Who answers for a graph window when it is asked to close.
class GraphWindowOwner {
public:
    virtual ~GraphWindowOwner() = default;
    // False keeps the window open.
    virtual bool graphCloseQuery(TfrmGraph &window) = 0;
};

class TfrmGraph : public QWidget, public ChildWindow {
    Q_OBJECT
public:
    TfrmGraph(WindowContext &context, AnnotationState &annotations, GraphKind kind, const QString &caption);
    ~TfrmGraph() override;

    WindowContext &context() { return m_context; }
    ChartControl *chart() const { return m_chart; }
    ChartModel &model() { return m_chart->model(); }
    GraphKind kind() const { return m_kind; }
    bool isRealTime() const { return m_kind == GraphKind::RealTime; }
    bool isDataLogger() const { return m_kind == GraphKind::DataLogger; }
    WindowKind windowKind() const override;
    void setOwner(GraphWindowOwner *owner) { m_owner = owner; }
    // A caption that follows the interface language: `source` (marked for translation in
    // the "TfrmGraph" context) translated, then `suffix` as it is.
    void setCaption(const char *source, const QString &suffix = {});
    // The chart's settings dialog; after OK, offers to keep the chart as the template.
    // True when accepted.
    bool customizeChart();
    // Asks whether the chart's settings are to be kept as the template, and keeps them.
    void offerAsTemplate();

    // Prepares the chart from the template "template/graph.ghf" in the program's folder,
    // with the defaults and the missing-template message when there is none. A template
    // that cannot be read is reported, and the chart gets the defaults all the same.
    void initChart(int seriesCount, double maxY, double minY, double maxX, double minX, int pointCount);
    // chkSplit and the cross and text tools follow the chart's split state, without
    // running the split command (after initChart).
    void followSplitState();
    // The same for a chart loaded from a graph file: chkSplit checked when band 1 holds
    // series, the cross and text tools enabled when band 0 has the whole height.
    void followOpenedSplitState();
    // The chart as a graph file, reported to the user on failure; the chart is drawn
    // anew after a load.
    bool storeChartFile(const QString &path);
    bool loadChartFile(const QString &path);

    // Statistics of the chart into the strips.
    void showStatistics();
    // The statistics as annotations on the chart (Button2).
    void annotateStatistics();
    // The split command (chkSplit clicked).
    void setSplit(bool split);

    // The strips' texts: the start time, the number of data, and per channel 1 to 4 the
    // extremes (those without a text keep what they show) and the averages.
    void showStartTime(const QString &text);
    void showDataCount(const QString &text);
    // "sans journal" beside the number of data, with `why` as its tip; empty hides it.
    void showJournalMissing(const QString &why);
    bool journalMissingShown() const;
    void showExtremes(const std::array<std::optional<QString>, 4> &maxima,
                      const std::array<std::optional<QString>, 4> &minima);
    void showAverages(const std::array<QString, 4> &averages);
    void clearStatisticFields();
    // The sampling interval in the two boxes: minutes and seconds items; a value without
    // an item leaves its box empty. Neither raises samplingIntervalChanged.
    void showInterval(int seconds);
    void showIntervalItems(IntervalItems items);
    IntervalItems intervalItems() const;
    // The interval boxes' panel; only the real-time window enables it.
    void setSamplingRateEnabled(bool enabled);
    // The data set list, a row of texts per data set; the first row selected.
    void showDataSets(const std::vector<QStringList> &rows);
    // The clear button and its divider, offered in the real-time window only.
    void setClearVisible(bool shown);
    void setClearEnabled(bool enabled);

    // The chart drawn anew from its model: whole, its data only, or rebuilt as after a
    // load.
    void redrawChart();
    void redrawChartData();
    void rebuildChart();
    void focusChart();
    // Back from a zoom; the undo-zoom button goes off.
    void undoZoom();

    // "Ajuster Y": every band's scale (or only `band`'s) fitted to its data; the zoom goes.
    void fitY(int band = -1);
    // Data just shown (a data set, a file, a table, a restored recording): fitted as
    // "Ajuster Y" would, when the user keeps "Ajuster Y automatiquement" on.
    void fitShownData();
    // What a printed chart says above it: the window's name, the start, the interval and
    // the number of values.
    QString paperHeading() const;
    // The window keeps the height its chart's bands need (the work area scrolls instead).
    void keepBandsReadable();
    // A new sample of a recording: with "Ajuster Y automatiquement" on, the bands of its
    // channels grow to keep it in view. True when a scale changed (the chart is then to
    // be drawn anew, not only its new points).
    bool keepSampleInView(int point);

    // The graph save of this window's chart; false when nothing was saved.
    bool saveChart();

    // Asked by the main window before it closes; also runs on the window's own close.
    bool closeQuery() override;

signals:
    // A click on a row of the data set list whose date is filled in.
    void dataSetClicked(int index);
    // ComboBox1 or ComboBox2 shows another item.
    void samplingIntervalChanged();
    // The user chose an item in ComboBox1 or ComboBox2.
    void intervalChosen();
    // tbntClr "Effacer" clicked.
    void clearClicked();
    // The window agreed to close and goes away.
    void closed();
    // saveChart() saved the chart: every sample of it (`whole`), or a range only.
    void saved(bool whole);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void applyCaption();
    void translateDefaultAxisTitle();
    void buildLayout();
    void buildDataSetPanel();
    void buildToolBar(QWidget *host);
    void addViewButtons();
    void addAnnotationTools();
    void addClearAndZoom();
    void addChartButtons();
    void buildGraphStatistic(QWidget *host);
    void buildStatistic(QWidget *host);
    void placeReadout();
    void selectTool(int tool);
    // chkSplit checked or not, and the cross and text tools enabled or not.
    void showSplitState(bool split, bool toolsEnabled);
    void optionGraph();
    void changeScale();
    void chooseFont();
    void chooseAnnotationColor();
    void onChartClick();
    void onMouseMove();
    void onDataHotSpot(bool doubleClick, int series, int point);
    void onAnnotationHotSpot(bool doubleClick, int slot);
    void onGridClick();
    void storeTemplate();
    QLineEdit *field(const QString &name) const;
    QLineEdit *maxField(int channel) const { return field(QStringLiteral("txtT%1Max").arg(channel)); }
    QLineEdit *minField(int channel) const { return field(QStringLiteral("txtT%1Min").arg(channel)); }
    QLineEdit *avgField(int channel) const { return field(QStringLiteral("txtT%1Avg").arg(channel)); }

    WindowContext &m_context;
    AnnotationState &m_annotations;
    GraphKind m_kind;
    TranslatedTexts m_texts{"TfrmGraph"};
    const char *m_captionSource = nullptr;
    QString m_captionSuffix;
    QString m_defaultAxisTitle; // the X-axis title as last translated; empty until a chart is prepared
    GraphWindowOwner *m_owner = nullptr;
    ChartControl *m_chart = nullptr;
    QSplitter *m_sideSplitter = nullptr;
    QWidget *m_dataSets = nullptr;
    QTableWidget *m_grid = nullptr;
    QToolBar *m_toolBar = nullptr;
    QWidget *m_graphStatistic = nullptr;
    QWidget *m_statistic = nullptr;
    QWidget *m_graphPanel = nullptr;
    QLabel *m_readout = nullptr;
    QLabel *m_noJournal = nullptr;
    QComboBox *m_minutes = nullptr;
    QComboBox *m_seconds = nullptr;
    QCheckBox *m_split = nullptr;
    QToolButton *m_undoZoom = nullptr;
    QToolButton *m_crossTool = nullptr;
    QToolButton *m_textTool = nullptr;
    QToolButton *m_normalTool = nullptr;
    QToolButton *m_clear = nullptr;
    QWidget *m_samplingRate = nullptr;
    QAction *m_clearSeparator = nullptr;
    QAction *m_clearAction = nullptr;
};

} // namespace qx
