// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in kept in memory until the queue on disk is merged: nothing survives a restart.
#pragma once
#include <QByteArray>
#include <QString>
#include <deque>
namespace qx {
struct QueuedMessage { quint64 sequence = 0; QByteArray payload; };
class PublishQueue {
public:
    struct Dropped { quint64 first = 0, last = 0; qint64 count = 0; };
    bool open(const QString &, qint64 bound) { m_bound = bound; return true; }
    void close() {}
    bool push(quint64 sequence, const QByteArray &payload) {
        while (qint64(m_q.size()) >= m_bound) { auto &f = m_q.front(); if (!m_d.count) m_d.first = f.sequence; m_d.last = f.sequence; ++m_d.count; m_acked = f.sequence; m_q.pop_front(); }
        m_q.push_back({sequence, payload}); m_last = sequence; return true; }
    bool next(quint64 after, QueuedMessage &out) { for (auto &m : m_q) if (m.sequence > after) { out = m; return true; } return false; }
    void acknowledge(quint64 s) { while (!m_q.empty() && m_q.front().sequence <= s) { m_acked = m_q.front().sequence; m_q.pop_front(); } }
    quint64 acknowledgedThrough() const { return m_acked; }
    quint64 lastSequence() const { return m_last; }
    qint64 pending() const { return qint64(m_q.size()); }
    qint64 bound() const { return m_bound; }
    Dropped takeDropped() { Dropped d = m_d; m_d = {}; return d; }
    QString error() const { return {}; }
    QString warning() const { return {}; }
    bool sync() { return true; }
private:
    std::deque<QueuedMessage> m_q; quint64 m_acked = 0, m_last = 0; qint64 m_bound = 1; Dropped m_d;
};
}
