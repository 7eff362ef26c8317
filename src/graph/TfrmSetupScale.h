// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The minimum and maximum of the Y axis of each channel, as whole numbers.
#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;

namespace qx {

class TfrmSetupScale : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetupScale(QWidget *parent = nullptr);
    QLineEdit *minEdit(int channel) const { return m_min[std::size_t(channel)]; }
    QLineEdit *maxEdit(int channel) const { return m_max[std::size_t(channel)]; }
    QCheckBox *saveBox() const { return m_save; }

private:
    std::array<QLineEdit *, 4> m_min{};
    std::array<QLineEdit *, 4> m_max{};
    QCheckBox *m_save;
};

} // namespace qx
