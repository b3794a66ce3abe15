#include "lang/lang_table.h"

#include <algorithm>
#include <atomic>

namespace qv::lang {

namespace {

// Revisions are unique among all tables of the process, so that one table
// put in the place of another is not taken for it.
quint64 nextRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

}  // namespace

LangTable::LangTable() : m_revision(nextRevision())
{}

namespace {
// Each index is packed into 21 bits of the hash key; the file itself declares
// 16-bit sizes, far below this.
constexpr int kIndexLimit = (1 << 21) - 1;
int bounded(int size)
{
    return std::clamp(size, -1, kIndexLimit);
}
}  // namespace

LangTable::LangTable(int maxBlock, int maxEntry, int languages)
    : m_maxBlock(bounded(maxBlock)), m_maxEntry(bounded(maxEntry)), m_languages(bounded(languages)),
      m_revision(nextRevision())
{}

bool LangTable::contains(int block, int entry, int language) const
{
    return block >= 0 && block <= m_maxBlock && entry >= 0 && entry <= m_maxEntry &&
           language >= 0 && language <= m_languages;
}

quint64 LangTable::key(int block, int entry, int language)
{
    return (quint64(quint32(block)) << 42) | (quint64(quint32(entry)) << 21) |
           quint64(quint32(language));
}

QString LangTable::at(int block, int entry, int language) const
{
    if (!contains(block, entry, language))
        return {};
    return m_texts.value(key(block, entry, language));
}

void LangTable::set(int block, int entry, int language, const QString& text)
{
    if (!contains(block, entry, language))
        return;
    m_revision = nextRevision();
    if (text.isEmpty())
        m_texts.remove(key(block, entry, language));
    else
        m_texts.insert(key(block, entry, language), text);
}

}  // namespace qv::lang
