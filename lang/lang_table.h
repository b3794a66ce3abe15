#pragma once

#include "lang/text_names.h"

#include <QHash>
#include <QString>

#include <variant>

namespace qv::lang {

// The smallest table the program can work with: it looks up blocks 72 to 74 and
// entries up to 44 (block 72).
inline constexpr int kMinMaxBlock = 74;
inline constexpr int kMinMaxEntry = 44;

// Texts by block (0..maxBlock), entry (0..maxEntry) and language (0..languages).
// Only the texts actually set are stored, so a header that declares a huge table
// costs nothing until the file fills it.
class LangTable {
public:
    LangTable();
    LangTable(int maxBlock, int maxEntry, int languages);

    int maxBlock() const { return m_maxBlock; }
    int maxEntry() const { return m_maxEntry; }
    int languages() const { return m_languages; }

    // Empty text outside the bounds or where nothing was set.
    QString at(int block, int entry, int language) const;
    // Ignored outside the bounds; an empty text clears the cell.
    void set(int block, int entry, int language, const QString& text);
    // Changes whenever a text is set; a copy has its original's. Who keeps
    // texts looked up from the table looks them up again when it changes.
    quint64 revision() const { return m_revision; }

private:
    bool contains(int block, int entry, int language) const;
    static quint64 key(int block, int entry, int language);

    int m_maxBlock = -1;
    int m_maxEntry = -1;
    int m_languages = -1;
    QHash<quint64, QString> m_texts;
    quint64 m_revision;
};

struct Language {
    LangTable table;
    qint16 index = 0;
    QString text(int block, int entry) const { return table.at(block, entry, index); }
    QString text(TextName name) const { return text(name.block, name.entry); }
};

// The full text of the message box that reports a language file that cannot be used.
struct LoadError {
    QString message;
};

// Reads the language file at `path` (UTF-16 LE with mark; four header lines, then
// blocks 0..MaxBlock of tagged groups closed by END). Any failure comes back as a
// LoadError; nothing is shown here.
std::variant<Language, LoadError> InitIdioma(const QString& path);

}  // namespace qv::lang
