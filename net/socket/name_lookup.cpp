#include "net/socket/name_lookup.h"

#include <QHostInfo>

namespace qv::net {

namespace {

class SystemNameLookup final : public NameLookup {
public:
    void lookUp(const QString& host, QObject* context, Answer answer) const override
    {
        QHostInfo::lookupHost(host, context, [answer = std::move(answer)](const QHostInfo& info) {
            answer(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
        });
    }
};

}  // namespace

const NameLookup& systemNameLookup()
{
    static const SystemNameLookup lookup;  // stateless
    return lookup;
}

bool isLoopbackName(const QString& host)
{
    QStringView name(host);
    if (name.endsWith(u'.'))
        name.chop(1);
    return name.compare(u"localhost", Qt::CaseInsensitive) == 0 ||
           name.endsWith(u".localhost", Qt::CaseInsensitive);
}

QList<QHostAddress> loopbackAddresses()
{
    return {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
}

}  // namespace qv::net
