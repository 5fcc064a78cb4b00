// Placeholders until this module is built: each keeps the contract in its
// header with the simplest honest body.

#include "tracker/tcp_socket.h"

TCP_Socket::TCP_Socket() : descriptor(-1), own_port(0), listening(false) {}

TCP_Socket::~TCP_Socket() {}

bool TCP_Socket::OpenWithoutHost()
{
    return OpenConnection("", 0);
}

bool TCP_Socket::OpenConnection(const char *host, ushort port)
{
    ENGINE_STUB();
    (void)host;
    (void)port;
    return false;
}

bool TCP_Socket::DataWaiting()
{
    ENGINE_STUB();
    return false;
}

int TCP_Socket::Receive(void *buffer, int length, ubyte flags)
{
    ENGINE_STUB();
    (void)buffer;
    (void)length;
    (void)flags;
    return -1;
}

int TCP_Socket::Send(const void *buffer, int length, ubyte flags)
{
    ENGINE_STUB();
    (void)buffer;
    (void)length;
    (void)flags;
    return -1;
}

void TCP_Socket::DiscardPending()
{
    ENGINE_STUB();
}

void TCP_Socket::Close()
{
    ENGINE_STUB();
}

void TCP_Socket::Adopt(int fd)
{
    ENGINE_STUB();
    (void)fd;
}
