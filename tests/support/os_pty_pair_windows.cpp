// Windows: the instrument's side is the second COM port of a null-modem pair.
#include "tests/support/pty_pair.h"

#include <QStringList>

#include <windows.h>

namespace qv::test {

namespace {

HANDLE handleOf(qintptr h)
{
    return reinterpret_cast<HANDLE>(h);
}

}  // namespace

PtyPair::PtyPair()
{
    const QStringList names = qEnvironmentVariable("QV_TEST_COM_PAIR").split(u',');
    if (names.size() != 2)
        return;
    const QString farName = QStringLiteral("\\\\.\\") + names[1].trimmed();
    const HANDLE port =
        CreateFileW(reinterpret_cast<const wchar_t*>(farName.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return;
    // Raw bytes both ways, no flow control of its own, DTR and RTS up.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(port, &dcb);
    const bool built = BuildCommDCBW(L"baud=9600 parity=n data=8 stop=1 xon=off odsr=off octs=off "
                                     L"dtr=on rts=on idsr=off",
                                     &dcb);
    dcb.fParity = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    // Reads return at once with what is there; a write waits up to 5 s.
    COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 5000};
    if (!built || !SetCommState(port, &dcb) || !SetCommTimeouts(port, &timeouts)) {
        CloseHandle(port);
        return;
    }
    m_master = reinterpret_cast<qintptr>(port);
    m_slaveName = QStringLiteral("\\\\.\\") + names[0].trimmed();
    PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
    readAvailable();
}

PtyPair::~PtyPair()
{
    closeMaster();
}

bool PtyPair::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        if (!WriteFile(handleOf(m_master), bytes.constData() + done, DWORD(bytes.size() - done), &n,
                       nullptr) ||
            n == 0)
            return false;
        done += qsizetype(n);
    }
    return true;
}

QByteArray PtyPair::readAvailable()
{
    QByteArray all;
    char chunk[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(handleOf(m_master), chunk, sizeof chunk, &n, nullptr) || n == 0)
            break;
        all.append(chunk, qsizetype(n));
    }
    return all;
}

// The pair itself stays: only the instrument lets go of its port.
void PtyPair::closeMaster()
{
    if (m_master != -1)
        CloseHandle(handleOf(m_master));
    m_master = -1;
}

// A child is handed no device here.
bool startHolder(QProcess&, const PtyPair&, bool)
{
    return false;
}

}  // namespace qv::test
