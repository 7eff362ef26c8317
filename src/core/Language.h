// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface languages the program speaks. French is the program's own: its texts are
// written in French, English and German come from the translation files.
#include <QString>
#include <optional>

namespace qx {

enum class Language { French, English, German };
inline constexpr Language kDefaultLanguage = Language::French;
inline constexpr Language kLanguages[] = {Language::French, Language::English, Language::German};

// "fr", "en", "de": on the command line, in the settings and in the translation files' names.
inline QString languageCode(Language language)
{
    switch (language) {
    case Language::English:
        return QStringLiteral("en");
    case Language::German:
        return QStringLiteral("de");
    case Language::French:
        break;
    }
    return QStringLiteral("fr");
}

// The language of a code (any case); none for anything else.
inline std::optional<Language> languageFromCode(const QString &code)
{
    for (Language l : kLanguages)
        if (code.compare(languageCode(l), Qt::CaseInsensitive) == 0)
            return l;
    return std::nullopt;
}

} // namespace qx
