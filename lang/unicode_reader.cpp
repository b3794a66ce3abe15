#include "lang/unicode_reader.h"

namespace qv::lang {

namespace {
constexpr qsizetype kChunk = 64 * 1024;
constexpr char16_t kByteOrderMark = 0xFEFF;
}  // namespace

bool UnicodeFile::open(const QString& path)
{
    close();
    // QFile::exists first, so that a missing file is never created.
    if (!QFile::exists(path))
        return false;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    eof_ = false;
    return true;
}

void UnicodeFile::close()
{
    if (file_.isOpen())
        file_.close();
    buffer_.clear();
    pos_ = 0;
    eof_ = true;
}

void UnicodeFile::fill(qsizetype bytes)
{
    while (!eof_ && buffer_.size() - pos_ < bytes) {
        // Drop what was consumed before growing the buffer.
        if (pos_ > 0) {
            buffer_.remove(0, pos_);
            pos_ = 0;
        }
        const QByteArray chunk = file_.read(kChunk);
        if (chunk.isEmpty())
            eof_ = true;
        else
            buffer_.append(chunk);
    }
}

bool UnicodeFile::atEnd() const
{
    if (buffer_.size() - pos_ >= 2)
        return false;
    if (eof_ || !file_.isOpen())
        return true;
    // Buffer nearly drained: ask the file how much is left.
    return (buffer_.size() - pos_) + (file_.size() - file_.pos()) < 2;
}

bool UnicodeFile::readUnit(char16_t& unit)
{
    fill(2);
    const qsizetype left = buffer_.size() - pos_;
    if (left < 2) {
        pos_ += left;  // a single trailing byte is dropped
        return false;
    }
    const auto lo = static_cast<unsigned char>(buffer_[pos_]);
    const auto hi = static_cast<unsigned char>(buffer_[pos_ + 1]);
    pos_ += 2;
    unit = static_cast<char16_t>(hi * 256 + lo);
    return true;
}

QString OpenUnicode(const QString& path, UnicodeFile& handle)
{
    if (!handle.open(path))
        return QStringLiteral("0");
    handle.fill(2);
    const qsizetype left = handle.buffer_.size() - handle.pos_;
    const auto byteAt = [&](qsizetype i) -> unsigned {
        return i < left ? static_cast<unsigned char>(handle.buffer_[handle.pos_ + i]) : 0u;
    };
    const unsigned value = byteAt(1) * 256 + byteAt(0);
    handle.pos_ += std::min<qsizetype>(left, 2);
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
