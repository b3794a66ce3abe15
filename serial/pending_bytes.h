#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qv::serial {

// Received bytes waiting to be read, taken from the front. Taking a reply
// does not copy what stays behind it: the consumed front is dropped only
// once it outweighs the rest, so a run of takes costs what they take.
class PendingBytes {
public:
    qsizetype size() const { return m_data.size() - m_start; }
    bool isEmpty() const { return size() == 0; }
    QByteArrayView view() const { return QByteArrayView(m_data).sliced(m_start); }

    void append(QByteArrayView bytes) { m_data.append(bytes); }
    void clear();
    // Index of the first byte `c` from the front, or -1.
    qsizetype indexOf(char c) const;
    // Removes and returns the first `count` bytes.
    QByteArray take(qsizetype count);

private:
    QByteArray m_data;
    qsizetype m_start = 0;
};

}  // namespace qv::serial
