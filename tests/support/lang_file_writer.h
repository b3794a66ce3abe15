#pragma once

#include <QString>

namespace qv::test {

// Writes `text` as UTF-16 little-endian, optionally behind the byte-order mark.
// Line ends are written exactly as they stand in `text`.
void writeUtf16Le(const QString& path, const QString& text, bool withBom = true);

// A complete, valid language file text (LF line ends): header (current language,
// 74, 44, languages), then blocks 0..74. Blocks 72 (entries 0-44), 73 (0-24) and
// 74 (0-19) are filled, every other block is empty. Each text names its own
// block, entry and language: language 2 of entry 7 of block 72 is "72/07/2".
QString numberedLanguageSource(int languages = 2, int current = 2);

}  // namespace qv::test
