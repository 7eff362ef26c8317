// SPDX-License-Identifier: GPL-3.0-or-later
#include "TfrmAbout.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qx {

// Translatable texts are bound through m_texts to a widget property, so retranslate can set them
// again on a language change. "QX736", the version and "OK" are set once and stay untranslated.
TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmAbout");
    m_texts.bind(this, "windowTitle", QT_TRANSLATE_NOOP("TfrmAbout", "A propos"));
    // Stays on top so that, as a splash, it is not hidden by the main window coming up; it has no
    // minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 20);
    layout->setSpacing(14);

    auto *title = m_texts.bind(new QLabel(this), "text", QT_TRANSLATE_NOOP("TfrmAbout", "Logiciel thermomètre 4 voies"));
    title->setObjectName("lblTitle");
    QFont f = title->font();
    f.setBold(true);
    f.setItalic(true);
    // The title is 1.6 times the default size, so a 10 pt font becomes 16 pt.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    title->setFont(f);
    title->setStyleSheet("color: blue;");
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *product = new QLabel("QX736", this);
    product->setObjectName("lblProduct");
    product->setAlignment(Qt::AlignCenter);
    layout->addWidget(product);

    auto *version = new QLabel(versionText(), this);
    version->setObjectName("lblVersion");
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);

    // The program links QCustomPlot, which is GPL-3.0-or-later: so is the whole.
    auto *licence = m_texts.bind(new QLabel(this), "text",
                                 QT_TRANSLATE_NOOP("TfrmAbout", "Licence : GNU GPL version 3 ou ultérieure (GPL-3.0-or-later)"));
    licence->setObjectName("lblLicence");
    licence->setAlignment(Qt::AlignCenter);
    layout->addWidget(licence);

    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("btnOK");
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_ok, 0, Qt::AlignCenter);
    // The dialog takes the layout's size hint as its fixed size, so it follows its texts and
    // cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfrmAbout::versionText() { return QStringLiteral("Version: ") + QStringLiteral(QX736_VERSION); }

void TfrmAbout::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_texts.retranslate();
    QDialog::changeEvent(event);
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    // The size is settled first so that rect() is final when centring. On a 1920×1080 screen, a
    // 400×300 box has rect().center() at (199,149), and the geometry centre (959,539) moves it to
    // (760,390).
    adjustSize();
    // Centred on the parent's screen, or on the primary screen when there is no parent; without
    // either it stays where it is.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmAbout::showAsSplash()
{
    // The OK button is hidden, the box is painted at once, and pending events are processed
    // without user input. The splash appears before app.exec() runs, and clicks on it are not
    // handled meanwhile.
    m_ok->hide();
    show();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qx
