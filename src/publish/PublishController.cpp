// SPDX-License-Identifier: GPL-3.0-or-later
#include "PublishController.h"

#include "TfrmPublish.h"
#include "core/Settings.h"
#include "ui/Dialogs.h"
#include "ui/WindowContext.h"
#include "ui/WindowHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace qx {

namespace {

// The context matches the QT_TRANSLATE_NOOP marks below. The marks let the French source strings
// be collected, and this call looks up their translation at run time.
QString translated(const char *text) { return QCoreApplication::translate("PublishController", text); }

} // namespace

PublishIndicator::PublishIndicator(QWidget *parent) : QLabel(parent)
{
    setObjectName("lblPublish");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // The label stays hidden until setStatus() first receives a status other than Off.
    setVisible(false);
}

QString PublishIndicator::text(const PublishStatus &s)
{
    switch (s.kind) {
    case PublishStatus::Off:
        return translated(QT_TRANSLATE_NOOP("PublishController", "MQTT : arrêté"));
    case PublishStatus::NoMeter:
        return translated(QT_TRANSLATE_NOOP("PublishController", "MQTT : en attente de l'appareil"));
    case PublishStatus::Failed:
        // Failed and Waiting carry a reason, which fills %1. The other kinds ignore it.
        return translated(QT_TRANSLATE_NOOP("PublishController", "MQTT : impossible (%1)")).arg(s.reason);
    case PublishStatus::Connecting:
        return translated(QT_TRANSLATE_NOOP("PublishController", "MQTT : connexion au courtier…"));
    case PublishStatus::Connected:
        return translated(QT_TRANSLATE_NOOP("PublishController", "MQTT : connecté"));
    case PublishStatus::Waiting:
        return translated(QT_TRANSLATE_NOOP("PublishController", "MQTT : en attente du courtier (%1)")).arg(s.reason);
    }
    return {};
}

void PublishIndicator::setStatus(const PublishStatus &status)
{
    m_status = status;
    // m_used only ever turns on. Once any state but Off has been shown, the label stays visible,
    // so a later Off is shown as well.
    m_used = m_used || status.kind != PublishStatus::Off;
    showText();
    setVisible(m_used);
}

void PublishIndicator::showText()
{
    // A long reason is cut short here (to a quarter of the window at most) so the
    // connection panel keeps its room; the hint holds it whole.
    const QString whole = text(m_status);
    setToolTip(whole);
    // For example, a 1000 px window allows 250 px, and a 2000 px window is capped at
    // kMaxTextWidth, 360 px.
    const int room = std::min(kMaxTextWidth, window()->width() / 4);
    QLabel::setText(fontMetrics().elidedText(whole, Qt::ElideRight, room));
}

void PublishIndicator::changeEvent(QEvent *event)
{
    // A language change alters the translated text, and a font change alters how much fits in the
    // room, so both rebuild the label.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        showText();
    QLabel::changeEvent(event);
}

PublishController::PublishController(WindowContext &context, SettingsStore &store, QObject *parent)
    : QObject(parent), m_context(context), m_store(store), m_publishing(context.session)
{
    setObjectName("Publishing");
}

PublishController::~PublishController() { m_publishing.stop(); }

void PublishController::start() { m_publishing.apply(m_context.settings.mqtt, m_context.folders.data); }

void PublishController::editSettings()
{
    TfrmPublish dialog(m_context.settings.mqtt, m_context.dialogs, m_context.host.frameWindow());
    if (m_context.dialogs.execDialog(dialog) != QDialog::Accepted)
        return;
    // The dialog may yield no settings even when accepted; then nothing is saved or applied.
    if (const auto settings = dialog.settings())
        setSettings(*settings);
}

void PublishController::setSettings(const MqttSettings &settings)
{
    m_context.settings.mqtt = settings;
    // A failed save is only shown in the status bar. The new settings are still put to work for
    // this run.
    const QString failed = m_store.save(m_context.settings);
    if (!failed.isEmpty())
        m_context.host.showStatus(failed);
    m_publishing.apply(settings, m_context.folders.data);
}

} // namespace qx
