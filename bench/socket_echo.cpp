// The socket component alone as a server: every client is taken in on an
// element of a SocketArray, as the server tab does, and every arrival is
// answered with the reply; no window, no log. It builds for every system,
// so that the component can be measured where the program's own bench does
// not run (Windows, under Wine: bench/wine_quiet_clients.sh). It prints its
// port and serves until it is ended.
//
// Usage: socket_echo [REPLY]      (default "OK\r")
#include "net/socket/socket_array.h"
#include "net/socket/socket_context.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString reply = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("OK\r");
    qv::net::SocketContext context;
    qv::net::SocketArray Socket(context);
    Socket(0).setLocalPort(0);
    Socket(0).Listen();
    QObject::connect(&Socket, &qv::net::SocketArray::ConnectionRequest,
                     [&](qint16, qint32 requestId) {
                         const qint16 element = Socket.lowestFree();
                         if (element < 0) {
                             Socket.Refuse(requestId);
                             return;
                         }
                         Socket.Load(element);
                         Socket(element).Accept(requestId);
                     });
    QObject::connect(&Socket, &qv::net::SocketArray::DataArrival, [&](qint16 index, qint32) {
        Socket(index).GetBytes();
        Socket(index).SendData(reply);
    });
    QObject::connect(&Socket, &qv::net::SocketArray::Closed, [&](qint16 index) {
        Socket(index).Close();
        Socket.Unload(index);
    });
    std::printf("port %d\n", int(Socket(0).LocalPort()));
    std::fflush(stdout);
    return application.exec();
}
