// SPDX-License-Identifier: GPL-3.0-or-later
#include "LanguageSwitch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qx {

namespace {

QLocale::Language qtLanguage(Language language)
{
    switch (language) {
    case Language::English:
        return QLocale::English;
    case Language::German:
        return QLocale::German;
    case Language::French:
        break;
    }
    return QLocale::French;
}

} // namespace

LanguageSwitch::LanguageSwitch() = default;

LanguageSwitch::~LanguageSwitch()
{
    // The translators leave the application as they are destroyed.
    m_program.reset();
    m_qt.reset();
}

void LanguageSwitch::apply(Language language)
{
    m_language = language;
    if (m_program)
        QCoreApplication::removeTranslator(m_program.get());
    if (m_qt)
        QCoreApplication::removeTranslator(m_qt.get());
    m_program.reset();
    m_qt.reset();

    if (language != Language::French) {
        // Built into the program from resources/translations.
        auto program = std::make_unique<QTranslator>();
        if (program->load(QStringLiteral("qx736_") + languageCode(language), QStringLiteral(":/i18n"))) {
            m_program = std::move(program);
            QCoreApplication::installTranslator(m_program.get());
        }
    }
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QLocale(qtLanguage(language)), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        m_qt = std::move(qt);
        QCoreApplication::installTranslator(m_qt.get());
    }
    // The application posts the change to every window: deliver it now, so every open
    // window speaks the new language as soon as the choice is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

} // namespace qx
