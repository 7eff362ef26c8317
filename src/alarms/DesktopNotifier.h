// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Alarms as desktop notifications, apart from the other actions so that only the program
// loads D-Bus: an unattended recorder has no desktop to tell.
#include "AlarmActions.h"

#include <QDBusConnection>
#include <QObject>

namespace qx {

// The freedesktop notification service on a D-Bus. The call never waits: when no service
// answers within the time-out, or there is no bus, `failed` says why.
class DesktopNotifier final : public QObject, public AlarmNotifier {
    Q_OBJECT
public:
    static constexpr int kReplyTimeoutMs = 3000;

    explicit DesktopNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    void notify(const QString &summary, const QString &body) override;

signals:
    void delivered(uint id);
    void failed(const QString &why);

private:
    QDBusConnection m_bus;
};

} // namespace qx
