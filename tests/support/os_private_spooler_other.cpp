// Systems without CUPS (Windows prints through a spooler of its own): no
// private scheduler, and the printing tests skip.
#include "tests/support/private_spooler.h"

namespace qv::test {

PrivateSpooler::~PrivateSpooler() = default;

QString PrivateSpooler::whyUnavailable()
{
    return QStringLiteral("there is no CUPS scheduler on this system to hold a private queue");
}

bool PrivateSpooler::start()
{
    return fail(whyUnavailable());
}

bool PrivateSpooler::addDefaultQueue(const QString&)
{
    return fail(whyUnavailable());
}

QString PrivateSpooler::outputFolder() const
{
    return m_dir.filePath(QStringLiteral("out"));
}

QByteArray PrivateSpooler::waitForOutput(int)
{
    return {};
}

QImage PrivateSpooler::renderFirstPage(int)
{
    return {};
}

QString PrivateSpooler::errorText() const
{
    return m_error;
}

bool PrivateSpooler::run(const QString&, const QStringList&, QByteArray*)
{
    return false;
}

bool PrivateSpooler::fail(const QString& what)
{
    m_error = what;
    return false;
}

}  // namespace qv::test
