/*
 * Reads language names and their resource texts from a sectioned text file and looks them up with
 * a fallback to the caller's own text. After loading, both setLanguageIndex() and setActive() must
 * be called before a translated text can appear.
 */
#include "ui/Localizer.h"
#include "core/Exceptions.h"
#include <QFile>
#include <QMap>

namespace korva::ui {

Localizer &Localizer::instance()
{
    static Localizer localizer;
    return localizer;
}

void Localizer::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw korva::Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const QString content = QString::fromUtf8(f.readAll());
    if (f.error() != QFileDevice::NoError)
        throw korva::Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()));
    // Results are collected in locals and stored at the end, so a file that fails to read leaves
    // the earlier texts in place. QMap sorts by number: keys 0 and 5 end up at indexes 0 and 1.
    QMap<int, QString> languages;
    QHash<QString, QHash<QString, QString>> texts;
    QString section;
    for (QString line : content.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        // Spaces after the equals sign stay in a resource text; those at the line's end were
        // already trimmed.
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1);
        if (section.compare(QLatin1String("Languages"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int i = key.toInt(&ok);
            if (ok) languages.insert(i, value.trimmed());
        } else {
            texts[section].insert(key, value);
        }
    }
    m_languages = languages.values();
    m_texts = std::move(texts);
    m_index = -1;
    m_active = false;
}

void Localizer::setLanguageIndex(int index)
{
    m_index = index;
}

QString Localizer::text(const QString &resource, const QString &builtIn) const
{
    // The index is checked here because setLanguageIndex() accepts any number.
    if (!m_active || m_index < 0 || m_index >= m_languages.size()) return builtIn;
    const auto lang = m_texts.constFind(m_languages.at(m_index));
    if (lang == m_texts.constEnd()) return builtIn;
    return lang->value(resource, builtIn);
}

} // namespace korva::ui
