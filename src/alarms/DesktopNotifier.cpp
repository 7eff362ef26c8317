// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

namespace qx {

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {}

void DesktopNotifier::notify(const QString &summary, const QString &body)
{
    // Without a bus, `failed` is still emitted from the event loop rather than inside notify(), so
    // a caller sees it the same way as a late D-Bus reply and may connect after calling.
    if (!m_bus.isConnected()) {
        const QString why = m_bus.lastError().isValid() ? m_bus.lastError().message() : QStringLiteral("no session bus");
        QTimer::singleShot(0, this, [this, why] { emit failed(why); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    // Arguments in the order of the freedesktop Notify call: application name, replaces-id 0 for a
    // new notification, icon, summary, body, no actions, critical urgency (2) as a hint, and -1
    // for the server's default expiry.
    call << QStringLiteral("QX736") << uint(0) << QStringLiteral("qx736") << summary << body << QStringList()
         << QVariantMap{{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))}} << int(-1);
    // The call does not block; after kReplyTimeoutMs without an answer the reply comes back as an
    // error and ends in `failed`.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            emit failed(reply.error().message());
        else
            emit delivered(reply.value());
        // The watcher, parented to the notifier, is freed once its one reply has been handled.
        w->deleteLater();
    });
}

} // namespace qx
