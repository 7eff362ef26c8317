// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmSetup.h"

#include "meter/MeterSession.h"
#include "ui/Dialogs.h"
#include "ui/WindowContext.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// Every text of the window. Its captions are English in every language.
namespace text {
const char *const caption = "Data Logger Setup";
const char *const adjustTime = "Adjust Meter Time To Computer Time";
const char *const intervalGroup = "Meter Recording Interval ";
const char *const intervalHint = "mm:ss(00:01~59:59)";
const char *const adjustInterval = "Adjust Meter Recording Interval ";
const char *const erase = "Erase Meter Memory";
const char *const defaultGroup = "set default value";
const char *const setupOther = "setup Other";
const char *const setupAll = "Setup All";
const char *const infoGroup = "Meter DataLogger Information";
const char *const meterTimeHint = "MM/DD/YY   hh:mm:ss";
const char *const read = "Read  ";
const char *const adjustGroup = "Adjust value";
const char *const gain = "Gain";
const char *const extOffset = "EXT offset";
const char *const cjcOffset = "CJC offset";
const char *const channels[4] = {"T1", "T2", "T3", "T4"};
const char *const writeEeprom = "Write EEProm";
const char *const readEeprom = "Read EEProm";
// Also each status label's starting text, set by addStatus.
const char *const ok = "OK";
const char *const failCode = "Fail code=";
// Shown without a code for a busy link and for interval and EEPROM failures.
const char *const fail = "Fail";
const char *const invalidInput = "Invalid Input";
const char *const passwordError = "Password error !!";
// The text that could not be taken as a whole number.
const char *const notAnInteger = "'%1' is not a valid integer value";
// The question before the logger memory is erased, in the interface language: the count
// is the one last read from the meter, when there is one.
const char *const eraseQuestion =
    QT_TRANSLATE_NOOP("TfrmSetup", "Effacer la mémoire de l'appareil ? Les %1 jeux de données seront perdus.");
const char *const eraseOneQuestion =
    QT_TRANSLATE_NOOP("TfrmSetup", "Effacer la mémoire de l'appareil ? Le jeu de données sera perdu.");
const char *const eraseUnknownQuestion = QT_TRANSLATE_NOOP(
    "TfrmSetup", "Effacer la mémoire de l'appareil ? Les jeux de données qu'elle contient seront perdus.");
// Looks the text up in the TfrmSetup context. QT_TRANSLATE_NOOP only marks the sources for
// extraction, so the erase questions must pass through here rather than through qs.
QString translated(const char *source) { return QCoreApplication::translate("TfrmSetup", source); }
} // namespace text

// The information group's fields with their labels, in the order they are shown.
struct InfoField {
    const char *name;
    const char *label;
};
// This order is the grid's row order and must match the texts array in showInformation. The two
// row constants below are indexes into it.
constexpr InfoField kInfoFields[] = {
    {"txtVer", "FirmWare Version:"},      {"txtMeterTime", "Meter Time:"},
    {"txtInt", "Recording Interval:"},    {"txtDataSets", "Data Sets In Memory:"},
    {"txtMemoryAvailable", "Memory Available:"}, {"txtSN", "SN:"},
    {"txtAlarm", "ALARM:"},               {"txtHi", "Hi:"},
    {"txtLo", "Lo:"},                     {"txtThermoType", "Thermo Type:"},
    {"txtT1_T2", "T1-T2:"},               {"txtT1offset", "T1 offset:"},
    {"txtT2offset", "T2 offset:"},        {"txtT3offset", "T3 offset:"},
    {"txtT4offset", "T4 offset:"},        {"txtSleepTime", "time to off:"},
};
// The meter-time hint gets its own grid row right after this field.
constexpr int kMeterTimeRow = 1;
// The index of the data-sets field in m_infoFields, which eraseAgreed reads back.
constexpr std::size_t kDataSetsRow = 3;

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// Mask edits of two digits, as "00;1;_" asks.
constexpr char kIntervalMask[] = "99;_";
constexpr int kStatusWidth = 110;
constexpr int kSetupAllPointSize = 14;

// Captions are taken as UTF-8 and are not translated.
QString qs(const char *text) { return QString::fromUtf8(text); }

// An operation's button with its status beside it.
QHBoxLayout *buttonRow(QPushButton *button, QLabel *status)
{
    auto *line = new QHBoxLayout;
    // The button takes the spare width, so the statuses line up at the right.
    line->addWidget(button, 1);
    line->addWidget(status);
    return line;
}

} // namespace

// The window itself is the SetupView handed to m_setup, so the operations report back through
// started, finished and busy here.
TfrmSetup::TfrmSetup(WindowContext &context) : m_context(context), m_setup(context.session, *this)
{
    setObjectName("frmSetup");
    setWindowTitle(qs(text::caption));
    build();
}

TfrmSetup::~TfrmSetup() = default;

QPushButton *TfrmSetup::addButton(const char *name, const char *caption, std::function<void()> operation)
{
    auto *button = new QPushButton(qs(caption), this);
    button->setObjectName(name);
    // Every button is kept so that runOperation can disable them all while any operation runs.
    m_buttons.push_back(button);
    // Clicks never call the operation directly; they always go through runOperation.
    connect(button, &QPushButton::clicked, this, [this, operation = std::move(operation)] { runOperation(operation); });
    return button;
}

QLabel *TfrmSetup::addStatus(SetupOperation operation, const char *name)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setMinimumWidth(kStatusWidth);
    // Each status starts as a green OK before any operation has run.
    showStatus(label, qs(text::ok), true);
    // Stored at the operation's enum value, which is how statusOf finds it again.
    m_status[std::size_t(operation)] = label;
    return label;
}

QLineEdit *TfrmSetup::addEdit(const char *name, const char *initial, bool readOnly)
{
    auto *edit = new QLineEdit(qs(initial), this);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    return edit;
}

void TfrmSetup::build()
{
    // Two columns: the settings over the calibration values, the information over the
    // EEPROM cells. The widgets are made in the order the keyboard goes through them.
    auto *top = new QHBoxLayout(this);
    auto *settings = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    top->addLayout(settings);
    top->addLayout(right);

    buildSettings(settings);
    // Information is built before calibration, even though calibration goes into the left column,
    // so the keyboard reaches it first.
    right->addWidget(buildInformation());
    settings->addWidget(buildCalibration());
    settings->addStretch(1);
    right->addLayout(buildEeprom());
    right->addStretch(1);
}

void TfrmSetup::buildSettings(QVBoxLayout *settings)
{
    // The meter's settings, one button and its status per row.
    QPushButton *clock = addButton("Button1", text::adjustTime, [this] { m_setup.setClock(); });
    settings->addLayout(buttonRow(clock, addStatus(SetupOperation::Clock, "lblOK1")));

    auto *intervalGroup = new QGroupBox(qs(text::intervalGroup), this);
    intervalGroup->setObjectName("GroupBox1");
    auto *intervalLayout = new QGridLayout(intervalGroup);
    m_minutes = addEdit("edtInt1", "");
    m_seconds = addEdit("edtInt2", "");
    for (QLineEdit *edit : {m_minutes, m_seconds}) {
        edit->setInputMask(QString::fromLatin1(kIntervalMask));
        edit->setMaxLength(2);
        edit->setFixedWidth(40);
    }
    // Set after the mask so that they fit it; 00:02 is the interval the default settings block
    // also uses.
    m_minutes->setText(QStringLiteral("00"));
    m_seconds->setText(QStringLiteral("02"));
    auto *intervalHint = new QLabel(qs(text::intervalHint), intervalGroup);
    intervalHint->setObjectName("Label1");
    QPushButton *interval = addButton("Button2", text::adjustInterval, [this] { m_setup.setInterval(); });
    QLabel *intervalStatus = addStatus(SetupOperation::Interval, "lblOK2");
    intervalLayout->addWidget(m_minutes, 0, 0);
    intervalLayout->addWidget(m_seconds, 0, 1);
    intervalLayout->addWidget(intervalHint, 0, 2);
    intervalLayout->setColumnStretch(3, 1);
    // The button row spans all four columns, under the edits and the hint.
    intervalLayout->addLayout(buttonRow(interval, intervalStatus), 1, 0, 1, 4);
    settings->addWidget(intervalGroup);

    QPushButton *erase = addButton("Button3", text::erase, [this] {
        // A No sends nothing and leaves the status as it was.
        if (eraseAgreed())
            m_setup.erase();
    });
    settings->addLayout(buttonRow(erase, addStatus(SetupOperation::Erase, "lblOK3")));

    auto *defaultGroup = new QGroupBox(qs(text::defaultGroup), this);
    defaultGroup->setObjectName("GroupBox2");
    QPushButton *defaults = addButton("Button5", text::setupOther, [this] { m_setup.loadDefaults(); });
    QLabel *defaultsStatus = addStatus(SetupOperation::Defaults, "lblOK4");
    auto *defaultLayout = new QVBoxLayout(defaultGroup);
    defaultLayout->addLayout(buttonRow(defaults, defaultsStatus));
    settings->addWidget(defaultGroup);

    QPushButton *all = addButton("Button6", text::setupAll, [this] {
        // Setup All includes the erase, so it asks the same question first.
        if (eraseAgreed())
            m_setup.setupAll();
    });
    QFont big = all->font();
    big.setBold(true);
    big.setPointSize(kSetupAllPointSize);
    all->setFont(big);
    all->setMinimumHeight(56);
    settings->addWidget(all);
}

QGroupBox *TfrmSetup::buildInformation()
{
    // The information read from the meter.
    auto *infoGroup = new QGroupBox(qs(text::infoGroup), this);
    infoGroup->setObjectName("GroupBox3");
    auto *infoLayout = new QGridLayout(infoGroup);
    // The grid row runs ahead of i once the hint is inserted. Field 2 lands on row 3, and the read
    // button ends up on row 17.
    int line = 0;
    for (std::size_t i = 0; i < std::size(kInfoFields); ++i) {
        auto *label = new QLabel(qs(kInfoFields[i].label), infoGroup);
        QLineEdit *field = addEdit(kInfoFields[i].name, "", true);
        label->setBuddy(field);
        infoLayout->addWidget(label, line, 0, Qt::AlignRight);
        infoLayout->addWidget(field, line, 1);
        // m_infoFields follows the kInfoFields order and has no entry for the hint.
        m_infoFields.push_back(field);
        ++line;
        if (int(i) == kMeterTimeRow) {
            auto *hint = new QLabel(qs(text::meterTimeHint), infoGroup);
            hint->setObjectName("lblMeterTimeHint");
            infoLayout->addWidget(hint, line++, 1);
        }
    }
    QPushButton *information = addButton("Button4", text::read, [this] { m_setup.readInformation(); });
    QLabel *informationStatus = addStatus(SetupOperation::Information, "lblOK5");
    infoLayout->addLayout(buttonRow(information, informationStatus), line, 0, 1, 2);
    return infoGroup;
}

QGroupBox *TfrmSetup::buildCalibration()
{
    // The calibration values, read only from the meter.
    auto *adjustGroup = new QGroupBox(qs(text::adjustGroup), this);
    adjustGroup->setObjectName("GroupBox4");
    auto *adjustLayout = new QGridLayout(adjustGroup);
    const char *const headings[3] = {text::gain, text::extOffset, text::cjcOffset};
    const char *const kinds[3] = {"Gain", "_EXT_offset", "_CJC_offset"};
    for (int c = 0; c < 3; ++c)
        adjustLayout->addWidget(new QLabel(qs(headings[c]), adjustGroup), 0, c + 1, Qt::AlignCenter);
    for (int ch = 0; ch < 4; ++ch) {
        adjustLayout->addWidget(new QLabel(qs(text::channels[ch]), adjustGroup), ch + 1, 0);
        for (int c = 0; c < 3; ++c) {
            // Names run edtT1Gain, edtT1_EXT_offset, edtT1_CJC_offset, and so on for each channel.
            const QByteArray name = QByteArray(text::channels[ch]).prepend("edt") + kinds[c];
            // Gains start at 1 and offsets at 0 until a read replaces them.
            QLineEdit *edit = addEdit(name.constData(), c == 0 ? "1" : "0");
            // Index 4 * kind + channel puts the gains at 0 to 3, the EXT offsets at 4 to 7 and the
            // CJC offsets at 8 to 11, matching decodeCalibration's order. For example, the T3 EXT
            // offset is at index 6.
            m_calibration[std::size_t(4 * c + ch)] = edit;
            adjustLayout->addWidget(edit, ch + 1, c + 1);
        }
    }
    QPushButton *calibration = addButton("Button7", text::read, [this] { m_setup.readCalibration(); });
    QLabel *calibrationStatus = addStatus(SetupOperation::Calibration, "lblOK6");
    adjustLayout->addLayout(buttonRow(calibration, calibrationStatus), 5, 0, 1, 4);
    return adjustGroup;
}

QGridLayout *TfrmSetup::buildEeprom()
{
    // The EEPROM cells.
    auto *eeprom = new QGridLayout;
    QPushButton *write = addButton("Button8", text::writeEeprom, [this] { m_setup.writeEeprom(); });
    m_writeAddress = addEdit("txtWAddress", "0");
    m_writeData = addEdit("txtWData", "0");
    m_password = addEdit("edtPassword", "0");
    QLabel *writeStatus = addStatus(SetupOperation::EepromWrite, "lblWriteOK");
    QPushButton *readCell = addButton("Button9", text::readEeprom, [this] { m_setup.readEeprom(); });
    m_readAddress = addEdit("txtRAddress", "0");
    m_readData = addEdit("txtRData", "0");
    QLabel *readStatus = addStatus(SetupOperation::EepromRead, "lblReadOK");
    eeprom->addWidget(write, 0, 0);
    eeprom->addWidget(m_writeAddress, 0, 1);
    eeprom->addWidget(m_writeData, 0, 2);
    eeprom->addWidget(m_password, 0, 3);
    eeprom->addWidget(writeStatus, 0, 4);
    eeprom->addWidget(readCell, 1, 0);
    eeprom->addWidget(m_readAddress, 1, 1);
    eeprom->addWidget(m_readData, 1, 2);
    // The read row leaves column 3 empty under the password, so both statuses line up in column 4.
    eeprom->addWidget(readStatus, 1, 4);
    return eeprom;
}

void TfrmSetup::runOperation(const std::function<void()> &operation)
{
    // The pauses let input through: a second operation must not start inside the first.
    if (m_running)
        return;
    m_running = true;
    // All buttons are off while the operation runs and back on afterwards, whatever it returned.
    for (QPushButton *b : m_buttons)
        b->setEnabled(false);
    operation();
    for (QPushButton *b : m_buttons)
        b->setEnabled(true);
    m_running = false;
    // A close asked for during the operation, deferred by closeEvent, is carried out now. When
    // childFrame gives a frame, that frame is closed; otherwise the window itself is.
    if (m_closePending) {
        m_closePending = false;
        if (QMdiSubWindow *frame = childFrame(this))
            frame->close();
        else
            close();
    }
}

bool TfrmSetup::eraseAgreed()
{
    // The number of sets is the one last read into the information group; the meter is not
    // asked again for it.
    bool known = false;
    // toInt fails on an empty field, as after a cleared or never-run read, and that picks the
    // unknown-count question. A count of 0 also picks it.
    const int sets = m_infoFields[kDataSetsRow]->text().toInt(&known);
    QString question;
    if (known && sets == 1)
        question = text::translated(text::eraseOneQuestion);
    else if (known && sets > 1)
        question = text::translated(text::eraseQuestion).arg(sets);
    else
        question = text::translated(text::eraseUnknownQuestion);
    // Any answer but Yes refuses.
    return m_context.dialogs.question(this, question, Dialogs::Yes | Dialogs::No) == Dialogs::Yes;
}

// Refuses to close while an operation runs.
bool TfrmSetup::closeQuery() { return !m_running; }

void TfrmSetup::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // Closed once the operation is over.
        m_closePending = true;
        // Ignoring the event keeps the window open; runOperation closes it once the operation is
        // over.
        event->ignore();
        return;
    }
    // Polling goes on, unless the main window is closing.
    if (!closeAgreed())
        m_context.session.mainTimer().setActive(true);
    event->accept();
}

QString TfrmSetup::input(SetupInput which) const
{
    switch (which) {
    case SetupInput::IntervalMinutes: return m_minutes->text();
    case SetupInput::IntervalSeconds: return m_seconds->text();
    case SetupInput::WriteAddress: return m_writeAddress->text();
    case SetupInput::WriteData: return m_writeData->text();
    case SetupInput::Password: return m_password->text();
    case SetupInput::ReadAddress: return m_readAddress->text();
    }
    return {};
}

QLabel *TfrmSetup::statusOf(SetupOperation operation) const { return m_status[std::size_t(operation)]; }

// WindowText colours the label's text: green for OK and empty statuses, red for failures.
void TfrmSetup::showStatus(QLabel *label, const QString &text, bool ok)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ok ? kGreen : kRed);
    label->setPalette(palette);
    label->setText(text);
}

void TfrmSetup::started(SetupOperation operation)
{
    // The status is empty and green while the operation runs.
    showStatus(statusOf(operation), QString(), true);
    if (operation == SetupOperation::Information)
        for (QLineEdit *field : m_infoFields)
            field->clear();
    // repaint paints at once instead of queueing an update, so the cleared status and fields show
    // before the operation goes on within this same call.
    repaint();
}

void TfrmSetup::calibrationCleared()
{
    // All twelve are emptied before the new values arrive in finished.
    for (QLineEdit *edit : m_calibration)
        edit->clear();
}

void TfrmSetup::busy(bool on) { m_busyCursor.set(on); }

void TfrmSetup::showInformation(const MeterInfoTexts &t)
{
    // Rows follow kInfoFields, not the member order of MeterInfoTexts: the serial number is sixth
    // and the power-off time is last.
    const QString texts[] = {t.version,   t.meterTime,  t.interval,   t.dataSets,   t.memoryAvailable, t.serialNumber,
                             t.alarm,     t.high,       t.low,        t.thermoType, t.t1MinusT2,       t.offsets[0],
                             t.offsets[1], t.offsets[2], t.offsets[3], t.powerOff};
    for (std::size_t i = 0; i < m_infoFields.size(); ++i)
        m_infoFields[i]->setText(texts[i]);
}

void TfrmSetup::message(const QString &text) { m_context.dialogs.message(this, text); }

void TfrmSetup::finished(const SetupResult &result)
{
    QLabel *label = statusOf(result.operation);
    // Interval and EEPROM failures show a plain Fail. The others add the code, for example Fail
    // code=5.
    const bool showsCode = result.operation != SetupOperation::Interval
                           && result.operation != SetupOperation::EepromWrite
                           && result.operation != SetupOperation::EepromRead;
    switch (result.status) {
    case SetupStatus::Ok:
        showStatus(label, qs(text::ok), true);
        // The result's decoded values are shown when present; an Ok result without any only
        // changes the status.
        if (result.information)
            showInformation(*result.information);
        if (result.calibration)
            for (std::size_t i = 0; i < m_calibration.size(); ++i)
                m_calibration[i]->setText(calibrationText((*result.calibration)[i]));
        if (result.eepromValue)
            m_readData->setText(QString::number(*result.eepromValue));
        break;
    case SetupStatus::Failed:
        showStatus(label, showsCode ? qs(text::failCode) + QString::number(result.code) : qs(text::fail), false);
        // A failed read leaves no old value in the data field.
        if (result.operation == SetupOperation::EepromRead)
            m_readData->clear();
        break;
    case SetupStatus::LinkBusy: showStatus(label, qs(text::fail), false); break;
    // Refusals open a message and leave the status label untouched here.
    case SetupStatus::InvalidInput: message(qs(text::invalidInput)); break;
    case SetupStatus::PasswordError: message(qs(text::passwordError)); break;
    case SetupStatus::NotAnInteger: message(qs(text::notAnInteger).arg(result.text)); break;
    }
}

QWidget *createSetupWindow(WindowContext &context)
{
    auto *setup = new TfrmSetup(context);
    QMdiSubWindow *sub = context.host.addChild(setup);
    sub->setWindowTitle(setup->windowTitle());
    sub->resize(sub->sizeHint());
    const QSize client = context.host.clientSize();
    // The frame is centred in the host's client area, clamped at 0: a 500-wide frame in an
    // 800-wide area goes to x 150, and a 900-wide one goes to 0.
    sub->move(std::max((client.width() - sub->width()) / 2, 0), std::max((client.height() - sub->height()) / 2, 0));
    sub->show();
    // Returns the setup window, not its MDI frame.
    return setup;
}

} // namespace qx
