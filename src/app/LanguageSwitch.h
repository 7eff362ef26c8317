// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place that sets the interface language: the program's translation and Qt's own
// (so message box buttons read Oui, Yes or Ja), then every open window sets its texts again.
// Numbers and dates are left to the user's locale: QLocale's default is never touched.
#include "core/Language.h"

#include <memory>

class QTranslator;

namespace qx {

class LanguageSwitch {
public:
    LanguageSwitch();
    ~LanguageSwitch();
    LanguageSwitch(const LanguageSwitch &) = delete;
    LanguageSwitch &operator=(const LanguageSwitch &) = delete;

    // Puts the translations of `language` in place of the ones before; every widget has had
    // its QEvent::LanguageChange when this returns.
    void apply(Language language);
    Language language() const { return m_language; }

private:
    Language m_language = kDefaultLanguage;
    std::unique_ptr<QTranslator> m_program; // none for French, the program's own language
    std::unique_ptr<QTranslator> m_qt;
};

} // namespace qx
