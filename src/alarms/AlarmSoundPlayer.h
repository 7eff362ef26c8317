// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm's sound as the program plays it: the short sound it ships, again and again
// until the alarm is acknowledged; the system bell every two seconds where there is no
// audio output.
#include "AlarmActions.h"

#include <QObject>
#include <memory>

class QSoundEffect;
class QTimer;

namespace qx {

class AlarmSoundPlayer final : public QObject, public AlarmSound {
    Q_OBJECT
public:
    explicit AlarmSoundPlayer(QObject *parent = nullptr);
    ~AlarmSoundPlayer() override;

    void start() override;
    void stop() override;
    bool playing() const { return m_playing; }

private:
    QSoundEffect *m_effect = nullptr; // none without an audio output
    QTimer *m_bell;
    bool m_playing = false;
};

} // namespace qx
