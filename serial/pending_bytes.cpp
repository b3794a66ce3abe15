#include "serial/pending_bytes.h"

namespace qv::serial {

void PendingBytes::clear()
{
    m_data.clear();
    m_start = 0;
}

qsizetype PendingBytes::indexOf(char c) const
{
    const qsizetype at = m_data.indexOf(c, m_start);
    return at < 0 ? -1 : at - m_start;
}

QByteArray PendingBytes::take(qsizetype count)
{
    count = qBound<qsizetype>(0, count, size());
    QByteArray front = m_data.mid(m_start, count);
    m_start += count;
    if (m_start == m_data.size()) {
        clear();
    } else if (m_start > m_data.size() / 2) {
        m_data.remove(0, m_start);
        m_start = 0;
    }
    return front;
}

}  // namespace qv::serial
