#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qv::lang {

// An open UTF-16 LE text file, read as 16-bit code units. The file is read in
// chunks into a private buffer, so reading a line does not hit the file per
// code unit.
class UnicodeFile {
public:
    UnicodeFile() = default;
    UnicodeFile(const UnicodeFile&) = delete;
    UnicodeFile& operator=(const UnicodeFile&) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    // True when no complete code unit is left (a single trailing byte counts as
    // nothing left).
    bool atEnd() const;
    void close();

private:
    friend QString OpenUnicode(const QString& path, UnicodeFile& handle);
    friend QString LineInputUnicode(UnicodeFile& handle);

    bool open(const QString& path);
    // Next code unit; false when fewer than two bytes are left (a lone last
    // byte is consumed and dropped).
    bool readUnit(char16_t& unit);
    // Makes at least `bytes` bytes available in the buffer if the file has them.
    void fill(qsizetype bytes);

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
};

// Opens `path` for reading and checks the byte-order mark. Returns "OK" for the
// bytes FF FE, else the decimal value of the first two bytes (second * 256 +
// first, missing bytes counting as 0). A missing or unreadable file, and
// anything that is not a regular file (a folder, a FIFO, a device), gives "0";
// nothing is created. The read position is left behind the two bytes.
QString OpenUnicode(const QString& path, UnicodeFile& handle);

// Reads the next line: code units up to the next LF (consumed, not returned),
// with every CR dropped. At the end of the file returns "" for ever.
QString LineInputUnicode(UnicodeFile& handle);

}  // namespace qv::lang
