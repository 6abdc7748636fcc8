#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace korva::ui {

// Texts of the grid and editor controls in another language, read from an INI
// file (UTF-8):
//
//   [Languages]            languages in file order, index = 0, 1, ...
//   0=English
//   1=Português
//   [Português]            one section per language: resource name = text
//   GridNoDataInfoText=<Sem dados para exibir>
//
// Until it is active, text() returns each control's built-in text.
class Localizer {
public:
    // Raises korva::Exception naming the file when it cannot be read.
    void loadFromFile(const QString &path);
    QStringList languages() const { return m_languages; }
    void setLanguageIndex(int index);
    int languageIndex() const { return m_index; }
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    QString text(const QString &resource, const QString &builtIn) const;

    static Localizer &instance();

private:
    QStringList m_languages;
    QHash<QString, QHash<QString, QString>> m_texts; // language name -> resource -> text
    int m_index = -1;
    bool m_active = false;
};

} // namespace korva::ui
