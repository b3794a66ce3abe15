#include "lang/unicode_reader.h"

#include <QFileInfo>

namespace qv::lang {

namespace {
constexpr qsizetype kChunk = 64 * 1024;
constexpr char16_t kByteOrderMark = 0xFEFF;
}  // namespace

bool UnicodeFile::open(const QString& path)
{
    close();
    // A missing file is never created; a FIFO or a device, which may never
    // answer an open or a read, is not opened at all.
    if (!QFileInfo(path).isFile())
        return false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_eof = false;
    return true;
}

void UnicodeFile::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_buffer.clear();
    m_pos = 0;
    m_eof = true;
}

void UnicodeFile::fill(qsizetype bytes)
{
    while (!m_eof && m_buffer.size() - m_pos < bytes) {
        // Drop what was consumed before growing the buffer.
        if (m_pos > 0) {
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        const QByteArray chunk = m_file.read(kChunk);
        if (chunk.isEmpty())
            m_eof = true;
        else
            m_buffer.append(chunk);
    }
}

bool UnicodeFile::atEnd() const
{
    if (m_buffer.size() - m_pos >= 2)
        return false;
    if (m_eof || !m_file.isOpen())
        return true;
    // Buffer nearly drained: ask the file how much is left.
    return (m_buffer.size() - m_pos) + (m_file.size() - m_file.pos()) < 2;
}

bool UnicodeFile::readUnit(char16_t& unit)
{
    fill(2);
    const qsizetype left = m_buffer.size() - m_pos;
    if (left < 2) {
        m_pos += left;  // a single trailing byte is dropped
        return false;
    }
    const auto lo = static_cast<unsigned char>(m_buffer[m_pos]);
    const auto hi = static_cast<unsigned char>(m_buffer[m_pos + 1]);
    m_pos += 2;
    unit = static_cast<char16_t>(hi * 256 + lo);
    return true;
}

QString OpenUnicode(const QString& path, UnicodeFile& handle)
{
    if (!handle.open(path))
        return QStringLiteral("0");
    handle.fill(2);
    const qsizetype left = handle.m_buffer.size() - handle.m_pos;
    const auto byteAt = [&](qsizetype i) -> unsigned {
        return i < left ? static_cast<unsigned char>(handle.m_buffer[handle.m_pos + i]) : 0u;
    };
    const unsigned value = byteAt(1) * 256 + byteAt(0);
    handle.m_pos += std::min<qsizetype>(left, 2);
    if (value == kByteOrderMark)
        return QStringLiteral("OK");
    return QString::number(value);
}

QString LineInputUnicode(UnicodeFile& handle)
{
    QString line;
    if (!handle.isOpen())
        return line;
    char16_t unit = 0;
    while (handle.readUnit(unit)) {
        if (unit == u'\n')
            break;
        if (unit == u'\r')
            continue;
        line.append(QChar(unit));
    }
    return line;
}

}  // namespace qv::lang
