#include "serial/port/line_settings.h"

#include "serial/port/comm_errors.h"

#include <QStringList>

#include <algorithm>

namespace qv::serial {

namespace {

QString stopBitsText(StopBits stop)
{
    switch (stop) {
    case StopBits::OneAndHalf:
        return QStringLiteral("1.5");
    case StopBits::Two:
        return QStringLiteral("2");
    default:
        return QStringLiteral("1");
    }
}

[[noreturn]] void refuse(QStringView text, const QString& why)
{
    throw commError(kErrInvalidValue,
                    QStringLiteral("Invalid Settings \"%1\": %2").arg(text.toString(), why));
}

}  // namespace

LineSettings parseSettings(QStringView text)
{
    const QList<QStringView> parts = text.split(u',');
    if (parts.size() != 4)
        refuse(text, QStringLiteral("four parts are needed (baud,parity,data bits,stop bits)"));

    LineSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        refuse(text, QStringLiteral("the baud rate must be a whole number above 0"));

    const QStringView parity = parts[1].trimmed();
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity.front().toUpper()))
        refuse(text, QStringLiteral("the parity must be N, E, O, M or S"));
    s.parity = char(parity.front().toUpper().toLatin1());

    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        refuse(text, QStringLiteral("the data bits must be 5, 6, 7 or 8"));

    const QStringView stop = parts[3].trimmed();
    if (stop == u"1")
        s.stopBits = StopBits::One;
    else if (stop == u"1.5")
        s.stopBits = StopBits::OneAndHalf;
    else if (stop == u"2")
        s.stopBits = StopBits::Two;
    else
        refuse(text, QStringLiteral("the stop bits must be 1, 1.5 or 2"));
    return s;
}

QString settingsText(const LineSettings& s)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(s.baud)
        .arg(QChar::fromLatin1(s.parity))
        .arg(s.dataBits)
        .arg(stopBitsText(s.stopBits));
}

QStringList framingDifferences(const LineSettings& asked, Handshake askedHandshake,
                               const DeviceFraming& runs)
{
    QStringList differences;
    const auto differ = [&](const QString& setting, const QString& instead) {
        differences << QStringLiteral("%1 (it runs %2)").arg(setting, instead);
    };
    const LineSettings& got = runs.line;
    if (got.baud != asked.baud)
        differ(QStringLiteral("the speed %1").arg(asked.baud), QString::number(got.baud));
    if (got.parity != asked.parity)
        differ(QStringLiteral("parity %1").arg(QChar::fromLatin1(asked.parity)),
               QString(QChar::fromLatin1(got.parity)));
    if (got.dataBits != asked.dataBits)
        differ(QStringLiteral("%1 data bits").arg(asked.dataBits), QString::number(got.dataBits));
    if (got.stopBits != asked.stopBits)
        differ(QStringLiteral("%1 stop bits").arg(stopBitsText(asked.stopBits)),
               stopBitsText(got.stopBits));
    if (runs.handshake != askedHandshake)
        differ(QStringLiteral("handshaking %1").arg(int(askedHandshake)),
               runs.handshake ? QString::number(int(*runs.handshake))
                              : QStringLiteral("a flow control of another kind"));
    return differences;
}

std::optional<Handshake> handshakeOf(const DcbFlow& flow, RtsCtsReadback readback)
{
    const bool rtsIn =
        flow.rts == RtsControl::Handshake ||
        (flow.ctsOut && readback == RtsCtsReadback::HeldUp && flow.rts == RtsControl::Enable);
    const bool chars = flow.xonChar == 17 && flow.xoffChar == 19;
    if (flow.ctsOut != rtsIn || flow.xonOut != flow.xonIn || (flow.xonOut && !chars) ||
        flow.dsrOut || flow.dtrHandshake)
        return std::nullopt;
    if (flow.ctsOut)
        return flow.xonOut ? Handshake::Both : Handshake::RtsCts;
    return flow.xonOut ? Handshake::XonXoff : Handshake::None;
}

XonXoffLimits xonXoffLimits(quint32 bufferSize)
{
    const quint32 quarter = std::clamp<quint32>(bufferSize / 4, 1, 0xFFFF);
    return {quint16(quarter), quint16(quarter)};
}

}  // namespace qv::serial
