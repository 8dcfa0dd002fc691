#pragma once
// A web server on loopback that only counts who connects: the HTML display's tests show that a
// page reaches nothing outside its folder.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

class CountingServer {
public:
    CountingServer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                socket->close();
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:") + QString::number(server.serverPort()); }

    QTcpServer server;
    int connections = 0;
};
