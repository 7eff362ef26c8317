// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmSoundPlayer.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>

namespace qx {

// The bell timer beeps every two seconds once started; the looping sound effect is made only when
// some audio output exists, so m_effect stays null otherwise.
AlarmSoundPlayer::AlarmSoundPlayer(QObject *parent) : QObject(parent), m_bell(new QTimer(this))
{
    m_bell->setInterval(2000);
    connect(m_bell, &QTimer::timeout, this, [] { QApplication::beep(); });
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        m_effect = new QSoundEffect(this);
        m_effect->setSource(QUrl(QStringLiteral("qrc:/alarm.wav")));
        m_effect->setLoopCount(QSoundEffect::Infinite);
    }
}

AlarmSoundPlayer::~AlarmSoundPlayer() = default;

void AlarmSoundPlayer::start()
{
    if (m_playing)
        return;
    m_playing = true;
    // Falls back to the bell when there is no effect or the sound could not be loaded; it beeps at
    // once because the timer's first tick comes two seconds later.
    if (m_effect && m_effect->status() != QSoundEffect::Error) {
        m_effect->play();
    } else {
        QApplication::beep();
        m_bell->start();
    }
}

// Stops whichever of the two is running and may be called when nothing plays.
void AlarmSoundPlayer::stop()
{
    m_playing = false;
    m_bell->stop();
    if (m_effect)
        m_effect->stop();
}

} // namespace qx
