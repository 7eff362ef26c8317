// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts a window shows follow the interface language. Each window keeps its texts in
// one table, marked QT_TRANSLATE_NOOP("Context", "...") so lupdate finds them, and binds
// each to the property of the widget or action that shows it. When the language changes
// the window's changeEvent calls retranslate() and every bound text is set again.
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QVariant>

namespace qx {

class TranslatedTexts {
public:
    // `context` is the one the table's QT_TRANSLATE_NOOP marks use.
    explicit TranslatedTexts(const char *context) : m_context(context) {}

    // The translation of `source` in the current language.
    QString text(const char *source) const { return QCoreApplication::translate(m_context, source); }

    // Shows `source` in `property` of `object` ("text", "toolTip", "windowTitle", "title")
    // now and after every retranslate(). Returns `object`, so a widget can be made in place.
    template <class T>
    T *bind(T *object, const char *property, const char *source)
    {
        m_bindings.append({object, property, source});
        apply(m_bindings.constLast());
        return object;
    }

    void retranslate() const
    {
        for (const Binding &b : m_bindings)
            apply(b);
    }

private:
    struct Binding {
        QPointer<QObject> object;
        const char *property;
        const char *source;
    };
    void apply(const Binding &b) const
    {
        if (b.object)
            b.object->setProperty(b.property, text(b.source));
    }

    const char *m_context;
    QList<Binding> m_bindings;
};

} // namespace qx
