// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowContext.h"

#include "Pictures.h"

#include <QPrinter>

namespace qx {

void Glyphs::load(int count, qreal ratio)
{
    clear();
    for (int i = 0; i < count; ++i) {
        const QPixmap p = loadPicture(QString(":/LCD%1").arg(i), ratio);
        if (p.isNull())
            break;
        large.push_back(p);
    }
    for (int i = 0; i < count; ++i) {
        const QPixmap p = loadPicture(QString(":/LCDS%1").arg(i), ratio);
        if (p.isNull())
            break;
        small.push_back(p);
    }
}

void Glyphs::clear()
{
    large.clear();
    small.clear();
}

ProgramPrinter::ProgramPrinter() = default;
ProgramPrinter::~ProgramPrinter() = default;

QPrinter &ProgramPrinter::printer()
{
    // Made on first use: finding the system's printers takes time that start-up need not spend.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

} // namespace qx
